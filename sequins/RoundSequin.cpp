#include "render3d/BufferDraw3D.h"

// Round sequins are not built yet: nothing is drawn.
void BufferDraw3D::drawCircle(double, double, double) {}

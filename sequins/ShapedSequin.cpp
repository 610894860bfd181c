#include "render3d/BufferDraw3D.h"

// Shaped sequins are not built yet: nothing is drawn.
void BufferDraw3D::drawSequinShape(double, double, double, double, int, double, VGUIDWrapper*, double) {}

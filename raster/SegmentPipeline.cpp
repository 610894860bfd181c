#include "render3d/BufferDraw3D.h"

// The segment pipeline is not built yet: segments are dropped, nothing is drawn.
void BufferDraw3D::drawSegment(double, double, double, double) {}

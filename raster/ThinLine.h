#pragma once

#include "raster/SpanSink.h"

namespace raster {

// A line one pixel wide, with no thread width and no caps, from a segment in
// pixels over a width x height buffer: a single pixel when both ends share a
// position (within 1e-6), a run along the start point's row or column when
// one coordinate does, otherwise Bresenham's walk. Positions become indices
// as the pixel writers' are made (raster/PixelIndex.h); those that are not
// numbers draw nothing.
void drawThinLine(int width, int height, double x0, double y0, double x1, double y1, SpanSink& sink);

}  // namespace raster

#include "render3d/DirectCoverage.h"

#include "raster/RasterWindow.h"

#include <algorithm>
#include <utility>

DirectCoverage::DirectCoverage(_DRAWRGBAQUAD* pixels, int width, int height, ShadingState& shading,
                               ShadeTables& tables, raster::ThickThread::Spans kept)
    : pixels(pixels),
      width(width),
      height(height),
      shading(shading),
      writer(pixels, width, height, shading, tables),
      thick(std::max(2 * width, 2 * height), std::move(kept))
{
}

void DirectCoverage::thickSegment(double x0, double y0, double x1, double y1)
{
    // threadPixels is NaN only after a NaN thread width; there is nothing to cover then.
    if (!(shading.threadPixels >= 1.0) || !raster::clipToRasterWindow(width, height, x0, y0, x1, y1)) {
        return;
    }
    // Covering the segment changes nothing the shading reads: its runs share one queue.
    const PixelWriter::HeldQueue queue(writer);
    thick.draw(x0, y0, x1, y1, shading.threadPixels, shading.flat, writer);
}

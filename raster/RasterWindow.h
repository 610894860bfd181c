#pragma once

// Pixel coordinates the rasterizers walk. The segment pipeline's clip keeps a
// segment within eight thread widths of the view, but a huge thread width or
// a tiny view can still hand over pixel coordinates far beyond the buffer, or
// beyond the range of an int. The rasterizers first cut a segment to the
// buffer grown by kRasterMargin pixels on every side: more than anything
// drawn around a point reaches (half the widest thread, 500 pixels), so what
// lands in the buffer is the same, and a segment that lies inside the window
// is left exactly as it is. Ordinary views never come near it: their clip
// lies eight thread widths outside the view, and the window is as far out
// as the clip of a thread 2048 pixels wide before its clamp.

namespace raster {

constexpr double kRasterMargin = 16384.0;

// Cuts the segment to the window around a width x height buffer, keeping
// its direction (Liang-Barsky). False when nothing of it lies inside, when
// a coordinate is not finite, or when the cut points cannot be located.
bool clipToRasterWindow(int width, int height, double& x0, double& y0, double& x1, double& y1);

}  // namespace raster

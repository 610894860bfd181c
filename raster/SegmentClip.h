#pragma once

// A segment in design units reaches the buffer through four stages: a cheap
// rejection against the view grown by half a thread width, a one-pass clip
// against the view grown by eight thread widths (so that the pixel
// coordinates stay moderate), the per-segment set-up of the shading, and the
// thick-thread rasterizer. The first two are here; the segment keeps its
// direction throughout.

namespace raster {

// The rectangle of the design the buffer shows, and the buffer's pixels per
// design unit along each axis.
struct View {
    double xMin, xMax, yMin, yMax;
    double xScale, yScale;

    // A design position in pixels.
    double pixelX(double x) const { return (x - xMin) * xScale; }
    double pixelY(double y) const { return (y - yMin) * yScale; }
};

// b at a on the line through (a0, b0) and (a1, b1); 0 when a0 and a1 lie
// within 1e-6 of each other.
double interpolateAt(double a0, double b0, double a1, double b1, double a);
// Whether the segment crosses the line a = c between b = lo and b = hi.
bool crossesEdge(double a0, double b0, double a1, double b1, double c, double lo, double hi);
// False only when no part of the segment can come within half a thread width
// of the view.
bool segmentTouchesView(const View& view, double threadWidth, double x0, double y0, double x1, double y1);
// Clips the segment to the view grown by eight thread widths in one pass
// (each step sees the values the steps before it left), then brings it to pixels.
void clipAndTransform(const View& view, double threadWidth, double& x0, double& y0, double& x1, double& y1);

}  // namespace raster

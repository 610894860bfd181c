#pragma once

#include "render3d/BufferDraw3D.h"
#include "support/PixelProbe.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

// A renderer in mask mode, ghost mode off, with a view of one design unit
// per pixel and no clamp on the thread width: coordinates in design units
// equal pixel coordinates, and every pixel a rasterizer writes shows.
class RasterCanvas {
public:
    using Pixel = std::pair<int, int>;  // column, row
    using Pixels = PixelSet;

    RasterCanvas(int width, int height, double threadPixels) : canvas_(width, height, 0.0, 0.0, 1.0)
    {
        canvas_.param.minThreadPixels = 0;
        canvas_.param.maxThreadPixels = 1000;
        canvas_.build();
        renderer().setThreadWidth(threadPixels);
        renderer().setMaskMode(true);
    }

    BufferDraw3D& renderer() { return *canvas_.renderer; }
    int width() const { return canvas_.buffer.getWidth(); }
    int height() const { return canvas_.buffer.getHeight(); }

    bool covered(int x, int y) const { return !samePixel(canvas_.at(x, y), kUntouched); }
    Pixels coveredPixels() const { return writtenPixels(canvas_.buffer); }
    void clear() { canvas_.buffer.fill(kUntouched); }

private:
    Canvas canvas_;
};

// Distance from (px, py) to the segment from (x0, y0) to (x1, y1), in long
// double so that it is not subject to the rasterizer's own rounding.
inline long double distanceToSegment(double px, double py, double x0, double y0, double x1, double y1)
{
    const long double dx = static_cast<long double>(x1) - x0;
    const long double dy = static_cast<long double>(y1) - y0;
    const long double qx = static_cast<long double>(px) - x0;
    const long double qy = static_cast<long double>(py) - y0;
    const long double lengthSquared = dx * dx + dy * dy;
    long double t = lengthSquared > 0 ? (qx * dx + qy * dy) / lengthSquared : 0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const long double ex = qx - t * dx;
    const long double ey = qy - t * dy;
    return std::sqrt(ex * ex + ey * ey);
}

// Pixels where the canvas differs from "covered exactly when the centre lies
// within r of the segment"; centres within 1e-7 of the boundary are ties and
// are left out.
inline std::vector<RasterCanvas::Pixel> coverageMismatches(const RasterCanvas& canvas, double x0, double y0,
                                                           double x1, double y1, double r)
{
    std::vector<RasterCanvas::Pixel> mismatches;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const long double d = distanceToSegment(x, y, x0, y0, x1, y1);
            if (std::fabs(d - r) < 1e-7L) {
                continue;
            }
            if ((d <= r) != canvas.covered(x, y)) {
                mismatches.push_back({x, y});
            }
        }
    }
    return mismatches;
}

// Prints pixel lists in failure messages.
inline std::string describe(const std::vector<RasterCanvas::Pixel>& pixels)
{
    std::string text;
    for (const RasterCanvas::Pixel& p : pixels) {
        text += "(" + std::to_string(p.first) + ", " + std::to_string(p.second) + ") ";
    }
    return text;
}

#pragma once

#include "platform/DrawBuffer.h"
#include "render3d/BufferDraw3D.h"

#include <cmath>
#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

// A renderer in mask mode over a buffer cleared to (0, 0, 0, 0), with a view
// of one design unit per pixel and no clamp on the thread width, so that
// every pixel a rasterizer writes shows as opaque and coordinates in design
// units equal pixel coordinates.
class RasterCanvas {
public:
    using Pixel = std::pair<int, int>;  // column, row
    using Pixels = std::set<Pixel>;

    RasterCanvas(int width, int height, double threadPixels) : buffer_(width, height)
    {
        param_.buffer = &buffer_;
        param_.xMin = 0.0;
        param_.yMin = 0.0;
        param_.xMax = width;
        param_.yMax = height;
        param_.minThreadPixels = 0;
        param_.maxThreadPixels = 1000;
        renderer_.reset(static_cast<BufferDraw3D*>(Draw3D::Build(&param_)));
        renderer_->setThreadWidth(threadPixels);
        renderer_->setMaskMode(true);
    }

    BufferDraw3D& renderer() { return *renderer_; }
    int width() const { return buffer_.getWidth(); }
    int height() const { return buffer_.getHeight(); }

    bool covered(int x, int y) const
    {
        return buffer_.getPixels()[static_cast<std::size_t>(y) * buffer_.getWidth() + x].alpha != 0;
    }

    Pixels coveredPixels() const
    {
        Pixels result;
        for (int y = 0; y < buffer_.getHeight(); ++y) {
            for (int x = 0; x < buffer_.getWidth(); ++x) {
                if (covered(x, y)) {
                    result.insert({x, y});
                }
            }
        }
        return result;
    }

    void clear() { buffer_.fill(_DRAWRGBAQUAD{0, 0, 0, 0}); }

private:
    struct Destroyer {
        void operator()(BufferDraw3D* renderer) const { Draw3D::Destroy(renderer); }
    };

    DrawBuffer buffer_;
    _DRAW3DPARAM param_;
    std::unique_ptr<BufferDraw3D, Destroyer> renderer_;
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

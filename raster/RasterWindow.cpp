#include "raster/RasterWindow.h"

#include <cmath>

namespace raster {

namespace {

// Narrows [t0, t1], the part of the segment kept, by one side of the window:
// the kept points satisfy p * t <= q.
bool keepInside(double p, double q, double& t0, double& t1)
{
    if (p == 0.0) {
        return q >= 0.0;
    }
    const double t = q / p;
    if (p < 0.0) {
        if (t > t0) {
            t0 = t;
        }
    } else if (t < t1) {
        t1 = t;
    }
    return t0 <= t1;
}

}  // namespace

bool clipToRasterWindow(int width, int height, double& x0, double& y0, double& x1, double& y1)
{
    const double left = -kRasterMargin;
    const double right = width + kRasterMargin;
    const double low = -kRasterMargin;
    const double high = height + kRasterMargin;
    const auto inside = [&](double x, double y) { return left <= x && x <= right && low <= y && y <= high; };
    if (inside(x0, y0) && inside(x1, y1)) {
        return true;
    }

    const double dx = x1 - x0;
    const double dy = y1 - y0;
    if (!std::isfinite(dx) || !std::isfinite(dy)) {
        return false;
    }
    double t0 = 0.0;
    double t1 = 1.0;
    if (!keepInside(-dx, x0 - left, t0, t1) || !keepInside(dx, right - x0, t0, t1) ||
        !keepInside(-dy, y0 - low, t0, t1) || !keepInside(dy, high - y0, t0, t1)) {
        return false;
    }
    const double startX = x0;
    const double startY = y0;
    if (t1 < 1.0) {
        x1 = startX + t1 * dx;
        y1 = startY + t1 * dy;
    }
    if (t0 > 0.0) {
        x0 = startX + t0 * dx;
        y0 = startY + t0 * dy;
    }
    // Far beyond the window the cut points lose their precision (a segment
    // from -1e300 may seem to end inside); such a cut is not drawn. Near it
    // the rounding stays far below a pixel.
    const auto nearWindow = [&](double x, double y) {
        return left - 1.0 <= x && x <= right + 1.0 && low - 1.0 <= y && y <= high + 1.0;
    };
    return nearWindow(x0, y0) && nearWindow(x1, y1);
}

}  // namespace raster

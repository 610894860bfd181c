#include "raster/RasterWindow.h"
#include "render3d/BufferDraw3D.h"

#include <cmath>

// A line one pixel wide, with no thread width and no caps. Coordinates stay
// doubles: the double-argument pixel writers turn them into indices.

void BufferDraw3D::drawThinSegment(double x0, double y0, double x1, double y1)
{
    if (!raster::clipToRasterWindow(width, height, x0, y0, x1, y1)) {
        return;
    }
    const bool sameX = std::fabs(x0 - x1) < 1e-6;
    const bool sameY = std::fabs(y0 - y1) < 1e-6;
    if (sameX && sameY) {
        plotPixel(x0, y0);
    } else if (sameY) {
        drawThinHorizontal(x0, y0, x1, y1);
    } else if (sameX) {
        drawThinVertical(x0, y0, x1, y1);
    } else {
        drawThinGeneral(x0, y0, x1, y1);
    }
}

// The row is the start point's, also when y1 differs from y0 by less than 1e-6.
void BufferDraw3D::drawThinHorizontal(double x0, double y0, double x1, double)
{
    if (x0 < x1) {
        fillRow(x0, x1, y0);
    } else {
        fillRow(x1, x0, y0);
    }
}

// The column is the start point's, also when x1 differs from x0 by less than 1e-6.
void BufferDraw3D::drawThinVertical(double x0, double y0, double, double y1)
{
    if (y0 < y1) {
        fillColumn(x0, y0, y1);
    } else {
        fillColumn(x0, y1, y0);
    }
}

namespace {

// Bresenham's walk carried out in doubles from the start point itself, so
// that a fractional start keeps its fraction on every point: the major
// coordinate m steps by sM, the minor n by sN whenever the error reaches zero
// (not only above it). It plots floor(aM) + 1 points and does not snap to the
// end point.
template <typename Plot>
void walkThinLine(double m, double n, double aM, double aN, double sM, double sN, Plot plot)
{
    double e = -aM;
    for (int i = 0; i <= aM; ++i) {
        plot(m, n);
        e = e + 2 * aN;
        if (e >= 0) {
            n = n + sN;
            e = e - 2 * aM;
        }
        m = m + sM;
    }
}

}  // namespace

void BufferDraw3D::drawThinGeneral(double x0, double y0, double x1, double y1)
{
    if (std::fabs(x0 - x1) < 1e-6 || std::fabs(y0 - y1) < 1e-6) {
        return;
    }
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const double sx = dx < 0 ? -1.0 : 1.0;
    const double sy = dy < 0 ? -1.0 : 1.0;
    const double ax = std::fabs(dx);
    const double ay = std::fabs(dy);
    // Equal extents walk along x.
    if (ax < ay) {
        walkThinLine(y0, x0, ay, ax, sy, sx, [this](double y, double x) { plotPixel(x, y); });
    } else {
        walkThinLine(x0, y0, ax, ay, sx, sy, [this](double x, double y) { plotPixel(x, y); });
    }
}

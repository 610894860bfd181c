#include "raster/ThinLine.h"

#include "raster/PixelIndex.h"
#include "raster/RasterWindow.h"

#include <cmath>

namespace raster {

namespace {

bool isNumber(double v)
{
    return !std::isnan(v);
}

// A position that is not a number names no pixel.
void plot(double x, double y, SpanSink& sink)
{
    if (isNumber(x) && isNumber(y)) {
        sink.point(pixelIndex(x), pixelIndex(y));
    }
}

void runAlongRow(double x0, double x1, double y, SpanSink& sink)
{
    if (isNumber(x0) && isNumber(x1) && isNumber(y)) {
        sink.row(pixelIndex(x0), pixelIndex(x1), pixelIndex(y));
    }
}

void runAlongColumn(double x, double y0, double y1, SpanSink& sink)
{
    if (isNumber(x) && isNumber(y0) && isNumber(y1)) {
        sink.column(pixelIndex(x), pixelIndex(y0), pixelIndex(y1));
    }
}

// The row is the start point's, also when y1 differs from y0 by less than 1e-6.
void thinHorizontal(double x0, double y0, double x1, SpanSink& sink)
{
    if (x0 < x1) {
        runAlongRow(x0, x1, y0, sink);
    } else {
        runAlongRow(x1, x0, y0, sink);
    }
}

// The column is the start point's, also when x1 differs from x0 by less than 1e-6.
void thinVertical(double x0, double y0, double y1, SpanSink& sink)
{
    if (y0 < y1) {
        runAlongColumn(x0, y0, y1, sink);
    } else {
        runAlongColumn(x0, y1, y0, sink);
    }
}

// Bresenham's walk carried out in doubles from the start point itself, so
// that a fractional start keeps its fraction on every point: the major
// coordinate m steps by sM, the minor n by sN whenever the error reaches zero
// (not only above it). It plots floor(aM) + 1 points and does not snap to the
// end point.
template <typename Visit>
void walkThinLine(double m, double n, double aM, double aN, double sM, double sN, Visit visit)
{
    double e = -aM;
    for (int i = 0; i <= aM; ++i) {
        visit(m, n);
        e = e + 2 * aN;
        if (e >= 0) {
            n = n + sN;
            e = e - 2 * aM;
        }
        m = m + sM;
    }
}

void thinGeneral(double x0, double y0, double x1, double y1, SpanSink& sink)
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
        walkThinLine(y0, x0, ay, ax, sy, sx, [&](double y, double x) { plot(x, y, sink); });
    } else {
        walkThinLine(x0, y0, ax, ay, sx, sy, [&](double x, double y) { plot(x, y, sink); });
    }
}

}  // namespace

void drawThinLine(int width, int height, double x0, double y0, double x1, double y1, SpanSink& sink)
{
    if (!clipToRasterWindow(width, height, x0, y0, x1, y1)) {
        return;
    }
    const bool sameX = std::fabs(x0 - x1) < 1e-6;
    const bool sameY = std::fabs(y0 - y1) < 1e-6;
    if (sameX && sameY) {
        plot(x0, y0, sink);
    } else if (sameY) {
        thinHorizontal(x0, y0, x1, sink);
    } else if (sameX) {
        thinVertical(x0, y0, y1, sink);
    } else {
        thinGeneral(x0, y0, x1, y1, sink);
    }
}

}  // namespace raster

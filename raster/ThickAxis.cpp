#include "raster/LineWalk.h"
#include "raster/RasterWindow.h"
#include "render3d/BufferDraw3D.h"
#include "shading/DeferredCoverage.h"

#include <cmath>

// Thick thread along a row or a column, and the round dot of a point
// segment: the pixels whose centres lie within r = threadPixels / 2 of the
// segment, boundaries included. Pixel indices come from floor and ceil only.

using raster::ceilIndex;
using raster::floorIndex;

void BufferDraw3D::drawThickSegment(double x0, double y0, double x1, double y1)
{
    // threadPixels is NaN only after a NaN thread width; there is nothing to cover then.
    if (deferredCoverage != nullptr && deferredCoverage->deferSegment(x0, y0, x1, y1)) {
        return;
    }
    if (!(shading.threadPixels >= 1.0) || !raster::clipToRasterWindow(width, height, x0, y0, x1, y1)) {
        return;
    }
    // Covering the segment changes nothing the shading reads: its runs share one queue.
    const PixelWriter::HeldQueue queue(writer);
    const bool sameX = std::fabs(x0 - x1) < 1e-6;
    const bool sameY = std::fabs(y0 - y1) < 1e-6;
    if (sameX && sameY) {
        drawThickDot(x0, y0);
    } else if (sameY) {
        drawThickHorizontal(x0, y0, x1, y1);
    } else if (sameX) {
        drawThickVertical(x0, y0, x1, y1);
    } else {
        drawThickGeneral(x0, y0, x1, y1);
    }
}

void BufferDraw3D::drawThickDot(double cx, double cy)
{
    raster::forDiscLines(cy, shading.threadPixels * 0.5,
                         [&](int y, double s) { fillRow(ceilIndex(cx - s), floorIndex(cx + s), y); });
}

void BufferDraw3D::drawCapLeft(double cx, double cy)
{
    const int x1 = floorIndex(cx);
    raster::forDiscLines(cy, shading.threadPixels * 0.5, [&](int y, double s) { fillRow(ceilIndex(cx - s), x1, y); });
}

void BufferDraw3D::drawCapRight(double cx, double cy)
{
    const int x0 = ceilIndex(cx);
    raster::forDiscLines(cy, shading.threadPixels * 0.5, [&](int y, double s) { fillRow(x0, floorIndex(cx + s), y); });
}

void BufferDraw3D::drawCapLow(double cx, double cy)
{
    const int y1 = floorIndex(cy);
    raster::forDiscLines(cx, shading.threadPixels * 0.5, [&](int x, double s) { fillColumn(x, ceilIndex(cy - s), y1); });
}

void BufferDraw3D::drawCapHigh(double cx, double cy)
{
    const int y0 = ceilIndex(cy);
    raster::forDiscLines(cx, shading.threadPixels * 0.5, [&](int x, double s) { fillColumn(x, y0, floorIndex(cy + s)); });
}

// The whole band lies on the start point's row, the end cap included: a
// segment whose y values differ by less than 1e-6 is drawn as a horizontal one.
void BufferDraw3D::drawThickHorizontal(double x0, double y0, double x1, double)
{
    const double r = shading.threadPixels * 0.5;
    const int yTop = ceilIndex(y0 - r);
    const int yBottom = floorIndex(r + y0);
    if (x0 < x1) {
        drawCapLeft(x0, y0);
        for (int x = ceilIndex(x0), last = floorIndex(x1); x <= last; ++x) {
            fillColumn(x, yTop, yBottom);
        }
        drawCapRight(x1, y0);
    } else {
        drawCapRight(x0, y0);
        for (int x = floorIndex(x0), last = ceilIndex(x1); x >= last; --x) {
            fillColumn(x, yTop, yBottom);
        }
        drawCapLeft(x1, y0);
    }
}

// Likewise the whole band lies on the start point's column.
void BufferDraw3D::drawThickVertical(double x0, double y0, double, double y1)
{
    const double r = shading.threadPixels * 0.5;
    const int xLeft = ceilIndex(x0 - r);
    const int xRight = floorIndex(r + x0);
    if (y0 < y1) {
        drawCapLow(x0, y0);
        for (int y = ceilIndex(y0), last = floorIndex(y1); y <= last; ++y) {
            fillRow(xLeft, xRight, y);
        }
        drawCapHigh(x0, y1);
    } else {
        drawCapHigh(x0, y0);
        for (int y = floorIndex(y0), last = ceilIndex(y1); y >= last; --y) {
            fillRow(xLeft, xRight, y);
        }
        drawCapLow(x0, y1);
    }
}

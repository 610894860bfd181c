#include "render3d/BufferDraw3D.h"
#include "shading/DeferredCoverage.h"
#include "shading/PixelShader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>

// The only code that stores pixels. Every run is checked against the buffer
// and clamped once; the rasterizers above may hand in any row or column. The
// pixels of a run go through a PixelQueue (the segment's, while one is being
// covered): each gets what shadeAt gives it.

namespace {

// A pixel position becomes an index by adding 0.5 and truncating toward zero
// (-0.7 gives 0). Positions beyond the range of int are held at its ends,
// which lie outside every buffer, so that the conversion stays defined.
int pixelIndex(double position)
{
    const double shifted = position + 0.5;
    if (shifted >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (shifted <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(shifted);
}

}  // namespace

void BufferDraw3D::plotDesignPoint(double x, double y)
{
    plotPixel(pixelX(x), pixelY(y));
}

void BufferDraw3D::plotDesignPoint(double x, double y, PixelRun& run)
{
    const double px = pixelX(x);
    const double py = pixelY(y);
    if (std::isnan(px) || std::isnan(py)) {
        return;
    }
    const int xi = pixelIndex(px);
    const int yi = pixelIndex(py);
    if (xi == run.x && yi == run.y) {
        return;
    }
    run.x = xi;
    run.y = yi;
    plotPixel(px, py);
}

void BufferDraw3D::plotPixel(double x, double y)
{
    if (deferredCoverage != nullptr && deferredCoverage->deferPoint(x, y)) {
        return;
    }
    // A position that is not a number names no pixel.
    if (std::isnan(x) || std::isnan(y)) {
        return;
    }
    const int xi = pixelIndex(x);
    const int yi = pixelIndex(y);
    if (xi < 0 || xi >= width || yi < 0 || yi >= height) {
        return;
    }
    if (pixelQueue != nullptr) {
        pixelQueue->addRow(xi, xi, yi);
    } else {
        PixelQueue(*this).addRow(xi, xi, yi);
    }
}

void BufferDraw3D::fillRow(int x0, int x1, int y)
{
    if (deferredCoverage != nullptr && deferredCoverage->deferRow(x0, x1, y)) {
        return;
    }
    if (x0 > x1 || x1 < 0 || x0 >= width || y < 0 || y >= height) {
        return;
    }
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width - 1);
    if (pixelQueue != nullptr) {
        pixelQueue->addRow(x0, x1, y);
    } else {
        PixelQueue(*this).addRow(x0, x1, y);
    }
}

void BufferDraw3D::fillRow(double x0, double x1, double y)
{
    if (std::isnan(x0) || std::isnan(x1) || std::isnan(y)) {
        return;
    }
    // After the conversion the integer form's tests and clamping are exactly
    // those of a run given in doubles.
    fillRow(pixelIndex(x0), pixelIndex(x1), pixelIndex(y));
}

void BufferDraw3D::fillColumn(int x, int y0, int y1)
{
    if (deferredCoverage != nullptr && deferredCoverage->deferColumn(x, y0, y1)) {
        return;
    }
    if (y0 > y1 || y1 < 0 || y0 >= height || x < 0 || x >= width) {
        return;
    }
    y0 = std::max(y0, 0);
    y1 = std::min(y1, height - 1);
    if (pixelQueue != nullptr) {
        pixelQueue->addColumn(x, y0, y1);
    } else {
        PixelQueue(*this).addColumn(x, y0, y1);
    }
}

void BufferDraw3D::fillColumn(double x, double y0, double y1)
{
    if (std::isnan(x) || std::isnan(y0) || std::isnan(y1)) {
        return;
    }
    fillColumn(pixelIndex(x), pixelIndex(y0), pixelIndex(y1));
}

// The lines of a slanted band in one call, so that the run writers above are
// inlined into the loop.
void BufferDraw3D::fillColumns(int first, int step, const int* lows, const int* highs, int count)
{
    for (int j = 0; j < count; ++j) {
        fillColumn(first + j * step, lows[j], highs[j]);
    }
}

void BufferDraw3D::fillRows(int first, int step, const int* lows, const int* highs, int count)
{
    for (int j = 0; j < count; ++j) {
        fillRow(lows[j], highs[j], first + j * step);
    }
}

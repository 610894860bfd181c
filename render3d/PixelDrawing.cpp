#include "raster/PixelIndex.h"
#include "render3d/BufferDraw3D.h"

#include <cmath>

// The renderer's pixel operations, in doubles or in indices, handed to its
// sink; the pixel writer behind it alone checks them against the buffer.

using raster::pixelIndex;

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
    sink().point(xi, yi);
}

void BufferDraw3D::plotPixel(double x, double y)
{
    // A position that is not a number names no pixel.
    if (std::isnan(x) || std::isnan(y)) {
        return;
    }
    sink().point(pixelIndex(x), pixelIndex(y));
}

void BufferDraw3D::fillRow(int x0, int x1, int y)
{
    sink().row(x0, x1, y);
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
    sink().column(x, y0, y1);
}

void BufferDraw3D::fillColumn(double x, double y0, double y1)
{
    if (std::isnan(x) || std::isnan(y0) || std::isnan(y1)) {
        return;
    }
    fillColumn(pixelIndex(x), pixelIndex(y0), pixelIndex(y1));
}

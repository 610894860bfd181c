/*
 * Passes each piece of a thread's shape on to the raster code, adding what the callers leave out:
 * the picture's size for thin lines, the thread's width in pixels for dots, caps and thick
 * segments. The sink is asked for at each call, so the same shapes reach whichever one is in
 * place.
 */
#include "raster/ThinLine.h"
#include "render3d/BufferDraw3D.h"

// The rasterizers' parts and the joint test in this renderer's frame and
// state, into the sink of the moment; the segment pipeline itself is
// render3d/SegmentPipeline.h.

void BufferDraw3D::drawThinSegment(double x0, double y0, double x1, double y1)
{
    raster::drawThinLine(width, height, x0, y0, x1, y1, sink());
}

void BufferDraw3D::drawThickDot(double cx, double cy)
{
    raster::ThickThread::dot(cx, cy, state.shading.threadPixels, sink());
}

void BufferDraw3D::drawCapLeft(double cx, double cy)
{
    raster::ThickThread::capLeft(cx, cy, state.shading.threadPixels, sink());
}

void BufferDraw3D::drawCapRight(double cx, double cy)
{
    raster::ThickThread::capRight(cx, cy, state.shading.threadPixels, sink());
}

void BufferDraw3D::drawCapLow(double cx, double cy)
{
    raster::ThickThread::capLow(cx, cy, state.shading.threadPixels, sink());
}

void BufferDraw3D::drawCapHigh(double cx, double cy)
{
    raster::ThickThread::capHigh(cx, cy, state.shading.threadPixels, sink());
}

void BufferDraw3D::drawThickGeneral(double x0, double y0, double x1, double y1)
{
    direct.thick.general(x0, y0, x1, y1, state.shading.threadPixels, state.shading.flat, sink());
}

bool BufferDraw3D::endLiesAlongPair(double xa, double ya, double xb, double yb) const
{
    // The stitch's end is kept in design units, so it is brought to pixels here to be measured
    // against the pair.
    return ::endLiesAlongPair(state.shading, pixelX(state.toX), pixelY(state.toY), xa, ya, xb, yb);
}

#include "raster/RasterWindow.h"
#include "raster/ThinLine.h"
#include "render3d/BufferDraw3D.h"
#include "render3d/DeferredCoverage.h"

#include <algorithm>
#include <iterator>

// The segment pipeline of the renderer: reject and clip against the view,
// set the segment up for the shading, cover its thread band.

bool BufferDraw3D::segmentTouchesView(double x0, double y0, double x1, double y1) const
{
    return raster::segmentTouchesView(view(), threadWidth, x0, y0, x1, y1);
}

void BufferDraw3D::clipAndTransform(double& x0, double& y0, double& x1, double& y1) const
{
    raster::clipAndTransform(view(), threadWidth, x0, y0, x1, y1);
}

void BufferDraw3D::drawSegment(double x0, double y0, double x1, double y1)
{
    if (!segmentTouchesView(x0, y0, x1, y1)) {
        return;
    }
    clipAndTransform(x0, y0, x1, y1);
    // A segment that cannot reach the rows drawn is not noted, nor set up
    // but for the variation at random, which takes a number from rand at
    // every set-up: none is held.
    const bool outside = deferredCoverage != nullptr && deferredCoverage->segmentOutsideRows(x0, y0, x1, y1);
    if (outside && repeatableVariation) {
        holdSetUp(x0, y0, x1, y1);
        return;
    }
    // The set-up runs (and varies the colour) even for a segment refused
    // below. A NaN length fails the inclusive test and draws nothing.
    setUpSegment(x0, y0, x1, y1);
    if (!outside && shading.segmentLength <= maxStitchPixels) {
        drawThickSegment(x0, y0, x1, y1);
    }
}

void BufferDraw3D::drawThickSegment(double x0, double y0, double x1, double y1)
{
    if (deferredCoverage != nullptr) {
        deferredCoverage->noteSegment(x0, y0, x1, y1);
        return;
    }
    coverThickSegment(x0, y0, x1, y1);
}

void BufferDraw3D::coverThickSegment(double x0, double y0, double x1, double y1)
{
    // threadPixels is NaN only after a NaN thread width; there is nothing to cover then.
    if (!(shading.threadPixels >= 1.0) || !raster::clipToRasterWindow(width, height, x0, y0, x1, y1)) {
        return;
    }
    // Covering the segment changes nothing the shading reads: its runs share one queue.
    const PixelWriter::HeldQueue queue(writer);
    thick.draw(x0, y0, x1, y1, shading.threadPixels, shading.flat, writer);
}

void BufferDraw3D::drawThinSegment(double x0, double y0, double x1, double y1)
{
    raster::drawThinLine(width, height, x0, y0, x1, y1, sink());
}

void BufferDraw3D::drawThickDot(double cx, double cy)
{
    raster::ThickThread::dot(cx, cy, shading.threadPixels, sink());
}

void BufferDraw3D::drawCapLeft(double cx, double cy)
{
    raster::ThickThread::capLeft(cx, cy, shading.threadPixels, sink());
}

void BufferDraw3D::drawCapRight(double cx, double cy)
{
    raster::ThickThread::capRight(cx, cy, shading.threadPixels, sink());
}

void BufferDraw3D::drawCapLow(double cx, double cy)
{
    raster::ThickThread::capLow(cx, cy, shading.threadPixels, sink());
}

void BufferDraw3D::drawCapHigh(double cx, double cy)
{
    raster::ThickThread::capHigh(cx, cy, shading.threadPixels, sink());
}

void BufferDraw3D::drawThickGeneral(double x0, double y0, double x1, double y1)
{
    thick.general(x0, y0, x1, y1, shading.threadPixels, shading.flat, sink());
}

void BufferDraw3D::holdSetUp(double x0, double y0, double x1, double y1)
{
    HeldSetUp& h = heldSetUp;
    h.held = true;
    h.x0 = x0;
    h.y0 = y0;
    h.x1 = x1;
    h.y1 = y1;
    h.fromX = fromX;
    h.fromY = fromY;
    h.toX = toX;
    h.toY = toY;
    std::copy(std::begin(recentX), std::end(recentX), h.recentX);
    std::copy(std::begin(recentY), std::end(recentY), h.recentY);
}

void BufferDraw3D::makeSetUpHeld()
{
    const HeldSetUp& h = heldSetUp;
    heldSetUp.held = false;
    setUpLine(shading, h.x0, h.y0, h.x1, h.y1);
    shading.endJoined = ::endJoinsRecent(shading, view(), h.recentX, h.recentY, pixelX(h.toX), pixelY(h.toY));
    shading.segmentHLS =
        ::variedColor(shading.colorHLS, shading, flatWhenThin,
                      ::variationValue(repeatableVariation, h.fromX, h.fromY, h.toX, h.toY));
    segmentPrepared = true;
}

void BufferDraw3D::setUpSegment(double x0, double y0, double x1, double y1)
{
    heldSetUp.held = false;
    setUpLine(shading, x0, y0, x1, y1);
    shading.endJoined = endJoinsRecent();
    shading.segmentHLS = variedColor(shading.colorHLS);
    segmentPrepared = true;
}

bool BufferDraw3D::endJoinsRecent()
{
    // The slots in the order they took their points, oldest first: the pairs
    // come out as if each had been worked out as its point arrived.
    const int behindNow = pairsBehind;
    pairsBehind = 0;
    for (int behind = behindNow; behind > 0; --behind) {
        const int slot = (recentIndex + 1 - behind + kRecentPoints) % kRecentPoints;
        recentPairs.set(this->view(), slot, recentX[slot], recentY[slot]);
    }
    return ::endJoinsRecent(shading, recentPairs, pixelX(toX), pixelY(toY));
}

bool BufferDraw3D::endLiesAlongPair(double xa, double ya, double xb, double yb) const
{
    return ::endLiesAlongPair(shading, pixelX(toX), pixelY(toY), xa, ya, xb, yb);
}

int BufferDraw3D::variationValue() const
{
    return ::variationValue(repeatableVariation, fromX, fromY, toX, toY);
}

_DRAWHLSAQUAD BufferDraw3D::variedColor(_DRAWHLSAQUAD hls) const
{
    return ::variedColor(hls, shading, flatWhenThin, variationValue());
}

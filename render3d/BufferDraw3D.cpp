/*
 * Turns pen moves and colour settings in design units into shaded segments, which go through the
 * segment pipeline into the sink `coverage` points at. The constructor derives the pixel scales
 * from the view, then the thread's pixel width from those scales, so that order matters. The
 * setters and lineTo change the shared `state` that segments are drawn from. drawStitches swaps
 * the sink for notes while the base class walks the list, then has them carried out.
 */
#include "render3d/BufferDraw3D.h"

#include "platform/DrawBuffer.h"
#include "platform/GColor.h"
#include "render3d/DeferredCoverage.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Red sits in the lowest byte: 0xFF8040 gives red 64, green 128 and blue 255. Bits above the third
// byte are dropped.
_DRAWRGBAQUAD quadFromColorRef(unsigned long c)
{
    _DRAWRGBAQUAD quad;
    quad.red = static_cast<unsigned char>(c & 0xFF);
    quad.green = static_cast<unsigned char>((c >> 8) & 0xFF);
    quad.blue = static_cast<unsigned char>((c >> 16) & 0xFF);
    quad.alpha = 255;
    return quad;
}

// Pixels per design unit: 800 pixels over an extent of 400 give 2.0. An extent near zero gives 0
// instead of a huge or infinite scale, and lineTo takes that 0 as nothing to draw.
double viewScale(int pixels, double extent)
{
    return std::fabs(extent) < 1e-6 ? 0.0 : pixels / extent;
}

}  // namespace

BufferDraw3D::BufferDraw3D(_DRAW3DPARAM* r) : BufferDraw3D(r, raster::ThickThread::Spans{}) {}

// The record must not be null, but its buffer may be: size and scales are then 0 and lineTo draws
// nothing. `direct` is handed the shading state and tables, so those members must stay declared
// before it.
BufferDraw3D::BufferDraw3D(_DRAW3DPARAM* r, raster::ThickThread::Spans kept)
    : StitchDraw3D(r->maxStitchLength, r->numJumpsPerTrim, r->jumpsAsSequins ? 1 : 0),
      param(r),
      pixels(r->buffer != nullptr ? r->buffer->getPixels() : nullptr),
      width(r->buffer != nullptr ? r->buffer->getWidth() : 0),
      height(r->buffer != nullptr ? r->buffer->getHeight() : 0),
      xMin(r->xMin),
      xMax(r->xMax),
      yMin(r->yMin),
      yMax(r->yMax),
      direct(pixels, width, height, state.shading, shadeTables, std::move(kept))
{
    xScale = viewScale(width, xMax - xMin);
    yScale = viewScale(height, yMax - yMin);

    minThreadPixels = r->minThreadPixels;
    maxThreadPixels = r->maxThreadPixels;
    flatThreadPixels = r->flatThreadPixels;

    flatWhenThin = r->flatWhenThin;
    repeatableVariation = r->repeatableVariation;
    setThreadWidth(r->threadWidth);

    ShadingState& shading = state.shading;
    shading.color = quadFromColorRef(0);
    shading.maskColor = quadFromColorRef(static_cast<unsigned long>(GColor::White));
    ghostColor = quadFromColorRef(static_cast<unsigned long>(GColor::MediumGrey));
    shading.maskMode = false;
    shading.ghostMode = false;

    maxStitchPixels = (yScale + xScale) * maxStitchLength * 0.5;

    // Pixels drawn before the first segment (a round sequin first in a design)
    // are shaded as a point segment at the origin.
    shading.acrossA = 0.0;
    shading.acrossB = 0.0;
    shading.acrossC = 0.0;
    shading.alongA = 1.0;
    shading.alongB = 0.0;
    shading.alongC = 0.0;
    shading.segmentLength = 1.0;
    shading.pointSegment = true;
    shading.halfReach = (shading.threadPixels + shading.segmentLength) * 0.5;
    shading.endJoined = false;
    refreshColorHLS();
}

BufferDraw3D::~BufferDraw3D()
{
    param = nullptr;
    pixels = nullptr;
}

void BufferDraw3D::refreshColorHLS()
{
    ShadingState& shading = state.shading;
    shading.colorHLS = RGBtoHLS(shading.color);
    if (!state.segmentPrepared) {
        shading.segmentHLS = shading.colorHLS;
    }
}

// The pixel width is the design width times the mean of both scales: 3 units at scales of 2 give 6
// pixels and an endReach of 24. The record's maximum wins over its minimum, and the range 1 to
// 1000 wins over both.
void BufferDraw3D::setThreadWidth(double w)
{
    ShadingState& shading = state.shading;
    threadWidth = w;
    shading.threadPixels = (yScale + xScale) * w * 0.5;
    if (shading.threadPixels < minThreadPixels) {
        shading.threadPixels = minThreadPixels;
    }
    if (shading.threadPixels > maxThreadPixels) {
        shading.threadPixels = maxThreadPixels;
    }
    if (shading.threadPixels < 1.0) {
        shading.threadPixels = 1.0;
    }
    if (shading.threadPixels > 1000.0) {
        shading.threadPixels = 1000.0;
    }
    shading.endReach = 4.0 * shading.threadPixels;
    // The threshold is at least 1, so with flatWhenThin a thread held at 1 pixel is flat even when
    // flatThreadPixels is 0.
    shading.flat = flatWhenThin && shading.threadPixels <= std::max(flatThreadPixels, 1);
}

double BufferDraw3D::getThreadWidth()
{
    return threadWidth;
}

// With both ghost and mask mode on, the colour passed is dropped and not remembered.
void BufferDraw3D::setColor(unsigned long c)
{
    if (state.shading.ghostMode && state.shading.maskMode) {
        state.shading.color = ghostColor;
    } else {
        state.shading.color = quadFromColorRef(c);
    }
    refreshColorHLS();
}

void BufferDraw3D::setMaskColor(unsigned long c)
{
    state.shading.maskColor = quadFromColorRef(c);
}

void BufferDraw3D::setGhostColor(unsigned long c)
{
    ghostColor = quadFromColorRef(c);
    if (state.shading.ghostMode && state.shading.maskMode) {
        setColor(c);
    }
}

void BufferDraw3D::setMaskMode(bool on)
{
    state.shading.maskMode = on;
    if (state.shading.ghostMode && on) {
        state.shading.color = ghostColor;
        refreshColorHLS();
    }
}

void BufferDraw3D::setGhostMode(bool on)
{
    state.shading.ghostMode = on;
    if (on && state.shading.maskMode) {
        state.shading.color = ghostColor;
        refreshColorHLS();
    }
}

void BufferDraw3D::moveTo(double x, double y)
{
    state.fromX = x;
    state.fromY = y;
}

void BufferDraw3D::lineTo(double x, double y)
{
    state.toX = x;
    state.toY = y;
    if (std::fabs(xScale) < 1e-6 || std::fabs(yScale) < 1e-6) {
        return;
    }
    if (state.shading.maskMode) {
        drawSegment(x, y, state.fromX, state.fromY);
    } else {
        drawSegment(state.fromX, state.fromY, x, y);
    }
    // Both ends are remembered only after the segment is drawn, so they are not put in the ring
    // ahead of its own joint test.
    state.rememberPoint(state.fromX, state.fromY);
    state.fromX = state.toX;
    state.fromY = state.toY;
    state.rememberPoint(state.toX, state.toY);
}

void BufferDraw3D::reservedSlot(double, double, double, double) {}

int BufferDraw3D::drawStitches(VStitch** stitches, int count, ThreadPalette* palette, int unused)
{
    // Within notes a caller installed, the list goes into those.
    if (coverage != &direct) {
        return StitchDraw3D::drawStitches(stitches, count, palette, unused);
    }
    DeferredCoverage notes(direct);
    if (!notes.noting()) {
        return StitchDraw3D::drawStitches(stitches, count, palette, unused);
    }
    int result = 0;
    {
        // The inner scope ends the diversion before finish() and before `notes` is destroyed, also
        // when the list throws, so `coverage` is not left pointing at notes that are gone.
        const Diverted diverted(*this, notes);
        result = StitchDraw3D::drawStitches(stitches, count, palette, unused);
    }
    notes.finish();
    return result;
}

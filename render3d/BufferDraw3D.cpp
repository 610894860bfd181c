#include "render3d/BufferDraw3D.h"

#include "platform/DrawBuffer.h"
#include "platform/GColor.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

_DRAWRGBAQUAD quadFromColorRef(unsigned long c)
{
    _DRAWRGBAQUAD quad;
    quad.red = static_cast<unsigned char>(c & 0xFF);
    quad.green = static_cast<unsigned char>((c >> 8) & 0xFF);
    quad.blue = static_cast<unsigned char>((c >> 16) & 0xFF);
    quad.alpha = 255;
    return quad;
}

double viewScale(int pixels, double extent)
{
    return std::fabs(extent) < 1e-6 ? 0.0 : pixels / extent;
}

}  // namespace

BufferDraw3D::BufferDraw3D(_DRAW3DPARAM* r)
    : StitchDraw3D(r->maxStitchLength, r->numJumpsPerTrim, r->jumpsAsSequins ? 1 : 0),
      param(r),
      pixels(r->buffer != nullptr ? r->buffer->getPixels() : nullptr),
      width(r->buffer != nullptr ? r->buffer->getWidth() : 0),
      height(r->buffer != nullptr ? r->buffer->getHeight() : 0),
      xMin(r->xMin),
      xMax(r->xMax),
      yMin(r->yMin),
      yMax(r->yMax),
      thick(std::max(2 * width, 2 * height)),
      writer(pixels, width, height, shading, shadeTables)
{
    xScale = viewScale(width, xMax - xMin);
    yScale = viewScale(height, yMax - yMin);

    minThreadPixels = r->minThreadPixels;
    maxThreadPixels = r->maxThreadPixels;
    flatThreadPixels = r->flatThreadPixels;

    flatWhenThin = r->flatWhenThin;
    repeatableVariation = r->repeatableVariation;
    setThreadWidth(r->threadWidth);

    recentIndex = 0;
    std::fill(std::begin(recentX), std::end(recentX), 0.0);
    std::fill(std::begin(recentY), std::end(recentY), 0.0);
    recentPairs.setAll(view(), recentX, recentY);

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
    shading.colorHLS = RGBtoHLS(shading.color);
    if (!segmentPrepared) {
        shading.segmentHLS = shading.colorHLS;
    }
}

void BufferDraw3D::setThreadWidth(double w)
{
    makeHeldSetUp();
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
    shading.flat = flatWhenThin && shading.threadPixels <= std::max(flatThreadPixels, 1);
}

double BufferDraw3D::getThreadWidth()
{
    return threadWidth;
}

void BufferDraw3D::setColor(unsigned long c)
{
    makeHeldSetUp();
    if (shading.ghostMode && shading.maskMode) {
        shading.color = ghostColor;
    } else {
        shading.color = quadFromColorRef(c);
    }
    refreshColorHLS();
}

void BufferDraw3D::setMaskColor(unsigned long c)
{
    makeHeldSetUp();
    shading.maskColor = quadFromColorRef(c);
}

void BufferDraw3D::setGhostColor(unsigned long c)
{
    makeHeldSetUp();
    ghostColor = quadFromColorRef(c);
    if (shading.ghostMode && shading.maskMode) {
        setColor(c);
    }
}

void BufferDraw3D::setMaskMode(bool on)
{
    makeHeldSetUp();
    shading.maskMode = on;
    if (shading.ghostMode && on) {
        shading.color = ghostColor;
        refreshColorHLS();
    }
}

void BufferDraw3D::setGhostMode(bool on)
{
    makeHeldSetUp();
    shading.ghostMode = on;
    if (on && shading.maskMode) {
        shading.color = ghostColor;
        refreshColorHLS();
    }
}

void BufferDraw3D::moveTo(double x, double y)
{
    fromX = x;
    fromY = y;
}

void BufferDraw3D::lineTo(double x, double y)
{
    toX = x;
    toY = y;
    if (std::fabs(xScale) < 1e-6 || std::fabs(yScale) < 1e-6) {
        return;
    }
    if (shading.maskMode) {
        drawSegment(x, y, fromX, fromY);
    } else {
        drawSegment(fromX, fromY, x, y);
    }
    rememberPoint(fromX, fromY);
    fromX = toX;
    fromY = toY;
    rememberPoint(toX, toY);
}

void BufferDraw3D::rememberPoint(double x, double y)
{
    if (x == recentX[recentIndex] && y == recentY[recentIndex]) {
        return;
    }
    recentIndex = (recentIndex + 1) % kRecentPoints;
    recentX[recentIndex] = x;
    recentY[recentIndex] = y;
    pairsBehind = std::min(pairsBehind + 1, kRecentPoints);
}

BufferDraw3D::Continuation BufferDraw3D::continuation() const
{
    Continuation state{fromX, fromY, toX, toY, shading, segmentPrepared, {}, {}, recentIndex, heldSetUp};
    std::copy(std::begin(recentX), std::end(recentX), state.recentX);
    std::copy(std::begin(recentY), std::end(recentY), state.recentY);
    return state;
}

void BufferDraw3D::continueFrom(const Continuation& state)
{
    fromX = state.fromX;
    fromY = state.fromY;
    toX = state.toX;
    toY = state.toY;
    shading = state.shading;
    segmentPrepared = state.segmentPrepared;
    std::copy(std::begin(state.recentX), std::end(state.recentX), recentX);
    std::copy(std::begin(state.recentY), std::end(state.recentY), recentY);
    recentIndex = state.recentIndex;
    recentPairs.setAll(view(), recentX, recentY);
    pairsBehind = 0;
    heldSetUp = state.heldSetUp;
}

namespace {

// The same points, newest first, from slot a and slot b on (a ring held for
// a set-up has no newest slot of its own: the joint test reads it as a
// cycle of pairs, the same from any slot, so any start that matches will do).
bool sameRing(const double* ax, const double* ay, int a, const double* bx, const double* by, int b)
{
    constexpr int n = BufferDraw3D::kRecentPoints;
    for (int i = 0; i < n; ++i) {
        const int p = (a - i + n) % n;
        const int q = (b - i + n) % n;
        if (ax[p] != bx[q] || ay[p] != by[q]) {
            return false;
        }
    }
    return true;
}

bool sameCycle(const double* ax, const double* ay, const double* bx, const double* by)
{
    for (int start = 0; start < BufferDraw3D::kRecentPoints; ++start) {
        if (sameRing(ax, ay, 0, bx, by, start)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool BufferDraw3D::Continuation::drawsAs(const Continuation& other) const
{
    const Continuation& o = other;
    const HeldSetUp& h = heldSetUp;
    const HeldSetUp& g = o.heldSetUp;
    const bool held = h.held == g.held &&
                      (!h.held || (h.x0 == g.x0 && h.y0 == g.y0 && h.x1 == g.x1 && h.y1 == g.y1 &&
                                   h.fromX == g.fromX && h.fromY == g.fromY && h.toX == g.toX && h.toY == g.toY &&
                                   sameCycle(h.recentX, h.recentY, g.recentX, g.recentY)));
    return held && fromX == o.fromX && fromY == o.fromY && toX == o.toX && toY == o.toY && shading == o.shading &&
           segmentPrepared == o.segmentPrepared &&
           sameRing(recentX, recentY, recentIndex, o.recentX, o.recentY, o.recentIndex);
}

void BufferDraw3D::reservedSlot(double, double, double, double) {}

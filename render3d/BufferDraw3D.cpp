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
      yMax(r->yMax)
{
    xScale = viewScale(width, xMax - xMin);
    yScale = viewScale(height, yMax - yMin);

    minThreadPixels = r->minThreadPixels;
    maxThreadPixels = r->maxThreadPixels;
    flatThreadPixels = r->flatThreadPixels;

    spanCapacity = std::max(2 * width, 2 * height);
    spanA.reset(new int[static_cast<std::size_t>(spanCapacity)]);
    spanB.reset(new int[static_cast<std::size_t>(spanCapacity)]);

    flatWhenThin = r->flatWhenThin;
    repeatableVariation = r->repeatableVariation;
    setThreadWidth(r->threadWidth);

    recentIndex = 0;
    std::fill(std::begin(recentX), std::end(recentX), 0.0);
    std::fill(std::begin(recentY), std::end(recentY), 0.0);

    color = quadFromColorRef(0);
    maskColor = quadFromColorRef(static_cast<unsigned long>(GColor::White));
    ghostColor = quadFromColorRef(static_cast<unsigned long>(GColor::MediumGrey));
    maskMode = false;
    ghostMode = false;

    maxStitchPixels = (yScale + xScale) * maxStitchLength * 0.5;

    // Pixels drawn before the first segment (a round sequin first in a design)
    // are shaded as a point segment at the origin.
    acrossA = 0.0;
    acrossB = 0.0;
    acrossC = 0.0;
    alongA = 1.0;
    alongB = 0.0;
    alongC = 0.0;
    segmentLength = 1.0;
    pointSegment = true;
    halfReach = (threadPixels + segmentLength) * 0.5;
    endJoined = false;
    refreshColorHLS();
}

BufferDraw3D::~BufferDraw3D()
{
    spanA.reset();
    spanB.reset();
    param = nullptr;
    pixels = nullptr;
}

void BufferDraw3D::refreshColorHLS()
{
    colorHLS = RGBtoHLS(color);
    if (!segmentPrepared) {
        segmentHLS = colorHLS;
    }
}

void BufferDraw3D::setThreadWidth(double w)
{
    threadWidth = w;
    threadPixels = (yScale + xScale) * w * 0.5;
    if (threadPixels < minThreadPixels) {
        threadPixels = minThreadPixels;
    }
    if (threadPixels > maxThreadPixels) {
        threadPixels = maxThreadPixels;
    }
    if (threadPixels < 1.0) {
        threadPixels = 1.0;
    }
    if (threadPixels > 1000.0) {
        threadPixels = 1000.0;
    }
    endReach = 4.0 * threadPixels;
    flat = flatWhenThin && threadPixels <= std::max(flatThreadPixels, 1);
}

double BufferDraw3D::getThreadWidth()
{
    return threadWidth;
}

void BufferDraw3D::setColor(unsigned long c)
{
    if (ghostMode && maskMode) {
        color = ghostColor;
    } else {
        color = quadFromColorRef(c);
    }
    refreshColorHLS();
}

void BufferDraw3D::setMaskColor(unsigned long c)
{
    maskColor = quadFromColorRef(c);
}

void BufferDraw3D::setGhostColor(unsigned long c)
{
    ghostColor = quadFromColorRef(c);
    if (ghostMode && maskMode) {
        setColor(c);
    }
}

void BufferDraw3D::setMaskMode(bool on)
{
    maskMode = on;
    if (ghostMode && on) {
        color = ghostColor;
        refreshColorHLS();
    }
}

void BufferDraw3D::setGhostMode(bool on)
{
    ghostMode = on;
    if (on && maskMode) {
        color = ghostColor;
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
    if (maskMode) {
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
}

void BufferDraw3D::reservedSlot(double, double, double, double) {}

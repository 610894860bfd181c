#include "render3d/BufferDraw3D.h"

#include <algorithm>
#include <cmath>

// The colour of one thread pixel: brighter on the thread's middle line than at
// its edges, darker toward the ends of a stitch unless the end joins a stitch
// drawn just before. Everything here reads the state the last setUpSegment left.

_DRAWRGBAQUAD BufferDraw3D::shadeAt(double x, double y) const
{
    if (maskMode && !ghostMode) {
        return maskColor;
    }
    double along;
    double across = 0.0;
    if (pointSegment) {
        // A dot: fixed darkening, rounding falling off with the distance from its point.
        along = threadPixels * -0.25;
        if (!flat) {
            across = std::sqrt((x - acrossA) * (x - acrossA) + (y - acrossB) * (y - acrossB));
        }
    } else {
        along = alongDistance(x, y);
        if (!flat) {
            across = acrossDistance(x, y);
        }
    }
    return shadeColor(along, across);
}

double BufferDraw3D::alongDistance(double x, double y) const
{
    return (x * alongA + y * alongB + alongC) / segmentLength;
}

double BufferDraw3D::acrossDistance(double x, double y) const
{
    return (x * acrossA + y * acrossB + acrossC) / segmentLength;
}

// 0.5 at either end of the band, rising linearly to 1.0 at min(endReach,
// halfReach) from that end.
double BufferDraw3D::endFactor(double along, double) const
{
    // The band begins half a thread width before the start point.
    double t = threadPixels * 0.5 + along;
    if (t > halfReach) {
        if (endJoined) {
            return 1.0;
        }
        t = 2.0 * halfReach - t;
    }
    if (t > endReach) {
        return 1.0;
    }
    const double reach = std::min(endReach, halfReach);
    if (std::fabs(reach) < 1e-6) {
        return 0.0;
    }
    return std::fabs(t / (2.0 * reach)) + 0.5;
}

// 1.0 on the middle line, sqrt(0.5) at the band's edges; threads of three
// pixels or less are not rounded.
double BufferDraw3D::roundFactor(double, double across) const
{
    if (threadPixels <= 3.0) {
        return 1.0;
    }
    return std::sqrt(std::fabs(1.0 - (across * across + across * across) / (threadPixels * threadPixels)));
}

namespace {

// Each channel scaled by adjusted / threadLightness, held at 255.
_DRAWRGBAQUAD scaleChannels(_DRAWRGBAQUAD color, unsigned char adjusted, int threadLightness)
{
    const auto scale = [&](unsigned char channel) {
        return static_cast<unsigned char>(std::min(channel * adjusted / threadLightness, 255));
    };
    return _DRAWRGBAQUAD{scale(color.blue), scale(color.green), scale(color.red), 255};
}

}  // namespace

_DRAWRGBAQUAD BufferDraw3D::shadeColor(double along, double across) const
{
    const double e = endFactor(along, across);
    const double f = flat ? e : roundFactor(along, across);
    // Far outside the band (a sequin ring shaded with the last segment) the
    // factors exceed 1; the lightness is held at 255 rather than wrapped.
    const double shaded = (segmentHLS.lightness * f) * e;
    const unsigned char s = shaded < 255.0 ? static_cast<unsigned char>(shaded) : 255;

    const int lc = colorHLS.lightness;
    switch (lc / 10) {
    case 0:
        return _DRAWRGBAQUAD{s, s, s, 255};
    case 1:
    case 2:
        // Dark threads are lifted by their own lightness. Inside a band neither
        // the lifted lightness nor a channel comes near 255; far outside it
        // (a sequin ring) they are held there rather than wrapped.
        return scaleChannels(color, static_cast<unsigned char>(std::min(s + lc, 255)), lc);
    case 20:
    case 21:
    case 22:
        return scaleChannels(color, static_cast<unsigned char>((s + 2 * lc) / 3), lc);
    case 23:
    case 24:
        return scaleChannels(color, static_cast<unsigned char>((s + 3 * lc) / 4), lc);
    default:
        if (lc <= 120) {
            _DRAWHLSAQUAD hls = segmentHLS;
            hls.lightness = s;
            return HLStoRGB(hls);
        }
        return scaleChannels(color, static_cast<unsigned char>((s + lc) / 2), lc);
    }
}

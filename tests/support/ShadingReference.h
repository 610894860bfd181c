#pragma once

#include "platform/PixelFormat.h"
#include "shading/ShadingState.h"

#include <algorithm>
#include <cmath>

// The shading of one thread pixel step by step, as its rules read, written
// apart from the renderer's shading code: one pixel at a time, every
// division a division, no tables, queues or vector lanes. Brighter on the
// thread's middle line than at its edges, darker toward the ends of a stitch
// unless the end joins a stitch drawn just before. It reads the state the
// last set-up left, and is what the renderer's fast paths are checked against.

// 0 at the segment's start point, its length at the end point.
inline double alongDistance(const ShadingState& state, double x, double y)
{
    return (x * state.alongA + y * state.alongB + state.alongC) / state.segmentLength;
}

// The signed distance from the segment's line.
inline double acrossDistance(const ShadingState& state, double x, double y)
{
    return (x * state.acrossA + y * state.acrossB + state.acrossC) / state.segmentLength;
}

// 0.5 at either end of the band, rising linearly to 1.0 at min(endReach,
// halfReach) from that end; a joined end does not darken.
inline double endFactor(const ShadingState& state, double along)
{
    // The distance from the start of the band, half a thread width before the start point.
    double t = state.threadPixels * 0.5 + along;
    if (t > state.halfReach) {
        if (state.endJoined) {
            return 1.0;
        }
        t = 2 * state.halfReach - t;
    }
    if (t > state.endReach) {
        return 1.0;
    }
    const double m = std::min(state.endReach, state.halfReach);
    if (std::fabs(m) < 1e-6) {
        return 0.0;
    }
    return std::fabs(t / (2 * m)) + 0.5;
}

// 1.0 on the middle line, sqrt(0.5) at the band's edges; threads of three
// pixels or less are not rounded.
inline double roundFactor(const ShadingState& state, double across)
{
    const double thread = state.threadPixels;
    if (thread <= 3.0) {
        return 1.0;
    }
    return std::sqrt(std::fabs(1 - (across * across + across * across) / (thread * thread)));
}

// A channel scaled by adjusted / threadLightness, held at 255.
inline unsigned char scaledChannel(unsigned char channel, unsigned char adjusted, int threadLightness)
{
    const int scaled = channel * adjusted / threadLightness;
    return static_cast<unsigned char>(scaled < 255 ? scaled : 255);
}

inline _DRAWRGBAQUAD scaledThread(const ShadingState& state, unsigned char adjusted)
{
    const int lc = state.colorHLS.lightness;
    const _DRAWRGBAQUAD c = state.color;
    return _DRAWRGBAQUAD{scaledChannel(c.blue, adjusted, lc), scaledChannel(c.green, adjusted, lc),
                         scaledChannel(c.red, adjusted, lc), 255};
}

inline _DRAWRGBAQUAD shadeColor(const ShadingState& state, double along, double across)
{
    const double e = endFactor(state, along);
    const double f = state.flat ? e : roundFactor(state, across);
    const int ls = state.segmentHLS.lightness;
    // Far outside the band (a round sequin shaded with the last segment) both
    // factors exceed 1 and the product would leave the byte: it is held at the
    // segment's own lightness there.
    const double shaded = (ls * f) * e;
    const unsigned char s = shaded < ls ? static_cast<unsigned char>(shaded) : static_cast<unsigned char>(ls);

    const int lc = state.colorHLS.lightness;
    if (lc <= 9) {
        return _DRAWRGBAQUAD{s, s, s, 255};
    }
    if (lc <= 29) {
        // No clamp in this row: each channel keeps the low byte of its scaled value.
        const auto adjusted = static_cast<unsigned char>(s + lc);
        const _DRAWRGBAQUAD c = state.color;
        return _DRAWRGBAQUAD{static_cast<unsigned char>(c.blue * adjusted / lc),
                             static_cast<unsigned char>(c.green * adjusted / lc),
                             static_cast<unsigned char>(c.red * adjusted / lc), 255};
    }
    if (lc <= 120) {
        _DRAWHLSAQUAD hls = state.segmentHLS;
        hls.lightness = s;
        return HLStoRGB(hls);
    }
    if (lc <= 199) {
        return scaledThread(state, static_cast<unsigned char>((s + lc) / 2));
    }
    if (lc <= 229) {
        return scaledThread(state, static_cast<unsigned char>((s + 2 * lc) / 3));
    }
    if (lc <= 249) {
        return scaledThread(state, static_cast<unsigned char>((s + 3 * lc) / 4));
    }
    return scaledThread(state, static_cast<unsigned char>((s + lc) / 2));
}

// The colour of the pixel at (x, y), in pixels.
inline _DRAWRGBAQUAD shadeAt(const ShadingState& state, double x, double y)
{
    if (state.maskMode && !state.ghostMode) {
        return state.maskColor;
    }
    double along;
    double across = 0.0;
    if (state.pointSegment) {
        // A dot: fixed darkening, the rounding falling off with the distance from its point.
        along = state.threadPixels * -0.25;
        if (!state.flat) {
            across = std::sqrt((x - state.acrossA) * (x - state.acrossA) + (y - state.acrossB) * (y - state.acrossB));
        }
    } else {
        along = alongDistance(state, x, y);
        if (!state.flat) {
            across = acrossDistance(state, x, y);
        }
    }
    return shadeColor(state, along, across);
}

#pragma once

#include "platform/PixelFormat.h"
#include "shading/PixelShader.h"
#include "shading/ShadeTable.h"
#include "shading/ShadingState.h"

// The shading of one thread pixel step by step, as its rules read: brighter on
// the thread's middle line than at its edges, darker toward the ends of a
// stitch unless the end joins a stitch drawn just before. It reads the state
// the last set-up left, and is the reference the renderer's fast path (its
// queues, vector lanes and colour tables) is checked against.

// The colour of the pixel at (x, y), in pixels.
inline _DRAWRGBAQUAD shadeAt(const ShadingState& state, double x, double y)
{
    if (state.maskMode && !state.ghostMode) {
        return state.maskColor;
    }
    return threadColorAt(PixelShader(state).lightnessAt(x, y), state.color, state.colorHLS.lightness,
                         state.segmentHLS);
}

// 0 at the segment's start point, its length at the end point.
inline double alongDistance(const ShadingState& state, double x, double y)
{
    return (x * state.alongA + y * state.alongB + state.alongC) / state.segmentLength;
}

inline double endFactor(const ShadingState& state, double along)
{
    return PixelShader(state).endFactor(along);
}

inline double roundFactor(const ShadingState& state, double across)
{
    return PixelShader(state).roundFactor(across);
}

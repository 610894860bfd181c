#pragma once

#include "render3d/Draw3D.h"
#include "stitchstate/StitchDrawState.h"

// The layer of every renderer that keeps the stitch interpreter's settings and
// draws whole stitch lists through it.
class StitchDraw3D : public Draw3D {
public:
    StitchDraw3D(int maxStitchLength, int numJumpsPerTrim, int jumpsAsSequins)
        : maxStitchLength(maxStitchLength), numJumpsPerTrim(numJumpsPerTrim), jumpsAsSequins(jumpsAsSequins)
    {
    }

    int drawStitches(VStitch** stitches, int count, ThreadPalette* palette, int unused) override;

    int maxStitchLength;
    int numJumpsPerTrim;
    int jumpsAsSequins;

protected:
    ~StitchDraw3D() override = default;
};

// An interpreter with a renderer's settings, reporting to `callback`.
StitchDrawState interpreterFor(const StitchDraw3D& settings, StitchDrawState::Callback* callback);

#pragma once

#include "fuzz/FuzzInput.h"
#include "platform/ThreadPalette.h"
#include "platform/VGUIDWrapper.h"
#include "platform/VStitch.h"
#include "render3d/Draw3DParam.h"

#include <vector>

// A sequin shape handle: empty, the round shape, one the shape table knows,
// or sixteen bytes that name nothing the table knows.
VGUIDWrapper fuzzShape(FuzzInput& in);

// A drawing record of any values, with no buffer.
_DRAW3DPARAM fuzzRecord(FuzzInput& in);
// Every field of the two records is the same, bit for bit.
bool sameRecord(const _DRAW3DPARAM& a, const _DRAW3DPARAM& b);

// Stitches of every kind and setting, and a palette (perhaps empty, perhaps
// none at all), decoded from the fuzzer's bytes. The list may hold null
// entries; its other pointers stay valid while the design lives.
class FuzzDesign {
public:
    FuzzDesign(FuzzInput& in, int maxStitches);

    FuzzDesign(const FuzzDesign&) = delete;
    FuzzDesign& operator=(const FuzzDesign&) = delete;

    std::vector<VStitch> stitches;
    std::vector<VStitch*> pointers;
    ThreadPalette palette;
    bool hasPalette = true;

    int count() const { return static_cast<int>(pointers.size()); }
    ThreadPalette* paletteOrNull() { return hasPalette ? &palette : nullptr; }
    VStitch** list() { return pointers.empty() ? nullptr : pointers.data(); }
    // True when the stitch is one of this design's.
    bool owns(const VStitch* stitch) const;
};

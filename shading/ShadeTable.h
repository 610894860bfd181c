#pragma once

#include "platform/PixelFormat.h"

#include <cstdint>

// The colour rules of the shading: the colour of a thread pixel from its
// shaded lightness s, the thread colour, the thread's lightness (which picks
// the rule) and the hue, saturation and alpha of the segment's colour (for
// the rule of middle lightness, which goes through HLStoRGB).
_DRAWRGBAQUAD threadColorAt(unsigned char s, _DRAWRGBAQUAD color, unsigned char threadLightness,
                            _DRAWHLSAQUAD segmentHLS);

// The rules' results for all 256 shaded lightnesses of a thread, for the
// last few threads asked for: a pixel then costs one look-up. A table is
// made the first time its thread is asked for and depends on nothing else,
// so the pixels are exactly those of threadColorAt.
class ShadeTables {
public:
    // The 256 colours, indexed by s, for these inputs of threadColorAt; valid
    // until the next call.
    const _DRAWRGBAQUAD* forThread(_DRAWRGBAQUAD color, unsigned char threadLightness, _DRAWHLSAQUAD segmentHLS);

private:
    static constexpr int kTables = 16;
    static constexpr int kLightnesses = 256;

    std::uint64_t keys_[kTables] = {};
    int filled_ = 0;   // tables in use, the first ones
    int latest_ = 0;   // the table asked for last
    int oldest_ = 0;   // the table replaced next once all are in use
    _DRAWRGBAQUAD colors_[kTables][kLightnesses];
};

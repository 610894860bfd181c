#include "shading/ShadeTable.h"

#include <algorithm>

namespace {

// Each channel scaled by adjusted / threadLightness, held at 255.
_DRAWRGBAQUAD scaleChannels(_DRAWRGBAQUAD color, unsigned char adjusted, int threadLightness)
{
    // The product is formed in int before the division: channel 180, adjusted 125 and lightness
    // 150 give 22500 / 150 = 150. threadLightness must not be zero.
    const auto scale = [&](unsigned char channel) {
        return static_cast<unsigned char>(std::min(channel * adjusted / threadLightness, 255));
    };
    return _DRAWRGBAQUAD{scale(color.blue), scale(color.green), scale(color.red), 255};
}

// Everything threadColorAt reads, in one word.
std::uint64_t keyOf(_DRAWRGBAQUAD color, unsigned char threadLightness, _DRAWHLSAQUAD segmentHLS)
{
    // The segment's lightness is left out because threadColorAt puts s in its place.
    return std::uint64_t{color.blue} | std::uint64_t{color.green} << 8 | std::uint64_t{color.red} << 16 |
           std::uint64_t{color.alpha} << 24 | std::uint64_t{threadLightness} << 32 |
           std::uint64_t{segmentHLS.hue} << 40 | std::uint64_t{segmentHLS.saturation} << 48 |
           std::uint64_t{segmentHLS.alpha} << 56;
}

}  // namespace

_DRAWRGBAQUAD threadColorAt(unsigned char s, _DRAWRGBAQUAD color, unsigned char threadLightness,
                            _DRAWHLSAQUAD segmentHLS)
{
    const int lc = threadLightness;
    switch (lc / 10) {
    case 0:
        return _DRAWRGBAQUAD{s, s, s, 255};
    case 1:
    case 2: {
        // Dark threads are lifted by their own lightness, unclamped: each
        // channel keeps the low byte of its scaled value. Within a band s
        // stays near the thread's own lightness and no channel passes 255;
        // a sequin ring drawn in a new colour is shaded with the last
        // segment's lightness, which may be a light thread's.
        const auto adjusted = static_cast<unsigned char>(s + lc);
        const auto scale = [&](unsigned char channel) { return static_cast<unsigned char>(channel * adjusted / lc); };
        return _DRAWRGBAQUAD{scale(color.blue), scale(color.green), scale(color.red), 255};
    }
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

const _DRAWRGBAQUAD* ShadeTables::forThread(_DRAWRGBAQUAD color, unsigned char threadLightness,
                                            _DRAWHLSAQUAD segmentHLS)
{
    const std::uint64_t key = keyOf(color, threadLightness, segmentHLS);
    if (filled_ > 0 && keys_[latest_] == key) {
        return colors_[latest_];
    }
    for (int i = 0; i < filled_; ++i) {
        if (keys_[i] == key) {
            latest_ = i;
            return colors_[i];
        }
    }
    if (filled_ < kTables) {
        latest_ = filled_++;
    } else {
        // Tables are replaced in the order they were made; a hit does not postpone a table's turn.
        latest_ = oldest_;
        oldest_ = (oldest_ + 1) % kTables;
    }
    keys_[latest_] = key;
    for (int s = 0; s < kLightnesses; ++s) {
        colors_[latest_][s] = threadColorAt(static_cast<unsigned char>(s), color, threadLightness, segmentHLS);
    }
    return colors_[latest_];
}

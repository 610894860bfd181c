#include "shading/Reshading.h"

#include "shading/PixelShader.h"
#include "shading/SegmentSetup.h"
#include "shading/ShadeTable.h"
#include "shading/ShadingState.h"

Reshading::Reshading(_DRAWRGBAQUAD color, bool flatWhenThin)
    : color_{color.blue, color.green, color.red, 255}, hls_(RGBtoHLS(color_))
{
    ShadingState state;
    state.color = color_;
    for (int r = 0; r < 10; ++r) {
        for (int kind = 0; kind < 4; ++kind) {
            state.flat = (kind & 1) != 0;
            state.endJoined = (kind & 2) != 0;
            segmentLightness_[r][kind] = variedColor(hls_, state, flatWhenThin, r).lightness;
        }
    }
}

_DRAWRGBAQUAD Reshading::colorOf(const ShadeSample& sample) const
{
    const int kind = (sample.flat ? 1 : 0) | (sample.endJoined ? 2 : 0);
    const unsigned char segmentLightness = segmentLightness_[sample.variation % 10][kind];
    const unsigned char s =
        PixelShader::shaded(segmentLightness, PixelShader::Factors{sample.acrossFactor, sample.alongFactor});
    if (!known_[s]) {
        shades_[s] = threadColorAt(s, color_, hls_.lightness, hls_);
        known_[s] = true;
    }
    return shades_[s];
}

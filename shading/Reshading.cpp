#include "shading/Reshading.h"

#include "shading/PixelShader.h"
#include "shading/SegmentSetup.h"
#include "shading/ShadeTable.h"
#include "shading/ShadingState.h"

Reshading::Reshading(_DRAWRGBAQUAD color, bool flatWhenThin)
    : color_{color.blue, color.green, color.red, 255}, hls_(RGBtoHLS(color_)), strong_(flatWhenThin)
{
    for (int s = 0; s < 256; ++s) {
        shades_[s] = threadColorAt(static_cast<unsigned char>(s), color_, hls_.lightness, hls_);
    }
}

_DRAWRGBAQUAD Reshading::colorOf(const ShadeSample& sample) const
{
    ShadingState state;
    state.color = color_;
    state.flat = sample.flat;
    state.endJoined = sample.endJoined;
    const unsigned char segmentLightness = variedColor(hls_, state, strong_, sample.variation).lightness;
    return shades_[PixelShader::shaded(segmentLightness, PixelShader::Factors{sample.acrossFactor, sample.alongFactor})];
}

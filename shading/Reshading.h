#pragma once

#include "platform/Export.h"
#include "platform/PixelFormat.h"
#include "shading/PixelShader.h"

namespace draw3d {

// A drawing of one thread colour shaded again in another, pixel by pixel,
// from the shade samples the renderer stored beside its pixels
// (Draw3DModes::shadeSamples): the pixel the renderer draws in the new colour,
// without drawing again. What the thread covers and how each pixel lies on
// it do not depend on the colour; only the shading does.
class DRAW3D_API Reshading {
public:
    // For the thread colour `color` (alpha ignored) of a drawing made with
    // the record's flatWhenThin as given.
    Reshading(_DRAWRGBAQUAD color, bool flatWhenThin);

    // Not to be called from two threads at once: the colours of the shaded
    // lightnesses are worked out as they are first asked for.
    _DRAWRGBAQUAD colorOf(const ShadeSample& sample) const
    {
        const int kind = (sample.flat ? 1 : 0) | (sample.endJoined ? 2 : 0);
        const unsigned char s = PixelShader::shaded(segmentLightness_[sample.variation % 10][kind],
                                                    PixelShader::Factors{sample.acrossFactor, sample.alongFactor});
        if (!known_[s]) {
            learn(s);
        }
        return shades_[s];
    }

private:
    void learn(unsigned char s) const;

    _DRAWRGBAQUAD color_;
    _DRAWHLSAQUAD hls_;
    // The colour of each shaded lightness s, where known_.
    mutable _DRAWRGBAQUAD shades_[256];
    mutable bool known_[256] = {};
    // The segment's varied lightness for each variation step (modulo 10)
    // and segment that is flat, whose end is joined, both or neither.
    unsigned char segmentLightness_[10][4];
};

}  // namespace draw3d

/*
 * Works out the varied lightnesses of one thread colour up front, and the colour of each shaded
 * lightness on demand.
 */
#include "shading/Reshading.h"

#include "shading/SegmentSetup.h"
#include "shading/ShadeTable.h"
#include "shading/ShadingState.h"

namespace draw3d {

Reshading::Reshading(_DRAWRGBAQUAD color, bool flatWhenThin)
    : color_{color.blue, color.green, color.red, 255}, hls_(RGBtoHLS(color_))
{
    ShadingState state;
    state.color = color_;
    for (int r = 0; r < 10; ++r) {
        for (int kind = 0; kind < 4; ++kind) {
            // Bit 0 is flat and bit 1 endJoined, as colorOf packs them; the two must agree.
            state.flat = (kind & 1) != 0;
            state.endJoined = (kind & 2) != 0;
            segmentLightness_[r][kind] = variedColor(hls_, state, flatWhenThin, r).lightness;
        }
    }
}

void Reshading::learn(unsigned char s) const
{
    shades_[s] = threadColorAt(s, color_, hls_.lightness, hls_);
    known_[s] = true;
}

}  // namespace draw3d

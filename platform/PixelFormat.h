#pragma once

#include "platform/Export.h"

// One pixel of a drawing buffer, in the byte order the buffer stores it.
struct _DRAWRGBAQUAD {
    unsigned char blue;
    unsigned char green;
    unsigned char red;
    unsigned char alpha;
};

namespace draw3d {

// What a light laid on afterwards needs of a thread pixel, written beside
// its colour when a caller asks (Draw3DModes::threadSamples): the direction
// of the stitch it belongs to, 0 to kNoDirection - 1 for 0 to 180 degrees
// (x to the right, y down the picture), or kNoDirection for a dot or
// where no thread lies; and its place across the thread, -127 at one edge
// to 127 at the other (a dot: 0 in its middle to 127 at its edge).
struct ThreadSample {
    unsigned char direction;
    signed char across;
};
constexpr unsigned char kNoDirection = 255;

}  // namespace draw3d

// The hue-lightness-saturation form of a pixel; lightness is the second byte.
// Hue, lightness and saturation run on a 0..240 scale.
struct _DRAWHLSAQUAD {
    unsigned char hue;
    unsigned char lightness;
    unsigned char saturation;
    unsigned char alpha;
};

static_assert(sizeof(_DRAWRGBAQUAD) == 4, "a pixel is four bytes");
static_assert(sizeof(_DRAWHLSAQUAD) == 4, "an HLS pixel is four bytes");

// Integer conversions on the 0..240 scale; alpha is carried through unchanged.
DRAW3D_API _DRAWHLSAQUAD RGBtoHLS(_DRAWRGBAQUAD rgb);
DRAW3D_API _DRAWRGBAQUAD HLStoRGB(_DRAWHLSAQUAD hls);

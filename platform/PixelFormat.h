#pragma once

#include "platform/Export.h"

// One pixel of a drawing buffer, in the byte order the buffer stores it.
struct _DRAWRGBAQUAD {
    unsigned char blue;
    unsigned char green;
    unsigned char red;
    unsigned char alpha;
};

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

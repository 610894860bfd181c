#pragma once

#include "platform/Export.h"
#include "platform/GColor.h"

namespace draw3d {

// The colours of the realistic look. The renderer's shading makes a fill
// of a thread lighter or darker than the thread, the more so the darker or
// the brighter it is; the realistic look draws each thread in the colour
// whose fill, seen from a normal distance, has the thread's own colour.

// A colour in CIE L*a*b* (D65 white).
struct LabColour {
    double l;
    double a;
    double b;
};

// The L*a*b* colour of linear-light sRGB channels, each 0.0 to 1.0.
DRAW3D_LOOK_API LabColour labOfLinear(double red, double green, double blue);
DRAW3D_LOOK_API LabColour labOf(GColor colour);

// The CIEDE2000 colour difference.
DRAW3D_LOOK_API double colourDifference(const LabColour& x, const LabColour& y);

// The tone curve of the realistic look's thread pixels, an sRGB byte to an
// sRGB byte per channel: the renderer never draws thread darker than about a
// sixth of full lightness, so the darkest tones are taken down to black
// (and kept in order), and the rest keep their place closely.
DRAW3D_LOOK_API unsigned char threadTone(unsigned char channel);
// The same for every byte at once, for passes over whole pictures.
DRAW3D_LOOK_API const unsigned char* threadTones();

// The colour the realistic look draws a thread of colour `thread` in: the
// one whose fill, drawn by the renderer at rows 0.4 mm apart, lit by the
// default light (look/Light.h) when `lit`, and put through threadTone, has
// the mean in linear light closest in CIEDE2000 to `thread`. Worked out
// once a colour (about 20 ms) and kept; any thread may ask. Without `lit`:
// lit, as the realistic look draws by default.
DRAW3D_LOOK_API GColor realisticThreadColour(GColor thread);
DRAW3D_LOOK_API GColor realisticThreadColour(GColor thread, bool lit);

// The mean colour in linear light (each channel 0.0 to 1.0) of the fill a
// colour is drawn in by the realistic look, as realisticThreadColour measures it.
struct LinearColour {
    double red;
    double green;
    double blue;
};
DRAW3D_LOOK_API LinearColour realisticFillMean(GColor drawnColour, bool lit);

}  // namespace draw3d

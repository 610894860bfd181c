#pragma once

#include "api/RenderSettings.h"
#include "io/Design.h"
#include "look/ThreadColours.h"

namespace draw3d {

// A fill of one thread, for measuring the colour a look gives it: 20 x 20 mm,
// rows 0.4 mm apart, stitches up to 3.5 mm with each row's needle points
// shifted by a third of a stitch. Design units of 0.1 mm.
Design colourSwatch(GColor thread, double angleDegrees = 0.0);

// The mean in linear light of the middle 16 x 16 mm of the swatch drawn
// with the settings (their view and size are set here, at `pixelsPerMillimetre`).
LinearColour swatchMean(GColor thread, const RenderSettings& settings, double pixelsPerMillimetre = 10.0,
                        double angleDegrees = 0.0);

}  // namespace draw3d

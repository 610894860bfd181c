#pragma once

#include "platform/GColor.h"
#include "platform/ThreadPalette.h"
#include "render3d/Draw3DParam.h"

#include <optional>
#include <vector>

// A rectangle of the design, in design units.
struct View {
    double x0;
    double y0;
    double x1;
    double y1;
};

// Which of the library's entries draws the picture: a renderer on a buffer,
// or the device-context entry.
enum class Entry { Build, DeviceContext };

// How one design becomes a picture.
struct RenderSettings {
    // Drawing settings as the renderer reads them; buffer and view are set per picture.
    _DRAW3DPARAM param;
    std::optional<int> width;
    std::optional<int> height;  // only together with width: the picture's whole size
    std::optional<double> pixelsPerMillimetre;
    std::optional<View> view;
    // Threads drawn instead of the design's own, repeated over its colour
    // indices; empty: the design's threads, or the default ones when it has none.
    std::vector<ThreadProperty> threads;
    std::optional<GColor> background = GColor(255, 255, 255);  // none: transparent
    unsigned char backgroundAlpha = 255;
    std::optional<GColor> maskColour;
    std::optional<GColor> ghostColour;
    bool maskMode = false;
    bool ghostMode = false;
    std::optional<unsigned> seed;
    Entry entry = Entry::Build;
};

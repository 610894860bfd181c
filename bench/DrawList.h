#pragma once

#include "platform/DrawBuffer.h"
#include "platform/ThreadPalette.h"
#include "platform/VStitch.h"
#include "render3d/Draw3DParam.h"

#include <vector>

// A picture to render: its size in pixels, the view of the design it shows
// and the thread width, in design units.
struct PictureSetup {
    int width = 0;
    int height = 0;
    double xMin = 0.0;
    double yMin = 0.0;
    double xMax = 0.0;
    double yMax = 0.0;
    double threadWidth = 0.0;
    // Parameters and renderer modes that the benchmark leaves at their
    // defaults; the pixel check turns them on.
    bool flatWhenThin = false;
    bool repeatableVariation = true;
    bool maskMode = false;
    bool ghostMode = false;

    // The renderer's parameters for this picture in `buffer`; the fields not named here at their defaults.
    _DRAW3DPARAM param(DrawBuffer& buffer) const;
    double xScale() const { return width / (xMax - xMin); }
    double yScale() const { return height / (yMax - yMin); }
    // The thread width in pixels as the renderer clamps it (2 to 20 by default).
    double threadPixels() const;
};

// One stitch of thread or one sequin outline in pixel coordinates, with its
// thread colour as a colour reference (red in the low byte).
struct Band {
    double x0, y0, x1, y1;
    unsigned long colour;
};
struct Ring {
    double x, y, radius;
    unsigned long colour;
};

// What a design shows, as the stitch interpreter reports it: every sewn
// segment and every sequin in drawing order, for drawing the same picture
// by other means.
struct DrawList {
    std::vector<Band> bands;
    std::vector<Ring> rings;
    double threadPixels = 1.0;
};

DrawList recordDrawList(std::vector<VStitch>& stitches, const ThreadPalette& palette, const PictureSetup& setup);

// The pixels of a picture that anything was drawn on: drawing into a buffer of
// zeros leaves alpha 0 exactly where nothing was drawn.
long coveredPixels(const DrawBuffer& picture);

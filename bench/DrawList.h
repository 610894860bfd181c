#pragma once

#include "platform/DrawBuffer.h"
#include "platform/ThreadPalette.h"
#include "platform/VStitch.h"
#include "render3d/Draw3DParam.h"
#include "tests/support/RendererFixture.h"

#include <vector>

// A picture to render, as the tests describe theirs.
using PictureSetup = RendererSetup;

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

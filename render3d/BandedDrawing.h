#pragma once

#include "render3d/Draw3D.h"

#include <cstddef>

// drawStitchesInBands with the list interpreted `stretch` steps at a time
// (a few more when one stitch brings more): the same pixels for any stretch.
int drawInStretches(_DRAW3DPARAM* param, const Draw3DModes& modes, VStitch** stitches, int count,
                    const ThreadPalette& palette, int threads, std::size_t stretch);

#pragma once

#include "bench/DrawList.h"
#include "bench/SyntheticDesign.h"
#include "platform/DrawBuffer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace draw3d {
class DrawingThreads;
}

// A design ready to hand to the renderer: its stitches, the pointers the
// renderer takes and its threads.
struct BenchDesign {
    explicit BenchDesign(SyntheticDesign design);
    BenchDesign(std::vector<VStitch> stitches, ThreadPalette palette);

    BenchDesign(const BenchDesign&) = delete;
    BenchDesign& operator=(const BenchDesign&) = delete;

    std::vector<VStitch> stitches;
    std::vector<VStitch*> pointers;
    ThreadPalette palette;
};

// One benchmark case: a design and the picture it is rendered into.
struct BenchCase {
    std::string name;         // short, for benchmark names: "a", "b", ...
    std::string description;  // for the report
    DesignRecipe recipe;      // unused for a design read from a file
    PictureSetup setup;
};

// The synthetic cases, (a) to (d). All are 102.4 mm square designs with a
// 0.4 mm thread:
// (a) 100,000 stitches on 2048 x 2048 (8-pixel thread);
// (b) 20,000 stitches on 1024 x 1024 (4 pixels);
// (c) 100,000 stitches as a 256 x 256 thumbnail (the thread at its 2-pixel minimum);
// (d) 20,000 stitches, most of them in sequin runs of the built-in shapes
//     (the round one among them), on 1024 x 1024.
std::vector<BenchCase> syntheticCases();

// The picture for a design read from a file: the view is the stitches' extent
// grown by a millimetre, the longer side `longestSide` pixels, square pixels,
// a 0.4 mm thread.
PictureSetup fitPicture(const std::vector<VStitch>& stitches, double unitsPerMillimetre, int longestSide);

// One picture of the design by draw3d: a renderer built for `picture`, its
// modes set, the whole stitch list drawn, the renderer destroyed.
void renderWithDraw3d(BenchDesign& design, const PictureSetup& setup, DrawBuffer& picture);

// The same picture drawn by `threads` threads, each a band of its rows: on
// the crew given, or on threads started for it.
void renderInBands(BenchDesign& design, const PictureSetup& setup, DrawBuffer& picture, int threads,
                   draw3d::DrawingThreads* crew = nullptr);

// FNV-1a over every byte of every pixel: equal pictures give equal values.
std::uint64_t pictureChecksum(const DrawBuffer& picture);

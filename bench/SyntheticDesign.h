#pragma once

#include "platform/ThreadPalette.h"
#include "platform/VStitch.h"

#include <cstdint>
#include <vector>

// What to generate: a square design of `extent` design units (0.1 mm) a side
// holding exactly `stitchCount` stitch records, jumps, trims, colour changes
// and the end record included.
struct DesignRecipe {
    int stitchCount = 0;
    int extent = 1024;
    // Share of the objects that are runs of sequins (0 to 1).
    double sequinShare = 0.0;
    std::uint64_t seed = 1;
    // The shapes sequin runs take, one per run, in turn at random; none: round sequins.
    std::vector<VGUIDWrapper> sequinShapes;
};

// A generated design and the threads its colour indices name.
struct SyntheticDesign {
    std::vector<VStitch> stitches;
    ThreadPalette palette;
};

// The same recipe gives the same stitches on every machine: the generator uses
// its own random numbers and no arithmetic beyond + - * / and square roots.
//
// Objects, each in one thread colour, the colour changing every few objects:
// - satin columns: zig-zags 1 to 7 mm wide along a curve, 0.4 mm apart;
// - fill areas: rows 0.4 mm apart of stitches 3 to 7 mm long, staggered row to row;
// - running stitches 1.5 to 3 mm long along chained curves;
// - (with sequinShare) sequin runs: sequins 3 to 6 mm across, each tacked down,
//   each run in one of the shapes given.
// Between objects the frame travels: one jump when the next object is near
// (the renderer draws that thread), otherwise a trim and jumps of at most 12.1 mm.
SyntheticDesign generateDesign(const DesignRecipe& recipe);

// The threads of every generated design: at least two colours for every
// lightness band of the shading rules, near white and light yellow among them.
ThreadPalette benchPalette();

#pragma once

#include "look/Light.h"
#include "look/Look.h"
#include "platform/GColor.h"
#include "platform/ThreadPalette.h"
#include "render3d/Draw3DParam.h"
#include "render3d/DrawingThreads.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace draw3d {

// A rectangle of the design, in design units.
struct View {
    double x0;
    double y0;
    double x1;
    double y1;
};

// A box a picture fits inside, pixels; width 0: as wide as the height makes it.
struct Box {
    int width;
    int height;
};

// Which of the library's entries draws the picture: a renderer on a buffer,
// or the device-context entry.
enum class Entry { Build, DeviceContext };

// The command's thread width, design units: thread of 0.5 mm, so that
// satin and fill at their usual density (rows 0.4 mm apart) close up
// without background showing between the stitches.
constexpr double kDefaultThreadWidth = 5.0;
// Room around the design, so that the thread does not touch the picture's
// edge: by default a hundredth of the picture's longer side.
constexpr int kAutoMargin = -1;
// Supersampling chosen from the thread: as many times larger as the thread
// needs to be drawn at its true width.
constexpr int kAutoSupersample = 0;
// A stitch range that is the whole design.
constexpr int kWholeDesign = -1;

// How one design becomes a picture. Its defaults are the command's.
struct RenderSettings {
    RenderSettings() { param.threadWidth = kDefaultThreadWidth; }

    // Drawing settings as the renderer reads them; buffer and view are set per picture.
    _DRAW3DPARAM param;
    std::optional<int> width;
    std::optional<int> height;  // only together with width: the picture's whole size
    std::optional<double> pixelsPerMillimetre;
    // The largest picture of the view's shape inside the box (no letterbox).
    std::optional<Box> fit;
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
    // Room around the design, pixels (or kAutoMargin), when the view is the
    // design's own extent and the renderer's entry draws it.
    int margin = kAutoMargin;
    // The finish (look/): drawn this many times larger (1 to 4, or
    // kAutoSupersample) and averaged down; a fabric instead of the
    // background; a shadow under the thread. By default only a picture whose
    // thread would be thickened to the least width is drawn larger.
    int supersample = kAutoSupersample;
    // With kAutoSupersample: at least 2 times, so that edges are smooth even
    // where the thread needs no more for its width (the realistic look).
    bool smoothEdges = false;
    std::optional<Fabric> fabric;
    std::optional<Shadow> shadow;
    // The shadow's offset and blur set from the design's millimetres
    // (kShadowMillimetres) rather than the pixels above, when its units are known.
    bool shadowInMillimetres = false;
    // The fabric's weave set from the design's millimetres (kWeavePitchMillimetres).
    bool weaveInMillimetres = false;
    // Each thread drawn in the colour whose fill has the thread's colour
    // (realisticThreadColour), its pixels through the look's tone curve.
    bool faithfulColours = false;
    // Light from one side with a sheen across the thread, laid on the
    // renderer's drawing (the build entry's only); none: as the renderer lights it.
    std::optional<Light> light;
    // Sequins filled under their outlines with shining metal (the build
    // entry's drawing only).
    bool shiningSequins = false;
    // Threads that draw the picture together, each a part of the stitches
    // and then a band of the rows, 1 or more; the pixels are the same for
    // any number.
    int drawingThreads = 1;
    // The most memory drawing the picture may take, bytes; 0: half of the
    // machine's memory.
    std::uint64_t memoryLimit = 0;
    // When not null and set, drawing stops between its parts and bands (and
    // between the steps of the picture) with RenderError's Cancelled.
    const std::atomic<bool>* cancel = nullptr;
    // The design as sewn up to a point, in the frame of the whole design: its
    // first untilStitch stitch records, or its records up to the end of
    // colour block untilBlock (counted from 1); kWholeDesign for all of it.
    // At most one of the two is given.
    int untilStitch = kWholeDesign;
    int untilBlock = kWholeDesign;
    // Kept threads to draw on (render3d/DrawingThreads.h), the caller's;
    // null: threads started for the picture alone.
    DrawingThreads* crew = nullptr;
};

// --light none, as a number.
constexpr double kNoLight = -1000.0;

// The realistic look's shadow, millimetres of the design: its offset right
// and down, and how far its edge spreads.
struct ShadowMillimetres {
    double offsetX;
    double offsetY;
    double blur;
};
constexpr ShadowMillimetres kShadowMillimetres{0.2, 0.3, 0.45};
// The realistic look's fabric: millimetres from one thread of the weave to the next.
constexpr double kWeavePitchMillimetres = 0.4;

// The thread width on screen the realistic look holds thread to: none
// but the renderer's own (thread keeps its true width at any zoom).
constexpr int kRealisticMaxThreadPixels = 1000;

// The realistic look: supersampled as the thread needs and at least twice,
// each thread in the colour whose fill has its colour, sequins that shine, lit from the upper
// left, thread at its true width however close the view, a shadow set in millimetres, and a light
// linen unless a ground was chosen. Fills in only what `given` leaves open.
struct LookChoices {
    bool supersample = false;
    bool shadow = false;
    bool ground = false;  // a background or a fabric
    bool threadLimit = false;  // the greatest thread width on screen
    bool light = false;
};
void useRealisticLook(RenderSettings& settings, const LookChoices& given);

// The mask colour, unless one is given, is one that shows on the background:
// black on a light one, white on a dark or see-through one. Settings only.
void chooseMaskColour(RenderSettings& settings);

}  // namespace draw3d

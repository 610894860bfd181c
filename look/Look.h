#pragma once

#include "look/Light.h"
#include "platform/DrawBuffer.h"
#include "platform/Export.h"
#include "platform/GColor.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace draw3d {

// What a picture looks like around the thread: its pixels as the renderer
// drew them, made smooth by drawing larger and averaging, laid on a flat
// colour or a woven fabric, with a soft shadow underneath. Everything here
// works on a finished drawing (its pixels and the coverage its alpha gives);
// the renderer's own pixels are never changed where the thread covers them.

// Woven and felted grounds, each repeating seamlessly.
enum class Weave { Linen, Twill, Felt };

// The pitch of a weave, pixels from one thread to the next (felt's
// blotches scale alike): by default, and the least and most there are.
constexpr double kDefaultFabricPitch = 4.0;
constexpr double kLeastFabricPitch = 1.0;
constexpr double kMostFabricPitch = 48.0;

struct Fabric {
    Weave weave = Weave::Linen;
    GColor colour = GColor(233, 226, 212);
    // Taken to the nearest pitch that repeats seamlessly in a tile whose side
    // is a power of two (the default's tile: 64 pixels, 16 threads).
    double pitch = kDefaultFabricPitch;
};

// The colour a weave is in when no colour is given.
DRAW3D_LOOK_API GColor defaultFabricColour(Weave weave);

constexpr int kMostShadowBlur = 100;

// A soft shadow under the thread, in pixels of the finished picture.
struct Shadow {
    int offsetX = 2;
    int offsetY = 3;
    int blur = 4;           // how far the shadow's edge spreads, 0 (a hard edge) to kMostShadowBlur
    double opacity = 0.35;  // of the shadow under a wide area of thread
};

struct Finish {
    // The drawing was made this many times the picture's size (1 to 4) and
    // is averaged down.
    int supersample = 1;
    // What lies under the thread: a flat colour, a fabric (which wins), or
    // nothing (transparent).
    std::optional<GColor> background = GColor(255, 255, 255);
    std::optional<Fabric> fabric;
    std::optional<Shadow> shadow;
    // The thread's pixels put through threadTone (look/ThreadColours.h)
    // before anything else: the realistic look's colours.
    bool threadTone = false;
    // With a light and a sample for each pixel of the picture (of the
    // drawing's pixel in the middle of its block, Draw3DModes::threadSamples),
    // the thread lit after averaging, with the contact
    // shadow where stitches meet (the thread `threadPixels` of the
    // picture's pixels wide), and then toned.
    std::optional<Light> light;
    const ThreadSample* pictureSamples = nullptr;
    double threadPixels = 0.0;
};

// The largest supersampling factor.
constexpr int kMaxSupersample = 4;

// The picture from a drawing made on a transparent buffer (every pixel
// 0, 0, 0, 0 before drawing) at `supersample` times the picture's width and
// height, which must be whole multiples of it. Where the drawing is opaque
// in the picture the thread's pixel is kept bit for bit; elsewhere the
// background, the shadow and whatever thread partly covers the pixel are
// mixed in linear light. Deterministic. The drawing is taken over (move it
// in to spare a copy).
DRAW3D_LOOK_API DrawBuffer finishPicture(DrawBuffer drawing, const Finish& finish);

// Each n x n block of the picture averaged to one pixel, in linear light,
// colour weighted by alpha (so that transparent pixels lend no colour). The
// picture's sides must be whole multiples of n.
DRAW3D_LOOK_API DrawBuffer averageBlocks(const DrawBuffer& picture, int n);

// The shadow's opacity at every pixel (0 to 255), from the coverage of the
// thread (the alpha of the picture).
DRAW3D_LOOK_API std::vector<std::uint8_t> shadowOpacity(const DrawBuffer& picture, const Shadow& shadow);

// A square tile of the fabric that repeats without seams; pixel (x, y) of a
// fabric ground is the tile's pixel (x mod side, y mod side).
DRAW3D_LOOK_API DrawBuffer fabricTile(const Fabric& fabric);

}  // namespace draw3d

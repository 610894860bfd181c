#pragma once

#include "api/RenderSettings.h"
#include "io/Design.h"
#include "io/png/PngWriter.h"
#include "platform/DrawBuffer.h"
#include "platform/Export.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace draw3d {

// A design that cannot be drawn with the settings given.
class DRAW3D_RENDER_API RenderError : public std::runtime_error {
public:
    enum class Cause {
        Settings,  // the settings ask for what this design cannot give (a scale without units, say)
        TooLarge,  // the picture, or a buffer the entry needs, has more pixels than can be held
        Memory,    // the pixels could not be allocated
        Cancelled, // the settings' cancel flag was set while it was drawn
    };

    RenderError(const std::string& message, Cause cause) : std::runtime_error(message), cause_(cause) {}

    Cause cause() const { return cause_; }

private:
    Cause cause_;
};

// The view of the design and the picture's size in pixels.
struct Frame {
    View view;
    int width;
    int height;
};

struct Picture {
    DrawBuffer pixels;
    std::optional<PixelsPerMetre> density;
};

// Limits on a picture, so that its pixels and their indices can be held.
constexpr int kMaxPictureSide = 65535;
constexpr long long kMaxPicturePixels = 1LL << 28;

// Where the settings put the design and how large they make the picture.
// Throws RenderError. The stitches must not be empty.
DRAW3D_RENDER_API Frame frameFor(Design& design, const RenderSettings& settings);

// How many of the frame's pixels cover a metre of the design, written with
// the picture; nothing when the design's units are not known or the numbers
// do not fit a PNG's.
DRAW3D_RENDER_API std::optional<PixelsPerMetre> densityOf(const Frame& frame, const Design& design);

// How many times larger each side of the drawing is than the picture before
// it is averaged down to it (1: drawn as it is).
DRAW3D_RENDER_API int supersampleFor(const RenderSettings& settings, const Frame& frame);

// The bytes of the buffer the device-context entry opens over every stitch
// point of the design, at the scale of the drawing `drawn`; it may be far
// larger than the drawing when the view shows a little of the design.
DRAW3D_RENDER_API std::uint64_t deviceContextBufferBytes(const Design& design, const Frame& drawn);

// Draws the design in the settings' threads (or its own) through the chosen
// entry. Throws RenderError. The stitches must not be empty. With the
// settings' defaults it is the picture `draw3d render` gives with no options.
DRAW3D_RENDER_API Picture renderDesign(Design& design, const RenderSettings& settings = RenderSettings());

// Where each colour block of the records ends: the index of each colour
// change record, then the number of records. Block k (from 1) ends before
// record ends[k - 1].
DRAW3D_RENDER_API std::vector<int> colourBlockEnds(const std::vector<VStitch>& stitches);

// How many of the design's stitch records the settings' range draws: all of
// them without one. Throws RenderError for a range past the design's end.
DRAW3D_RENDER_API int stitchesDrawn(const Design& design, const RenderSettings& settings);

// The pictures of the design as sewn up to one point after another, in the
// frame and with the settings of the whole design's picture (their own
// range is not read). Each picture is drawn on from the one before, the
// renderer and the interpreter kept; each is the very picture renderDesign
// gives for the design drawn up to that stitch. The design must live as
// long as this; with random lightness variation the runtime's rand is held
// as long as it too.
class DRAW3D_RENDER_API SewingFrames {
public:
    // Throws RenderError as renderDesign does; the device-context entry
    // cannot be drawn a part at a time. With `placesMemory`, the drawing
    // keeps as many places to go back to as copies of its pixels fit in
    // those bytes (at most 8, evenly over the stitches, the start among
    // them); then a picture may be asked for at any stitch, one before the
    // last drawn from the place before it. The settings' cancel flag, when
    // set while a picture is drawn, stops it between stretches of stitches.
    SewingFrames(Design& design, const RenderSettings& settings, std::size_t placesMemory = 0);
    ~SewingFrames();

    SewingFrames(const SewingFrames&) = delete;
    SewingFrames& operator=(const SewingFrames&) = delete;

    const Frame& frame() const;
    int stitchCount() const;
    // Whether it keeps places to go back to.
    bool goesBack() const;
    // How many stitch records the drawing has drawn (the last picture's, or
    // a place on the way to it).
    int drawn() const;
    // The picture of the first `end` records (at most all of them; without
    // places, at least those drawn already). Throws RenderError when memory
    // runs out, or when cancelled: the next picture goes on from where that
    // one stopped.
    Picture pictureUntil(int end);

private:
    struct Drawing;
    RenderSettings settings_;
    std::unique_ptr<Drawing> drawing_;
};

}  // namespace draw3d

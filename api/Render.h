#pragma once

#include "api/RenderSettings.h"
#include "io/Design.h"
#include "io/png/PngWriter.h"
#include "platform/DrawBuffer.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

// A design that cannot be drawn with the settings given.
class RenderError : public std::runtime_error {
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
Frame frameFor(Design& design, const RenderSettings& settings);

// How many of the frame's pixels cover a metre of the design, written with
// the picture; nothing when the design's units are not known or the numbers
// do not fit a PNG's.
std::optional<PixelsPerMetre> densityOf(const Frame& frame, const Design& design);

// How many times larger each side of the drawing is than the picture before
// it is averaged down to it (1: drawn as it is).
int supersampleFor(const RenderSettings& settings, const Frame& frame);

// The bytes of the buffer the device-context entry opens over every stitch
// point of the design, at the scale of the drawing `drawn`; it may be far
// larger than the drawing when the view shows a little of the design.
std::uint64_t deviceContextBufferBytes(const Design& design, const Frame& drawn);

// Draws the design in the settings' threads (or its own) through the chosen
// entry. Throws RenderError. The stitches must not be empty.
Picture renderDesign(Design& design, const RenderSettings& settings);

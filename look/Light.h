#pragma once

#include "platform/DrawBuffer.h"
#include "platform/Export.h"
#include "platform/PixelFormat.h"

namespace draw3d {

// Light from one side on the thread of a drawing, from the samples the
// renderer stored beside its pixels (Draw3DModes::threadSamples): each
// thread a fibre lit from the light's side and dark on the other, with a
// sheen across it that is brightest where the stitch runs across the
// light's direction and fades as it turns toward it. The light neither
// lightens nor darkens a thread seen whole: across every stitch it takes
// from one side what it gives the other (the contact shadow below aside).

// The default: from the upper left.
constexpr double kDefaultLightAngle = 135.0;

struct Light {
    // Where the light comes from, degrees counterclockwise from the right
    // of the picture (90: from the top).
    double angle = kDefaultLightAngle;
};

// The soft shadow where a stitch meets its neighbours: where the place
// across the thread jumps between neighbouring pixels, one stitch ends at
// another that lies beside it or over it, and the light reaching the one
// below falls off toward the edge of the one above; the thread is
// `threadPixels` wide.
struct Contact {
    double threadPixels = 0.0;
};

// Lights the drawing's thread pixels where their samples (one a pixel, in
// the drawing's order) give a direction; other pixels are left alone. Only
// the samples of pixels with some alpha are read. With `tones` (a byte for
// each byte, such as threadTones()), every thread pixel is put through them
// afterwards in the same pass. With `contact`, the contact shadow darkens
// the light where stitches meet. Deterministic.
DRAW3D_LOOK_API void lightThread(DrawBuffer& drawing, const ThreadSample* samples, const Light& light,
                                 const unsigned char* tones = nullptr, const Contact* contact = nullptr);

}  // namespace draw3d

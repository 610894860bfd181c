#pragma once

#include "io/png/PngWriter.h"
#include "platform/DrawBuffer.h"

#include <memory>
#include <optional>
#include <vector>

namespace draw3d {

// An animated PNG built a frame at a time from the PNG writer's own
// pictures: the first frame is the file's still image, each later one only
// the rectangle of the pixels that changed since the frame before (replacing
// what was there), shown for its delay. Viewers without animation show the
// first frame.
class AnimatedPngWriter {
public:
    // Every frame is width x height; with `alpha` they are RGBA, else RGB
    // (all their pixels must then be opaque). Throws std::runtime_error.
    AnimatedPngWriter(int width, int height, bool alpha, std::optional<PixelsPerMetre> density,
                      const PngOptions& options);
    ~AnimatedPngWriter();

    AnimatedPngWriter(const AnimatedPngWriter&) = delete;
    AnimatedPngWriter& operator=(const AnimatedPngWriter&) = delete;

    // Adds a frame shown for `seconds` (0 to 3600, held to what the file
    // can say). Throws std::runtime_error for a frame of another size or
    // one that cannot be encoded.
    void addFrame(const DrawBuffer& frame, double seconds);
    // The file's bytes, once every frame is added (at least one).
    std::vector<unsigned char> finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace draw3d

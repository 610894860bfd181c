#pragma once

#include "platform/DrawBuffer.h"

#include <memory>
#include <vector>

namespace draw3d {

// An animated WebP through libwebp's animation encoder, which stores each
// frame as what changed since the one before. Frames are lossy (colour at
// the quality given, alpha kept exactly).
class AnimatedWebpWriter {
public:
    // Every frame is width x height. Throws std::runtime_error.
    AnimatedWebpWriter(int width, int height, float quality);
    ~AnimatedWebpWriter();

    AnimatedWebpWriter(const AnimatedWebpWriter&) = delete;
    AnimatedWebpWriter& operator=(const AnimatedWebpWriter&) = delete;

    // Adds a frame shown for `seconds` (a millisecond at least). Throws
    // std::runtime_error for a frame of another size or one that cannot be
    // encoded.
    void addFrame(const DrawBuffer& frame, double seconds);
    // The file's bytes, once every frame is added (at least one).
    std::vector<unsigned char> finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace draw3d

/*
 * Encodes a sequence of equally sized frames into one looping WebP animation held in memory. The
 * constructor sets up libwebp's encoder, each addFrame passes it a picture with its start time,
 * and finish closes the last frame and returns the bytes. The running time in State links these
 * calls, so frames must be added in the order they are shown.
 */
#include "io/webp/AnimatedWebp.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace draw3d {

struct AnimatedWebpWriter::State {
    int width = 0;
    int height = 0;
    WebPAnimEncoder* encoder = nullptr;
    WebPConfig config{};
    long long milliseconds = 0;  // where the next frame starts
    int frames = 0;
};

AnimatedWebpWriter::AnimatedWebpWriter(int width, int height, float quality) : state_(new State)
{
    State& s = *state_;
    s.width = width;
    s.height = height;
    WebPAnimEncoderOptions options;
    if (width < 1 || height < 1 || !WebPAnimEncoderOptionsInit(&options) ||
        !WebPConfigPreset(&s.config, WEBP_PRESET_DRAWING, quality)) {
        throw std::runtime_error("the WebP encoder cannot start");
    }
    // The fastest methods: an animation has many frames to encode.
    s.config.method = 1;
    // In libwebp a loop count of 0 repeats the animation without end.
    options.anim_params.loop_count = 0;
    options.allow_mixed = 0;
    s.encoder = WebPAnimEncoderNew(width, height, &options);
    if (s.encoder == nullptr) {
        throw std::runtime_error("the WebP encoder ran out of memory");
    }
}

AnimatedWebpWriter::~AnimatedWebpWriter()
{
    WebPAnimEncoderDelete(state_->encoder);
}

void AnimatedWebpWriter::addFrame(const DrawBuffer& frame, double seconds)
{
    State& s = *state_;
    if (frame.getWidth() != s.width || frame.getHeight() != s.height) {
        throw std::runtime_error("the frames of an animation must all have one size");
    }
    WebPPicture picture;
    if (!WebPPictureInit(&picture)) {
        throw std::runtime_error("the WebP encoder cannot start");
    }
    picture.use_argb = 1;
    picture.width = s.width;
    picture.height = s.height;
    // The buffer's pixels are blue, green, red, alpha in memory.
    const bool imported = WebPPictureImportBGRA(&picture, reinterpret_cast<const uint8_t*>(frame.getPixels()),
                                                s.width * 4) != 0;
    const bool added = imported && WebPAnimEncoderAdd(s.encoder, &picture, static_cast<int>(s.milliseconds), &s.config);
    // Freed before the result is checked, so that a failed frame does not leak its pixels.
    WebPPictureFree(&picture);
    if (!added) {
        const char* why = WebPAnimEncoderGetError(s.encoder);
        throw std::runtime_error(std::string("the WebP encoder failed: ") + (why != nullptr ? why : "no memory"));
    }
    // The encoder takes start times, not durations, so the duration moves the start of the next
    // frame. 0.04 seconds adds 40; 0.0002 rounds to 0 and is raised to 1, which keeps two frames
    // from sharing a time.
    s.milliseconds += std::max<long long>(1, std::llround(std::clamp(seconds, 0.0, 86400.0) * 1000.0));
    ++s.frames;
}

std::vector<unsigned char> AnimatedWebpWriter::finish()
{
    State& s = *state_;
    if (s.frames == 0) {
        throw std::runtime_error("an animation needs a frame at least");
    }
    WebPData data;
    WebPDataInit(&data);
    // A null frame marks the end and gives the last frame its duration: two frames of 40 ms start
    // at 0 and 40 and end at 80.
    if (!WebPAnimEncoderAdd(s.encoder, nullptr, static_cast<int>(s.milliseconds), nullptr) ||
        !WebPAnimEncoderAssemble(s.encoder, &data)) {
        const char* why = WebPAnimEncoderGetError(s.encoder);
        throw std::runtime_error(std::string("the WebP encoder failed: ") + (why != nullptr ? why : "no memory"));
    }
    // Copied first, because WebPDataClear releases the memory that `data` points to.
    std::vector<unsigned char> bytes(data.bytes, data.bytes + data.size);
    WebPDataClear(&data);
    return bytes;
}

}  // namespace draw3d

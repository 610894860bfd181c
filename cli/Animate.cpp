/*
 * Turns a design into an animation held in memory as the bytes of one file. animationFormat comes
 * first: it settles the format and refuses one this build cannot write before any drawing is done.
 * animationFile then plans the frames, draws them in order, marks the needle where asked and
 * passes each picture to a FrameEncoder, whose bytes it returns at the end. The encoder is made
 * only after the first picture is drawn, because the size of the file's frames is taken from that
 * picture.
 */
#include "cli/Animate.h"

#include "api/Animation.h"
#include "api/Render.h"
#include "cli/CommandPaths.h"
#if defined(DRAW3D_ANIMATED_PNG)
#include "io/png/AnimatedPng.h"
#endif
#if defined(DRAW3D_ANIMATED_WEBP)
#include "io/webp/AnimatedWebp.h"
#endif

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <unistd.h>

using namespace draw3d;

namespace {

// The colour of a lossy WebP frame: high, as thread has fine detail.
constexpr float kWebpQuality = 90.0f;

// A frame's pixels into the file, whatever its format.
class FrameEncoder {
public:
    virtual ~FrameEncoder() = default;
    // Frames go in the order they are shown, each with its own seconds, and finish() comes once
    // after the last.
    virtual void add(const DrawBuffer& frame, double seconds) = 0;
    virtual std::vector<unsigned char> finish() = 0;
};

#if defined(DRAW3D_ANIMATED_PNG)
class ApngEncoder final : public FrameEncoder {
public:
    // The writer takes its size, its density and whether some pixel is not opaque once, from the
    // first frame, before any frame is added.
    ApngEncoder(const Picture& first, PngCompression compression)
        : writer_(first.pixels.getWidth(), first.pixels.getHeight(), !allOpaque(first.pixels), first.density,
                  PngOptions{compression, 1, false})
    {
    }
    void add(const DrawBuffer& frame, double seconds) override { writer_.addFrame(frame, seconds); }
    std::vector<unsigned char> finish() override { return writer_.finish(); }

private:
    static bool allOpaque(const DrawBuffer& picture)
    {
        // Stops at the first pixel that is not fully opaque; a picture without pixels counts as
        // opaque.
        for (std::size_t i = 0; i < picture.pixelCount(); ++i) {
            if (picture.getPixels()[i].alpha != 255) {
                return false;
            }
        }
        return true;
    }

    AnimatedPngWriter writer_;
};
#endif

#if defined(DRAW3D_ANIMATED_WEBP)
class WebpEncoder final : public FrameEncoder {
public:
    explicit WebpEncoder(const Picture& first)
        : writer_(first.pixels.getWidth(), first.pixels.getHeight(), kWebpQuality)
    {
    }
    void add(const DrawBuffer& frame, double seconds) override { writer_.addFrame(frame, seconds); }
    std::vector<unsigned char> finish() override { return writer_.finish(); }

private:
    AnimatedWebpWriter writer_;
};
#endif

// MP4, or a format whose encoder is not built in, leaves the switch for the throw. animationFormat
// refuses the same formats with a UsageError, so a caller that asked it first does not get there.
std::unique_ptr<FrameEncoder> encoderFor(AnimationFormat format, const Picture& first, PngCompression compression)
{
    switch (format) {
    case AnimationFormat::Apng:
#if defined(DRAW3D_ANIMATED_PNG)
        return std::make_unique<ApngEncoder>(first, compression);
#else
        break;
#endif
    case AnimationFormat::WebP:
#if defined(DRAW3D_ANIMATED_WEBP)
        return std::make_unique<WebpEncoder>(first);
#else
        break;
#endif
    case AnimationFormat::Mp4:
        break;
    }
    (void)first;
    (void)compression;
    throw std::logic_error("no encoder for the animation's format");
}

// "[#####     ]  45%  frame 135 of 300" on one line of a terminal.
class ProgressBar {
public:
    // Asked once, so that a log or pipe on standard error gets none of the bar's control
    // characters.
    explicit ProgressBar(std::size_t total) : total_(total), shown_(::isatty(STDERR_FILENO) == 1) {}
    ~ProgressBar()
    {
        // Runs when drawing throws too, so that the error's message starts on an emptied line.
        if (shown_) {
            std::fputs("\r\033[K", stderr);
            std::fflush(stderr);
        }
    }

    void show(std::size_t done)
    {
        if (!shown_) {
            return;
        }
        constexpr std::size_t kWidth = 30;
        // Rounds down: 135 of 300 gives 135 * 30 / 300 = 13 marks, beside 45%. A total of 0 shows
        // a full bar instead of dividing by zero. done must not pass total_, or kWidth - filled
        // would wrap round to a huge length.
        const std::size_t filled = total_ == 0 ? kWidth : done * kWidth / total_;
        std::string bar(filled, '#');
        bar += std::string(kWidth - filled, ' ');
        std::fprintf(stderr, "\rdraw3d: [%s] %3zu%%  frame %zu of %zu", bar.c_str(),
                     total_ == 0 ? 100 : done * 100 / total_, done, total_);
        std::fflush(stderr);
    }

private:
    std::size_t total_;
    bool shown_;
};

}  // namespace

AnimationFormat animationFormat(const std::string& output, const AnimationOptions& animation)
{
    AnimationFormat format = AnimationFormat::WebP;
    if (animation.format) {
        format = *animation.format;
    } else {
        const std::string extension = lowerCaseExtension(output);
        if (extension == "webp") {
            format = AnimationFormat::WebP;
        } else if (extension == "png" || extension == "apng") {
            format = AnimationFormat::Apng;
        } else if (extension == "mp4") {
            format = AnimationFormat::Mp4;
        } else {
            throw UsageError("-o " + shownPath(output) +
                             ": name the animation .webp, .png or .apng, or give --output-format");
        }
    }
    // A format given by option is checked here as well as one taken from the extension.
    switch (format) {
    case AnimationFormat::WebP:
#if !defined(DRAW3D_ANIMATED_WEBP)
        throw UsageError("animate: this draw3d was built without WebP animation (libwebpmux)");
#endif
        break;
    case AnimationFormat::Apng:
#if !defined(DRAW3D_ANIMATED_PNG)
        throw UsageError("animate: this draw3d was built without animated PNG");
#endif
        break;
    case AnimationFormat::Mp4:
        throw UsageError("animate: this draw3d was built without MP4 video (FFmpeg's libraries)");
    }
    return format;
}

std::vector<unsigned char> animationFile(Design& design, const RenderSettings& settings, const Options& options,
                                         AnimationFormat format)
{
    const AnimationOptions& animation = options.animation;
    SewingPace pace;
    pace.frames = animation.frames;
    // A duration is split evenly over the frames and overrides fps: 12 s over 300 frames gives
    // 0.04 s each, the same as the default 1 / 25.
    pace.frameSeconds = animation.duration ? *animation.duration / animation.frames : 1.0 / animation.fps.value_or(25.0);
    pace.pauseAtColour = animation.pauseAtColour;
    pace.hold = animation.hold;
    const std::vector<SewingFrame> frames = sewingFrames(design, pace);

    SewingFrames sewing(design, settings);
    ProgressBar progress(frames.size());
    std::unique_ptr<FrameEncoder> encoder;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Counts the frames finished so far, so the bar starts at 0 and is full only after the
        // loop.
        progress.show(i);
        Picture picture = sewing.pictureUntil(frames[i].end);
        double x = 0.0;
        double y = 0.0;
        // The whole design is shown as it is: the last frame is its picture.
        if (animation.needle && frames[i].end < sewing.stitchCount() && needlePoint(design, frames[i].end, x, y)) {
            markNeedle(picture.pixels, sewing.frame(), x, y);
        }
        if (!encoder) {
            encoder = encoderFor(format, picture, options.compression);
        }
        encoder->add(picture.pixels, frames[i].seconds);
    }
    progress.show(frames.size());
    return encoder->finish();
}

#pragma once

#include "api/Render.h"
#include "api/RenderSettings.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace draw3d {

// Thumbnails, as file managers, image viewers and file choosers ask for
// them: the design fitted inside a box, on a transparent ground, in the
// realistic look. They are drawn for files nobody has looked at yet, often
// inside someone else's process, so memory is bounded before anything is read.

// What a thumbnail may take by default: enough for any design a machine sews
// (millions of stitches) but not for a file that only claims to be one.
constexpr std::uint64_t kThumbnailMemoryLimit = std::uint64_t(256) << 20;
// Seconds the thumbnail command may take by default; the largest sample
// designs take well under a second.
constexpr double kThumbnailTimeLimit = 10.0;
// The command's default box side, the size of a large freedesktop thumbnail.
constexpr int kThumbnailSide = 256;

// A file that gives no thumbnail; the message is one line naming it.
class ThumbnailError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A thumbnail the host program asked to stop while it was drawn.
class ThumbnailStopped : public ThumbnailError {
public:
    using ThumbnailError::ThumbnailError;
};

// The settings of a thumbnail inside the box.
RenderSettings thumbnailSettings(Box box);

// A design file read for its thumbnails.
class DesignThumbnail {
public:
    // Reads the design from the file's bytes, in the format its content
    // names, else the extension of `path`; with no path (a loader handed the
    // bytes alone), else the first format that reads them whole. Messages
    // name the file `name`.
    // The records the file could hold must fit in `memoryLimit`, and so must
    // drawing each thumbnail later; a drawing that takes more than
    // `timeLimit` seconds (0: no limit) is stopped. Throws ThumbnailError.
    DesignThumbnail(const std::vector<unsigned char>& bytes, const std::string& path, const std::string& name,
                    std::uint64_t memoryLimit, double timeLimit = kThumbnailTimeLimit);

    // The size of the design's picture when nothing asks for one (1024 on
    // its longer side), which callers scale down from.
    Box naturalSize();

    std::size_t stitchCount() const { return design_.stitches.size(); }

    // The host program's own way to ask for a stop (a thread's interruption,
    // a cancellable), asked from another thread every few milliseconds while
    // a thumbnail is drawn; when it answers yes, the drawing throws
    // ThumbnailStopped.
    void stopWhen(std::function<bool()> asked) { stopAsked_ = std::move(asked); }

    // The picture fitted inside the box, drawn on `drawingThreads` threads.
    // Throws ThumbnailError.
    Picture draw(Box box, int drawingThreads = 1);

    // The picture at the size a caller worked out from naturalSize: as draw
    // makes it for the square of the size's longer side when that has the
    // size (the command's pixels), else fitted inside the size, or at exactly
    // that size when the fitted one falls short by a pixel (the view widened
    // by the difference). Throws ThumbnailError.
    Picture drawAtSize(Box size, int drawingThreads = 1);

private:
    Frame frameOf(const RenderSettings& settings);
    Picture drawWith(const RenderSettings& settings);

    Design design_;
    std::string name_;
    std::uint64_t memoryLimit_;
    double timeLimit_;
    std::function<bool()> stopAsked_;
};

}  // namespace draw3d

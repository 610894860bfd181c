#include "api/Thumbnail.h"

#include "api/CancelTimer.h"
#include "api/DesignLoading.h"
#include "api/MemoryBudget.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace draw3d {

namespace {

// The shortest and the longest of the longer side of the picture nobody
// asked a size of.
constexpr int kNaturalSide = 1024;
constexpr int kMostNaturalSide = 2048;

}  // namespace

// No margin and no shadow: the design fills the box on its longer side, and
// file managers put their own room around it.
RenderSettings thumbnailSettings(Box box)
{
    RenderSettings settings;
    settings.fit = box;
    settings.margin = 0;
    settings.background.reset();
    useRealisticLook(settings, LookChoices{false, true, true});
    return settings;
}

namespace {

// The format that reads the whole file, for bytes whose name is not known
// and whose content does not say: the first in the readers' order that reads
// it without a warning, else the first that reads it at all. Null when none does.
const DesignFormat* formatThatReads(const std::vector<unsigned char>& bytes, std::uint64_t memoryLimit)
{
    const DesignFormat* partly = nullptr;
    for (const DesignFormat& format : designFormats()) {
        if (designMemoryBound(format, bytes.size()) > memoryLimit) {
            continue;
        }
        try {
            const Design design = format.read(bytes);
            if (design.stitches.empty()) {
                continue;
            }
            if (design.warnings.empty()) {
                return &format;
            }
            partly = partly != nullptr ? partly : &format;
        } catch (const DesignError&) {
        }
    }
    return partly;
}

}  // namespace

DesignThumbnail::DesignThumbnail(const std::vector<unsigned char>& bytes, const std::string& path,
                                 const std::string& name, std::uint64_t memoryLimit, double timeLimit)
    : name_(name), memoryLimit_(memoryLimit), timeLimit_(timeLimit)
{
    try {
        const DesignFormat* format = findDesignFormat(bytes, path);
        if (format == nullptr && path.empty()) {
            format = formatThatReads(bytes, memoryLimit);
        }
        if (format == nullptr) {
            throw ThumbnailError(name + ": unknown format: neither its content nor its extension says " +
                                 knownFormats());
        }
        const std::uint64_t records = designMemoryBound(*format, bytes.size());
        if (records > memoryLimit) {
            throw ThumbnailError(name + ": not read: as " + format->name + ", its " + std::to_string(bytes.size()) +
                                 " bytes could hold stitch records that need up to " + memoryText(records) +
                                 ", more than the memory limit of " + memoryText(memoryLimit));
        }
        // The extension of the format found makes the reading choose it again.
        design_ = readDesignBytes(bytes, path.empty() ? "design." + format->extensions.front() : path, name).design;
    } catch (const LoadError& error) {
        throw ThumbnailError(error.what());
    } catch (const std::bad_alloc&) {
        throw ThumbnailError(name + ": not enough memory to read it");
    }
}

// The design's shape as exactly as whole pixels can give it, with the longer
// side between kNaturalSide and kMostNaturalSide: a caller that scales the
// size down to its box (rounding) gets the size draw makes for that box.
Box DesignThumbnail::naturalSize()
{
    View view{};
    try {
        view = frameFor(design_, thumbnailSettings(Box{kNaturalSide, kNaturalSide})).view;
    } catch (const RenderError& error) {
        throw ThumbnailError(name_ + ": " + error.what());
    }
    const double w = view.x1 - view.x0;
    const double h = view.y1 - view.y0;
    const bool wide = w >= h;
    const double ratio = wide ? h / w : w / h;
    int bestLonger = kNaturalSide;
    double bestError = 2.0;
    for (int longer = kNaturalSide; longer <= kMostNaturalSide; ++longer) {
        const double shorter = std::max(1.0, std::floor(ratio * longer + 0.5));
        const double error = std::fabs(shorter / longer - ratio);
        if (error < bestError) {
            bestError = error;
            bestLonger = longer;
        }
    }
    const int shorter = static_cast<int>(std::max(1.0, std::floor(ratio * bestLonger + 0.5)));
    return wide ? Box{bestLonger, shorter} : Box{shorter, bestLonger};
}

Picture DesignThumbnail::draw(Box box, int drawingThreads)
{
    RenderSettings settings = thumbnailSettings(box);
    settings.drawingThreads = drawingThreads;
    return drawWith(settings);
}

Picture DesignThumbnail::drawAtSize(Box size, int drawingThreads)
{
    // The size the caller scaled down to is most often the one draw makes for
    // the square of its longer side, and then so are the pixels.
    const int side = std::max(size.width, size.height);
    RenderSettings settings = thumbnailSettings(Box{side, side});
    settings.drawingThreads = drawingThreads;
    Frame frame = frameOf(settings);
    if (frame.width != size.width || frame.height != size.height) {
        settings.fit = size;
        frame = frameOf(settings);
        const int shortWidth = size.width - frame.width;
        const int shortHeight = size.height - frame.height;
        if ((shortWidth != 0 || shortHeight != 0) && shortWidth <= 1 && shortHeight <= 1) {
            settings.fit.reset();
            settings.width = size.width;
            settings.height = size.height;
        }
    }
    return drawWith(settings);
}

Frame DesignThumbnail::frameOf(const RenderSettings& settings)
{
    try {
        return frameFor(design_, settings);
    } catch (const RenderError& error) {
        throw ThumbnailError(name_ + ": " + error.what());
    }
}

Picture DesignThumbnail::drawWith(const RenderSettings& settings)
{
    const std::string stopped = name_ + ": not drawn: the program stopped it";
    try {
        RenderSettings bounded = settings;
        bounded.memoryLimit = memoryLimit_;
        const std::uint64_t needed = renderMemory(design_, bounded, frameFor(design_, bounded));
        if (needed > memoryLimit_) {
            throw ThumbnailError(name_ + ": not drawn: it needs " + memoryText(needed) +
                                 ", more than the memory limit of " + memoryText(memoryLimit_));
        }
        if (stopAsked_ && stopAsked_()) {
            throw ThumbnailStopped(stopped);
        }
        const CancelTimer deadline(timeLimit_ > 0.0 ? std::optional<double>(timeLimit_) : std::nullopt, stopAsked_);
        bounded.cancel = timeLimit_ > 0.0 || stopAsked_ ? deadline.flag() : nullptr;
        try {
            return renderDesign(design_, bounded);
        } catch (const RenderError& error) {
            if (error.cause() == RenderError::Cause::Cancelled && deadline.stopWasAsked()) {
                throw ThumbnailStopped(stopped);
            }
            throw;
        }
    } catch (const RenderError& error) {
        if (error.cause() == RenderError::Cause::Cancelled) {
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%g", timeLimit_);
            throw ThumbnailError(name_ + ": not drawn within the time limit of " + seconds + " s");
        }
        throw ThumbnailError(name_ + ": " + error.what());
    } catch (const std::bad_alloc&) {
        throw ThumbnailError(name_ + ": not enough memory to draw it");
    }
}

}  // namespace draw3d

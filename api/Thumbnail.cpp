#include "api/Thumbnail.h"

#include "api/DesignLoading.h"
#include "api/MemoryBudget.h"

RenderSettings thumbnailSettings(Box box)
{
    RenderSettings settings;
    settings.fit = box;
    settings.background.reset();
    useRealisticLook(settings, LookChoices{false, false, true});
    return settings;
}

DesignThumbnail::DesignThumbnail(const std::vector<unsigned char>& bytes, const std::string& path,
                                 const std::string& name, std::uint64_t memoryLimit)
    : name_(name), memoryLimit_(memoryLimit)
{
    const DesignFormat* format = findDesignFormat(bytes, path);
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
    try {
        design_ = readDesignBytes(bytes, path, name).design;
    } catch (const LoadError& error) {
        throw ThumbnailError(error.what());
    } catch (const std::bad_alloc&) {
        throw ThumbnailError(name + ": not enough memory to read it");
    }
}

Box DesignThumbnail::naturalSize()
{
    RenderSettings settings = thumbnailSettings(Box{0, 0});
    settings.fit.reset();
    try {
        const Frame frame = frameFor(design_, settings);
        return Box{frame.width, frame.height};
    } catch (const RenderError& error) {
        throw ThumbnailError(name_ + ": " + error.what());
    }
}

Picture DesignThumbnail::draw(Box box, int drawingThreads)
{
    RenderSettings settings = thumbnailSettings(box);
    settings.drawingThreads = drawingThreads;
    try {
        const std::uint64_t needed = renderMemory(design_, settings, frameFor(design_, settings));
        if (needed > memoryLimit_) {
            throw ThumbnailError(name_ + ": not drawn: it needs " + memoryText(needed) +
                                 ", more than the memory limit of " + memoryText(memoryLimit_));
        }
        return renderDesign(design_, settings);
    } catch (const RenderError& error) {
        throw ThumbnailError(name_ + ": " + error.what());
    } catch (const std::bad_alloc&) {
        throw ThumbnailError(name_ + ": not enough memory to draw it");
    }
}

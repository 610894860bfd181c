#pragma once

#include "api/Render.h"
#include "io/Design.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace draw3d {

// The memory that the designs and pictures being worked on at once may take,
// shared by the threads of a batch. Each design takes its share before it is
// read (an upper bound from the file's size) and again, exactly, before it is
// drawn; what it takes is given back when its picture is written. A design
// whose share does not fit beside the others' waits until they give theirs
// back, however many jobs were asked for.
class MemoryBudget {
public:
    explicit MemoryBudget(std::uint64_t limit) : limit_(limit) {}

    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    std::uint64_t limit() const { return limit_; }

    // Sets one design's share to `bytes` (0 gives it all back), waiting for
    // room. False, with the share left at 0, when `bytes` alone exceed the limit.
    bool hold(std::uint64_t& share, std::uint64_t bytes);

    // What the shares came to: the most bytes and designs held at once, and
    // whether a design had to wait for room.
    struct Usage {
        std::uint64_t peak = 0;
        int mostAtOnce = 0;
        bool waited = false;
    };
    Usage usage();

private:
    std::mutex mutex_;
    std::condition_variable released_;
    std::uint64_t limit_;
    std::uint64_t held_ = 0;
    int holders_ = 0;
    Usage usage_;
};

// One design's share of a budget, given back when it goes out of scope.
class BudgetShare {
public:
    explicit BudgetShare(MemoryBudget& budget) : budget_(budget) {}
    ~BudgetShare() { budget_.hold(bytes_, 0); }
    BudgetShare(const BudgetShare&) = delete;
    BudgetShare& operator=(const BudgetShare&) = delete;

    bool hold(std::uint64_t bytes) { return budget_.hold(bytes_, bytes); }
    std::uint64_t bytes() const { return bytes_; }

private:
    MemoryBudget& budget_;
    std::uint64_t bytes_ = 0;
};

// The machine's memory in bytes (0 when it cannot be told).
std::uint64_t physicalMemory();

// The default budget: half of the machine's memory (4 GiB when it cannot be told).
std::uint64_t defaultMemoryLimit();

// The most memory reading and drawing a design of `fileBytes` bytes in this
// format can take: the file, and as many stitch records as the format could
// fit in it, while they are read and while they are drawn.
std::uint64_t designMemoryBound(const DesignFormat& format, std::size_t fileBytes);

// The memory of a picture of this size while it is drawn, `supersample`
// times larger a side: the drawing's pixels, what the entry holds beside them
// and, for a finished picture, the picture and the finish's own.
std::uint64_t pictureMemory(const RenderSettings& settings, int width, int height, int supersample);

// The stack of a thread that draws, as much of it as drawing touches.
constexpr std::uint64_t kDrawingStackBytes = std::uint64_t(256) << 10;

// What each drawing thread beyond the first takes for a drawing of this size
// (its renderers' span rows and its stack); the notes are shared out between
// the threads and counted once, in pictureMemory.
std::uint64_t drawingThreadMemory(int width, int height);

// The memory that drawing this design with these settings into this frame
// takes: its stitch records while they are drawn, the pixels of the picture
// and of what the entry holds beside it (for the device-context entry, its
// buffer over the whole design), and the drawing threads of the settings.
std::uint64_t renderMemory(const Design& design, const RenderSettings& settings, const Frame& frame);

// How many times larger the drawing is than the picture: as the settings
// ask, or with auto supersampling as many times as the thread needs but no
// more than fit within the settings' memory limit (at least once).
int supersampleWithinLimit(const Design& design, const RenderSettings& settings, const Frame& frame);

// "1.5 GiB", "640 MiB", "900 bytes".
std::string memoryText(std::uint64_t bytes);

// A size such as "4G", "512M", "1.5GiB", "200000000": bytes, or K, M, G, T
// (powers of 1024, with or without "B" or "iB"). Nothing when it is not a size.
std::optional<std::uint64_t> parseMemorySize(const std::string& text);

}  // namespace draw3d

#include "api/MemoryBudget.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace draw3d {

namespace {

// A stitch being drawn is a record and the pointer the renderer reads it through.
constexpr std::uint64_t kBytesPerStitch = sizeof(VStitch) + sizeof(VStitch*);

// The shortest stitch record of a format: the text formats' lines ("0 0"
// and its newline; "*JUMP,0,0" and its newline), the 3-byte records of the
// formats with the DST-like header, and at least 2 bytes in every other.
std::size_t shortestRecord(const DesignFormat& format)
{
    const char* name = format.name;
    if (std::strcmp(name, "TXT") == 0) {
        return 4;
    }
    if (std::strcmp(name, "CSV") == 0) {
        return 10;
    }
    for (const char* threeBytes : {"DST", "DSB", "DSZ", "U01"}) {
        if (std::strcmp(name, threeBytes) == 0) {
            return 3;
        }
    }
    return 2;
}

}  // namespace

bool MemoryBudget::hold(std::uint64_t& share, std::uint64_t bytes)
{
    std::unique_lock<std::mutex> lock(mutex_);
    held_ -= share;
    holders_ -= share != 0 ? 1 : 0;
    share = 0;
    released_.notify_all();
    if (bytes == 0) {
        return true;
    }
    if (bytes > limit_) {
        return false;
    }
    // Only designs that hold nothing wait, so the ones they wait for are at
    // work and will give their shares back.
    if (held_ + bytes > limit_) {
        usage_.waited = true;
        released_.wait(lock, [&] { return held_ + bytes <= limit_; });
    }
    held_ += bytes;
    ++holders_;
    share = bytes;
    usage_.peak = std::max(usage_.peak, held_);
    usage_.mostAtOnce = std::max(usage_.mostAtOnce, holders_);
    return true;
}

MemoryBudget::Usage MemoryBudget::usage()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return usage_;
}

std::uint64_t physicalMemory()
{
#if defined(_WIN32)
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    return GlobalMemoryStatusEx(&status) ? static_cast<std::uint64_t>(status.ullTotalPhys) : 0;
#else
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) {
        return 0;
    }
    // Both are widened before multiplying, so the product does not overflow where long has 32
    // bits.
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
#endif
}

std::uint64_t defaultMemoryLimit()
{
    const std::uint64_t memory = physicalMemory();
    return memory == 0 ? std::uint64_t(4) << 30 : memory / 2;
}

std::uint64_t designMemoryBound(const DesignFormat& format, std::size_t fileBytes)
{
    // The division comes first and drops a partial record: 3001 bytes of DST count as 1000
    // stitches.
    return fileBytes + fileBytes / shortestRecord(format) * kBytesPerStitch;
}

std::uint64_t pictureMemory(const RenderSettings& settings, int width, int height, int supersample)
{
    const std::uint64_t finalBytes =
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * sizeof(_DRAWRGBAQUAD);
    const std::uint64_t n = static_cast<std::uint64_t>(std::max(supersample, 1));
    const std::uint64_t pictureBytes = finalBytes * n * n;
    // This is the test by which renderDesign decides to run the finish, so the two must change
    // together.
    const bool finished = n > 1 || settings.fabric || settings.shadow;
    // The renderer's notes of a back-to-front drawing: half the picture, 2 to 64 MiB.
    const std::uint64_t notes = std::clamp<std::uint64_t>(pictureBytes / 2, std::uint64_t(2) << 20,
                                                          std::uint64_t(64) << 20);
    // The device-context entry holds the device's pixels beside its own buffer over the stitches.
    const std::uint64_t pictures = settings.entry == Entry::DeviceContext ? 2 : 1;
    // With finalBytes of 4 MiB and n of 2, the drawing takes 16 MiB, the notes 8 and the finish 8:
    // 32 MiB in all, or 48 through the device context.
    return pictures * pictureBytes + notes + (finished ? 2 * finalBytes : 0);
}

std::uint64_t drawingThreadMemory(int width, int height)
{
    // A band renderer and a part's renderer, each with two span rows of ints
    // twice the longer side, and the pages of its stack that drawing touches.
    const std::uint64_t side = static_cast<std::uint64_t>(std::max({width, height, 0}));
    return 2 * 2 * 2 * side * sizeof(int) + kDrawingStackBytes;
}

namespace {

std::uint64_t memoryAt(const Design& design, const RenderSettings& settings, const Frame& frame, int n)
{
    const std::uint64_t stitches = design.stitches.size() * kBytesPerStitch;
    if (settings.entry != Entry::DeviceContext) {
        const int width = frame.width * std::max(n, 1);
        const int height = frame.height * std::max(n, 1);
        const int extra = std::max(settings.drawingThreads, 1) - 1;
        // Drawn in bands, the bands' claims take a bit a pixel.
        const std::uint64_t bandClaims =
            extra > 0 ? static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) / 8 : 0;
        const std::uint64_t threads = static_cast<std::uint64_t>(extra) * drawingThreadMemory(width, height);
        return stitches + threads + bandClaims + pictureMemory(settings, frame.width, frame.height, n);
    }
    // The entry draws on one thread into a buffer of its own over every
    // stitch point at the drawing's scale, however little of the design the
    // view shows, beside the device's pixels (and those of the finish).
    const std::uint64_t finalBytes =
        static_cast<std::uint64_t>(frame.width) * static_cast<std::uint64_t>(frame.height) * sizeof(_DRAWRGBAQUAD);
    const std::uint64_t scale = static_cast<std::uint64_t>(std::max(n, 1));
    const bool finished = n > 1 || settings.fabric || settings.shadow;
    const std::uint64_t entryBuffer = deviceContextBufferBytes(
        design, Frame{frame.view, frame.width * static_cast<int>(scale), frame.height * static_cast<int>(scale)});
    const std::uint64_t entryNotes =
        std::clamp<std::uint64_t>(entryBuffer / 2, std::uint64_t(2) << 20, std::uint64_t(64) << 20);
    return stitches + finalBytes * scale * scale + entryBuffer + entryNotes + (finished ? 2 * finalBytes : 0);
}

}  // namespace

int supersampleWithinLimit(const Design& design, const RenderSettings& settings, const Frame& frame)
{
    int n = supersampleFor(settings, frame);
    if (settings.supersample != kAutoSupersample) {
        return n;
    }
    // Smoothing is not worth refusing a picture for: with auto, fewer times
    // larger until the drawing fits.
    const std::uint64_t limit = settings.memoryLimit != 0 ? settings.memoryLimit : defaultMemoryLimit();
    while (n > 1 && memoryAt(design, settings, frame, n) > limit) {
        --n;
    }
    return n;
}

std::uint64_t renderMemory(const Design& design, const RenderSettings& settings, const Frame& frame)
{
    return memoryAt(design, settings, frame, supersampleWithinLimit(design, settings, frame));
}

std::string memoryText(std::uint64_t bytes)
{
    const char* units[] = {"KiB", "MiB", "GiB", "TiB"};
    if (bytes < 1024) {
        return std::to_string(bytes) + " bytes";
    }
    double value = static_cast<double>(bytes);
    int unit = -1;
    // The first pass always runs, as bytes is at least 1024, so unit ends between 0 and 3.
    // 1610612736 is divided three times and shown as 1.5 GiB.
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, value < 10.0 ? "%.1f %s" : "%.0f %s", value, units[unit]);
    return text;
}

std::optional<std::uint64_t> parseMemorySize(const std::string& text)
{
    std::size_t digits = 0;
    // A sign, a space or an exponent ends the number here, so strtod is not given those forms,
    // which it would accept.
    while (digits < text.size() && (std::isdigit(static_cast<unsigned char>(text[digits])) || text[digits] == '.')) {
        ++digits;
    }
    if (digits == 0 || digits > 20) {
        return std::nullopt;
    }
    char* end = nullptr;
    const std::string number = text.substr(0, digits);
    const double value = std::strtod(number.c_str(), &end);
    if (end != number.c_str() + number.size()) {
        return std::nullopt;
    }
    std::string unit = text.substr(digits);
    for (char& c : unit) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    double scale = 1.0;
    const char* prefixes = "KMGT";
    if (!unit.empty() && std::strchr(prefixes, unit[0]) != nullptr) {
        // The prefix's place in the list gives the power: G is third, so "1.5G" is 1.5 times 1024
        // cubed, 1610612736.
        scale = std::pow(1024.0, static_cast<double>(std::strchr(prefixes, unit[0]) - prefixes + 1));
        unit.erase(0, 1);
        if (unit == "I" || unit == "IB") {
            unit.clear();
        }
    }
    if (!unit.empty() && unit != "B") {
        return std::nullopt;
    }
    const double bytes = std::floor(value * scale);
    // The upper bound lies below 2 to the 64th, about 1.845e19, so the cast cannot overflow. "0.5"
    // is floored to 0 and refused.
    if (!(bytes >= 1.0 && bytes < 1.8e19)) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(bytes);
}

}  // namespace draw3d

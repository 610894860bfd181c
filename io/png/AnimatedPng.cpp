/*
 * Builds an animated PNG by taking apart complete PNGs from encodePng and re-wrapping their
 * chunks. Each added frame is compared with a kept copy of the one before, cut down to the changed
 * rectangle, encoded, split into chunks and appended to a growing body as a frame control and its
 * image data. Only the first frame's header chunks are kept, and they serve the whole file. The
 * final step joins signature, header, animation control, body and end chunk, because the frame
 * count is known only then.
 */
#include "io/png/AnimatedPng.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

namespace draw3d {

namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Most significant byte first, as PNG stores its integers: 258 becomes 00 00 01 02.
void putUint32(std::vector<unsigned char>& out, std::uint32_t value)
{
    out.push_back(static_cast<unsigned char>(value >> 24));
    out.push_back(static_cast<unsigned char>(value >> 16));
    out.push_back(static_cast<unsigned char>(value >> 8));
    out.push_back(static_cast<unsigned char>(value));
}

void putUint16(std::vector<unsigned char>& out, unsigned value)
{
    out.push_back(static_cast<unsigned char>(value >> 8));
    out.push_back(static_cast<unsigned char>(value));
}

// The inverse of putUint32. The bytes are widened before shifting, since a first byte of 0x80 or
// more would not fit a signed int once shifted by 24.
std::uint32_t readUint32(const unsigned char* at)
{
    return static_cast<std::uint32_t>(at[0]) << 24 | static_cast<std::uint32_t>(at[1]) << 16 |
           static_cast<std::uint32_t>(at[2]) << 8 | at[3];
}

// Appends length, type, data and CRC. The type must have four characters; data may be null when
// the length is 0.
void putChunk(std::vector<unsigned char>& out, const char* type, const unsigned char* data, std::size_t length)
{
    putUint32(out, static_cast<std::uint32_t>(length));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + length);
    // The CRC covers the type and the data but not the length, so it runs over what was appended
    // from `start` on.
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, out.data() + start, static_cast<uInt>(out.size() - start));
    putUint32(out, static_cast<std::uint32_t>(crc));
}

struct Chunk {
    std::string type;
    std::vector<unsigned char> data;
};

// The chunks of a PNG the writer made.
std::vector<Chunk> chunksOf(const std::vector<unsigned char>& png)
{
    if (png.size() < sizeof kSignature || std::memcmp(png.data(), kSignature, sizeof kSignature) != 0) {
        throw std::runtime_error("the PNG encoder gave no PNG");
    }
    std::vector<Chunk> chunks;
    std::size_t at = sizeof kSignature;
    // A chunk takes 12 bytes besides its data: four each for length, type and CRC. The CRC is
    // stepped over unchecked, as putChunk computes a new one.
    while (at + 12 <= png.size()) {
        const std::uint32_t length = readUint32(png.data() + at);
        // The loop condition keeps this subtraction from wrapping below zero; adding to `length`
        // instead could overflow where std::size_t has 32 bits.
        if (length > png.size() - at - 12) {
            throw std::runtime_error("the PNG encoder gave a damaged PNG");
        }
        const unsigned char* type = png.data() + at + 4;
        chunks.push_back(Chunk{std::string(type, type + 4),
                               std::vector<unsigned char>(type + 4, type + 4 + length)});
        at += 12 + length;
    }
    return chunks;
}

// A delay as the frame control's fraction: milliseconds while they fit, then
// coarser steps.
void putDelay(std::vector<unsigned char>& out, double seconds)
{
    const double clamped = std::clamp(seconds, 0.0, 65535.0);
    const unsigned steps[] = {1000, 100, 10, 1};
    // The first step whose count fits 16 bits wins: 0.04 s is 40/1000, 100 s is 10000/100 (100000
    // thousandths would not fit) and 3600 s is 36000/10. The clamp above makes whole seconds fit
    // in any case.
    for (const unsigned perSecond : steps) {
        const double count = std::floor(clamped * perSecond + 0.5);
        if (count <= 65535.0 || perSecond == 1) {
            putUint16(out, static_cast<unsigned>(std::min(count, 65535.0)));
            putUint16(out, perSecond);
            return;
        }
    }
}

struct Rectangle {
    int x;
    int y;
    int width;
    int height;
};

// The pixels that differ between two frames of one size; a single pixel
// when none do, as every frame needs one.
Rectangle changedPixels(const DrawBuffer& before, const DrawBuffer& now)
{
    const int width = now.getWidth();
    const int height = now.getHeight();
    int left = width;
    int right = -1;
    int top = height;
    int bottom = -1;
    for (int y = 0; y < height; ++y) {
        const _DRAWRGBAQUAD* a = before.getPixels() + static_cast<std::size_t>(y) * width;
        const _DRAWRGBAQUAD* b = now.getPixels() + static_cast<std::size_t>(y) * width;
        if (std::memcmp(a, b, static_cast<std::size_t>(width) * sizeof *a) == 0) {
            continue;
        }
        top = std::min(top, y);
        bottom = y;
        int first = 0;
        // Neither this scan nor the one from the right needs a bounds check: the rows are known to
        // differ, so both stop at a differing pixel.
        while (std::memcmp(a + first, b + first, sizeof *a) == 0) {
            ++first;
        }
        int last = width - 1;
        while (std::memcmp(a + last, b + last, sizeof *a) == 0) {
            --last;
        }
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (bottom < 0) {
        return {0, 0, 1, 1};
    }
    return {left, top, right - left + 1, bottom - top + 1};
}

// Copies the rectangle row by row into a buffer of its own; it must lie wholly inside the picture.
DrawBuffer cut(const DrawBuffer& picture, const Rectangle& r)
{
    DrawBuffer part(r.width, r.height);
    for (int y = 0; y < r.height; ++y) {
        const _DRAWRGBAQUAD* from = picture.getPixels() + static_cast<std::size_t>(r.y + y) * picture.getWidth() + r.x;
        std::copy(from, from + r.width, part.getPixels() + static_cast<std::size_t>(y) * r.width);
    }
    return part;
}

}  // namespace

struct AnimatedPngWriter::State {
    int width;
    int height;
    bool alpha;
    std::optional<PixelsPerMetre> density;
    PngOptions options;
    std::vector<Chunk> header;        // the first frame's chunks before its image data
    unsigned char colourType = 0;
    std::vector<unsigned char> body;  // the frame controls and image data so far
    // One numbering shared by frame controls and fdAT chunks, without gaps, in file order.
    std::uint32_t sequence = 0;
    std::uint32_t frames = 0;
    // The frame added last, which the next is compared with; empty until there is one.
    std::optional<DrawBuffer> last;
};

AnimatedPngWriter::AnimatedPngWriter(int width, int height, bool alpha, std::optional<PixelsPerMetre> density,
                                     const PngOptions& options)
{
    if (width < 1 || height < 1) {
        throw std::runtime_error("cannot write an empty picture");
    }
    PngOptions each = options;
    // The `alpha` argument overrides whatever the options say.
    each.alpha = alpha;
    // The values follow the order in which State declares its members, so a change there must be
    // matched here.
    state_.reset(new State{width, height, alpha, density, each, {}, 0, {}, 0, 0, std::nullopt});
}

// Defined here because destroying the unique_ptr needs the complete State.
AnimatedPngWriter::~AnimatedPngWriter() = default;

void AnimatedPngWriter::addFrame(const DrawBuffer& frame, double seconds)
{
    State& s = *state_;
    if (frame.getWidth() != s.width || frame.getHeight() != s.height) {
        throw std::runtime_error("the frames of an animation must all have one size");
    }
    const bool first = s.frames == 0;
    // The first frame has nothing to be compared with and must cover the full picture, being the
    // still image too.
    const Rectangle r = first ? Rectangle{0, 0, s.width, s.height} : changedPixels(*s.last, frame);
    const std::vector<Chunk> chunks =
        chunksOf(first ? encodePng(frame, s.density, s.options) : encodePng(cut(frame, r), std::nullopt, s.options));
    if (chunks.empty() || chunks.front().type != "IHDR" || chunks.front().data.size() != 13) {
        throw std::runtime_error("the PNG encoder gave a damaged PNG");
    }
    // Byte 9 of IHDR follows width (4), height (4) and bit depth (1). The file has a single IHDR,
    // so every frame must share its colour type.
    const unsigned char colourType = chunks.front().data[9];
    if (first) {
        s.colourType = colourType;
    } else if (colourType != s.colourType) {
        throw std::runtime_error("a frame of the animation is not opaque where the first was");
    }

    std::vector<unsigned char> control;
    // With one IDAT per picture, the first frame's control is 0, the second's control is 1 and its
    // fdAT 2, and the third's control is 3.
    putUint32(control, s.sequence++);
    putUint32(control, static_cast<std::uint32_t>(r.width));
    putUint32(control, static_cast<std::uint32_t>(r.height));
    putUint32(control, static_cast<std::uint32_t>(r.x));
    putUint32(control, static_cast<std::uint32_t>(r.y));
    putDelay(control, seconds);
    control.push_back(0);  // dispose: none, the next frame draws over this one
    control.push_back(0);  // blend: source, the rectangle replaces what was there
    putChunk(s.body, "fcTL", control.data(), control.size());
    for (const Chunk& chunk : chunks) {
        if (chunk.type == "IDAT") {
            if (first) {
                putChunk(s.body, "IDAT", chunk.data.data(), chunk.data.size());
            } else {
                // An fdAT is an IDAT's data with a sequence number in front; the first frame's
                // IDAT carries none, so plain viewers can read it.
                std::vector<unsigned char> data;
                putUint32(data, s.sequence++);
                data.insert(data.end(), chunk.data.begin(), chunk.data.end());
                putChunk(s.body, "fdAT", data.data(), data.size());
            }
        } else if (first && chunk.type != "IEND") {
            s.header.push_back(chunk);
        }
    }
    if (!s.last) {
        s.last.emplace(s.width, s.height);
    }
    // The whole frame is kept, not just the rectangle, so that the next comparison is against the
    // full picture as shown.
    std::copy(frame.getPixels(), frame.getPixels() + frame.pixelCount(), s.last->getPixels());
    ++s.frames;
}

std::vector<unsigned char> AnimatedPngWriter::finish()
{
    State& s = *state_;
    if (s.frames == 0) {
        throw std::runtime_error("an animation needs a frame at least");
    }
    std::vector<unsigned char> out(kSignature, kSignature + sizeof kSignature);
    out.reserve(out.size() + s.body.size() + 128);
    for (std::size_t i = 0; i < s.header.size(); ++i) {
        putChunk(out, s.header[i].type.c_str(), s.header[i].data.data(), s.header[i].data.size());
        // The first header chunk is IHDR, as addFrame checked. The animation control goes right
        // after it, since it must precede the first IDAT.
        if (i == 0) {
            std::vector<unsigned char> control;
            putUint32(control, s.frames);
            putUint32(control, 0);  // played again and again
            putChunk(out, "acTL", control.data(), control.size());
        }
    }
    out.insert(out.end(), s.body.begin(), s.body.end());
    putChunk(out, "IEND", nullptr, 0);
    return out;
}

}  // namespace draw3d

#pragma once

#include "platform/DrawBuffer.h"
#include "platform/Export.h"
#include "render3d/DrawingThreads.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace draw3d {

// How many picture pixels cover a metre of the design, along each axis.
struct PixelsPerMetre {
    unsigned x;
    unsigned y;
};

// How hard the encoder works for a smaller file: fast (the default) costs
// little time for a file a little larger than the usual settings give;
// small takes several times longer for a few percent less.
enum class PngCompression { Fast, Default, Small };

struct PngOptions {
    PngCompression compression = PngCompression::Fast;
    // Threads that compress parts of the picture at once, 1 or more; the
    // file's bytes are the same for any number.
    int threads = 1;
    // RGBA even when every pixel is opaque (the frames of an animation share
    // the first one's colour type).
    bool alpha = false;
    // Kept threads to compress on, at most `threads` of them; null: threads
    // started for this picture alone.
    DrawingThreads* crew = nullptr;
};

// The picture as an 8-bit PNG file, row 0 at the top, each pixel's bytes as
// they are (not premultiplied): RGB when every pixel is opaque, RGBA
// otherwise, with a pHYs chunk when the physical size is known. Throws
// std::runtime_error when the picture is empty or cannot be encoded (memory
// running out while encoding is one such failure). Writing the bytes to a
// file is the caller's. The bytes are the same on every platform.
DRAW3D_IO_API std::vector<unsigned char> encodePng(const DrawBuffer& picture, std::optional<PixelsPerMetre> density);
DRAW3D_IO_API std::vector<unsigned char> encodePng(const DrawBuffer& picture, std::optional<PixelsPerMetre> density,
                                                   const PngOptions& options);

// Receives a file's bytes a piece at a time, in order; may throw, which
// stops the encoding and comes out of it as it was thrown.
using PngBytes = std::function<void(const unsigned char* bytes, std::size_t length)>;

// The same file handed to `put` as it is made: each strip of rows as soon
// as it and those before it are compressed, from whichever thread
// compressed it (one at a time), so that writing overlaps compressing and
// the compressed picture is never held whole. On a failure what was put is
// a part of the file only.
DRAW3D_IO_API void encodePng(const DrawBuffer& picture, std::optional<PixelsPerMetre> density,
                             const PngOptions& options, const PngBytes& put);

}  // namespace draw3d

#pragma once

#include "platform/DrawBuffer.h"
#include "platform/Export.h"

#include <optional>
#include <vector>

// How many picture pixels cover a metre of the design, along each axis.
struct PixelsPerMetre {
    unsigned x;
    unsigned y;
};

// The picture as an 8-bit RGBA PNG file, row 0 at the top, each pixel's
// bytes as they are (not premultiplied), with a pHYs chunk when the physical
// size is known. Throws std::runtime_error when the picture is empty or
// cannot be encoded (memory running out while encoding is one such failure);
// no libpng error leaves it any other way. Writing the bytes to a file is the
// caller's.
DRAW3D_IO_API std::vector<unsigned char> encodePng(const DrawBuffer& picture, std::optional<PixelsPerMetre> density);

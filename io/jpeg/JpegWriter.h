#pragma once

#include "io/png/PngWriter.h"
#include "platform/DrawBuffer.h"
#include "platform/Export.h"

#include <optional>
#include <vector>

namespace draw3d {

// Whether this build writes JPEG (libjpeg was found when it was configured).
DRAW3D_IO_API bool jpegAvailable();

// The quality a JPEG is written at when none is given.
constexpr int kDefaultJpegQuality = 90;

// An opaque picture as a baseline JPEG file (JFIF, 4:2:0 below a quality of
// 90, full colour resolution from 90 up), row 0 at the top, with the physical
// size in dots per centimetre when known. Quality 1 to 100. Throws
// std::runtime_error when the picture is empty, larger than JPEG's 65500
// pixels a side, has a pixel that is not wholly opaque (JPEG has no alpha),
// the quality is out of range or the encoder fails, and where JPEG is not
// available.
DRAW3D_IO_API std::vector<unsigned char> encodeJpeg(const DrawBuffer& picture, std::optional<PixelsPerMetre> density,
                                                    int quality = kDefaultJpegQuality);

}  // namespace draw3d

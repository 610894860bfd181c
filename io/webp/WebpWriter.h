#pragma once

#include "platform/DrawBuffer.h"
#include "platform/Export.h"

#include <optional>
#include <vector>

namespace draw3d {

// Whether this build writes WebP (libwebp was found when it was configured).
DRAW3D_IO_API bool webpAvailable();

// The picture as a WebP file, row 0 at the top, alpha kept: lossless without
// a quality, every pixel's bytes as they are (even under full transparency);
// lossy with a quality of 1 to 100 (the alpha plane itself stays lossless).
// WebP has no field for the physical size. Throws std::runtime_error when the
// picture is empty or larger than WebP's 16383 pixels a side, the quality is
// out of range, or the encoder fails (memory running out is one such failure),
// and where WebP is not available.
DRAW3D_IO_API std::vector<unsigned char> encodeWebp(const DrawBuffer& picture, std::optional<int> quality);

}  // namespace draw3d

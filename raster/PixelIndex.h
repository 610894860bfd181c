#pragma once

#include <climits>

namespace raster {

// A pixel position becomes an index by adding 0.5 and truncating toward zero
// (-0.7 gives 0). Positions beyond the range of int are held at its ends,
// which lie outside every buffer, so that the conversion stays defined. The
// caller keeps out positions that are not numbers.
inline int pixelIndex(double position)
{
    const double shifted = position + 0.5;
    if (shifted >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (shifted <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(shifted);
}

}  // namespace raster

#pragma once

#include "platform/Export.h"

#include <cstdint>

namespace draw3d {

// sRGB bytes and linear light. Linear light is held in 16 bits (0 to 65535
// for 0.0 to 1.0), fine enough that every byte keeps its own value: a byte
// taken to linear light and back is the same byte.
class DRAW3D_LOOK_API LinearLight {
public:
    static constexpr int kOne = 65535;

    // The linear light of an sRGB byte, rounded to 16 bits.
    static std::uint16_t fromByte(unsigned char c) { return table().decode[c]; }
    // The sRGB byte whose linear light lies nearest (ties to the darker byte).
    static unsigned char toByte(std::uint16_t linear) { return table().encode[linear]; }
    // The same for a linear value of 0.0 to 1.0 (outside it: held at the ends).
    static unsigned char toByte(double linear);

private:
    struct Tables {
        Tables();
        std::uint16_t decode[256];
        unsigned char encode[kOne + 1];
    };
    static const Tables& table();
};

}  // namespace draw3d

#include "look/LinearLight.h"

#include <cmath>

namespace draw3d {

LinearLight::Tables::Tables()
{
    for (int c = 0; c < 256; ++c) {
        const double v = c / 255.0;
        const double linear = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        decode[c] = static_cast<std::uint16_t>(std::floor(linear * kOne + 0.5));
    }
    // Each byte takes the linear values up to the midpoint between its own
    // and the next byte's.
    int c = 0;
    for (int linear = 0; linear <= kOne; ++linear) {
        // Both sides are doubled to keep the midpoint whole; on a tie the darker byte stays.
        while (c < 255 && 2 * linear > decode[c] + decode[c + 1]) {
            ++c;
        }
        encode[linear] = static_cast<unsigned char>(c);
    }
}

const LinearLight::Tables& LinearLight::table()
{
    static const Tables tables;
    return tables;
}

unsigned char LinearLight::toByte(double linear)
{
    // Negated so that NaN gives 0 too instead of reaching the cast.
    if (!(linear > 0.0)) {
        return 0;
    }
    if (linear >= 1.0) {
        return 255;
    }
    return toByte(static_cast<std::uint16_t>(linear * kOne + 0.5));
}

}  // namespace draw3d

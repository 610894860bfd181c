/*
 * Shrinks a picture by a whole factor, turning each n by n block into one pixel. A block of one
 * colour is copied; a mixed one is averaged in linear light, its colours weighted by alpha.
 * finishPicture runs this on a supersampled drawing before light, shadow and ground are applied.
 */
#include "look/LinearLight.h"
#include "look/Look.h"

#include <cstdint>
#include <stdexcept>

namespace draw3d {

namespace {

bool samePixel(_DRAWRGBAQUAD a, _DRAWRGBAQUAD b)
{
    return a.blue == b.blue && a.green == b.green && a.red == b.red && a.alpha == b.alpha;
}

}  // namespace

DrawBuffer averageBlocks(const DrawBuffer& picture, int n)
{
    // The range test comes first, so the remainders are never taken by zero.
    if (n < 1 || n > kMaxSupersample || picture.getWidth() % n != 0 || picture.getHeight() % n != 0) {
        throw std::invalid_argument("a block is 1 to 4 pixels a side and divides both sides of the picture");
    }
    const int width = picture.getWidth() / n;
    const int height = picture.getHeight() / n;
    DrawBuffer result(width, height);
    const std::size_t stride = static_cast<std::size_t>(picture.getWidth());
    const unsigned count = static_cast<unsigned>(n * n);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The block's top left pixel: with n = 2 and a picture 6 wide, x = y = 1 gives 1 * 2 *
            // 6 + 1 * 2 = 14, row 2, column 2.
            const _DRAWRGBAQUAD* block = picture.getPixels() + static_cast<std::size_t>(y) * n * stride +
                                         static_cast<std::size_t>(x) * n;
            _DRAWRGBAQUAD& out = result.getPixels()[static_cast<std::size_t>(y) * width + x];
            // A block of one colour, the common case, is that colour.
            bool uniform = true;
            for (int j = 0; j < n && uniform; ++j) {
                for (int i = 0; i < n && uniform; ++i) {
                    uniform = samePixel(block[j * stride + i], block[0]);
                }
            }
            // Copying avoids rounding and keeps the colour bytes even at alpha 0.
            if (uniform) {
                out = block[0];
                continue;
            }
            // At most 16 x 65535 x 255 in a sum: within 32 bits.
            std::uint32_t alpha = 0;
            std::uint32_t blue = 0;
            std::uint32_t green = 0;
            std::uint32_t red = 0;
            for (int j = 0; j < n; ++j) {
                for (int i = 0; i < n; ++i) {
                    const _DRAWRGBAQUAD p = block[j * stride + i];
                    alpha += p.alpha;
                    blue += std::uint32_t{LinearLight::fromByte(p.blue)} * p.alpha;
                    green += std::uint32_t{LinearLight::fromByte(p.green)} * p.alpha;
                    red += std::uint32_t{LinearLight::fromByte(p.red)} * p.alpha;
                }
            }
            // Reached when wholly transparent pixels differ in colour; the division by alpha below
            // needs this exit.
            if (alpha == 0) {
                out = _DRAWRGBAQUAD{0, 0, 0, 0};
                continue;
            }
            const auto channel = [alpha](std::uint32_t sum) {
                return LinearLight::toByte(static_cast<std::uint16_t>((sum + alpha / 2) / alpha));
            };
            // Alpha is averaged over the whole block: 255, 255, 0, 0 gives (510 + 2) / 4 = 128,
            // while the colour comes from the two opaque pixels alone.
            out = _DRAWRGBAQUAD{channel(blue), channel(green), channel(red),
                                static_cast<unsigned char>((alpha + count / 2) / count)};
        }
    }
    return result;
}

}  // namespace draw3d

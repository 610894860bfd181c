#include "look/Look.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// A box blur of the given radius along each row, from `from` into `to`;
// outside the picture counts as 0.
void blurRows(const std::vector<std::uint32_t>& from, std::vector<std::uint32_t>& to, int width, int height,
              int radius)
{
    const std::uint32_t size = static_cast<std::uint32_t>(2 * radius + 1);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* in = from.data() + static_cast<std::size_t>(y) * width;
        std::uint32_t* out = to.data() + static_cast<std::size_t>(y) * width;
        std::uint32_t sum = 0;
        for (int x = 0; x < std::min(radius, width); ++x) {
            sum += in[x];
        }
        for (int x = 0; x < width; ++x) {
            if (x + radius < width) {
                sum += in[x + radius];
            }
            out[x] = (sum + size / 2) / size;
            if (x - radius >= 0) {
                sum -= in[x - radius];
            }
        }
    }
}

// The same down each column, a row at a time with a running sum per column.
void blurColumns(const std::vector<std::uint32_t>& from, std::vector<std::uint32_t>& to, int width, int height,
                 int radius)
{
    const std::uint32_t size = static_cast<std::uint32_t>(2 * radius + 1);
    const std::size_t stride = static_cast<std::size_t>(width);
    std::vector<std::uint32_t> sums(stride, 0);
    for (int y = 0; y < std::min(radius, height); ++y) {
        for (std::size_t x = 0; x < stride; ++x) {
            sums[x] += from[static_cast<std::size_t>(y) * stride + x];
        }
    }
    for (int y = 0; y < height; ++y) {
        if (y + radius < height) {
            const std::uint32_t* entering = from.data() + static_cast<std::size_t>(y + radius) * stride;
            for (std::size_t x = 0; x < stride; ++x) {
                sums[x] += entering[x];
            }
        }
        std::uint32_t* out = to.data() + static_cast<std::size_t>(y) * stride;
        for (std::size_t x = 0; x < stride; ++x) {
            out[x] = (sums[x] + size / 2) / size;
        }
        if (y - radius >= 0) {
            const std::uint32_t* leaving = from.data() + static_cast<std::size_t>(y - radius) * stride;
            for (std::size_t x = 0; x < stride; ++x) {
                sums[x] -= leaving[x];
            }
        }
    }
}

}  // namespace

std::vector<std::uint8_t> shadowOpacity(const DrawBuffer& picture, const Shadow& shadow)
{
    const int width = picture.getWidth();
    const int height = picture.getHeight();
    // The coverage, moved by the offset, with 8 bits more for the blur's sake.
    std::vector<std::uint32_t> values(picture.pixelCount(), 0);
    for (int y = 0; y < height; ++y) {
        const long long from = static_cast<long long>(y) - shadow.offsetY;
        if (from < 0 || from >= height) {
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const long long fromX = static_cast<long long>(x) - shadow.offsetX;
            if (fromX >= 0 && fromX < width) {
                values[static_cast<std::size_t>(y) * width + x] =
                    std::uint32_t{picture.getPixels()[static_cast<std::size_t>(from) * width + fromX].alpha} << 8;
            }
        }
    }
    // Three box passes each way come close to a Gaussian; their radii add up to the blur.
    const int blur = std::max(0, std::min(shadow.blur, 1000));
    std::vector<std::uint32_t> spare(values.size());
    for (int pass = 0; pass < 3; ++pass) {
        const int radius = (blur + 2 - pass) / 3;
        if (radius > 0) {
            blurRows(values, spare, width, height, radius);
            blurColumns(spare, values, width, height, radius);
        }
    }
    const double opacity = std::clamp(std::isnan(shadow.opacity) ? 0.0 : shadow.opacity, 0.0, 1.0);
    const std::uint32_t scale = static_cast<std::uint32_t>(std::floor(opacity * 256.0 + 0.5));
    std::vector<std::uint8_t> result(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        // values[i] is at most 255 << 8; scale at most 256.
        result[i] = static_cast<std::uint8_t>((values[i] * scale + (1u << 15)) >> 16);
    }
    return result;
}

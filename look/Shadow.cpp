#include "look/Look.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace draw3d {

namespace {

// The weights of three box blurs one after the other, whose radii add up to
// the blur: close to a Gaussian, 2 * blur + 1 taps.
std::vector<float> blurKernel(int blur)
{
    std::vector<double> kernel = {1.0};
    for (int pass = 0; pass < 3; ++pass) {
        const int radius = (blur + 2 - pass) / 3;
        std::vector<double> wider(kernel.size() + 2 * static_cast<std::size_t>(radius), 0.0);
        for (std::size_t i = 0; i < kernel.size(); ++i) {
            for (int k = 0; k <= 2 * radius; ++k) {
                wider[i + static_cast<std::size_t>(k)] += kernel[i] / (2 * radius + 1);
            }
        }
        kernel = wider;
    }
    return std::vector<float>(kernel.begin(), kernel.end());
}

// out[x] = sum of kernel[k] * in[x + k], the taps run over whole rows at once.
void convolve(const float* __restrict in, float* __restrict out, int count, const std::vector<float>& kernel)
{
    std::fill(out, out + count, 0.0f);
    for (std::size_t k = 0; k < kernel.size(); ++k) {
        const float weight = kernel[k];
        const float* tap = in + k;
        for (int x = 0; x < count; ++x) {
            out[x] += weight * tap[x];
        }
    }
}

}  // namespace

std::vector<std::uint8_t> shadowOpacity(const DrawBuffer& picture, const Shadow& shadow)
{
    const int width = picture.getWidth();
    const int height = picture.getHeight();
    const int blur = std::clamp(shadow.blur, 0, kMostShadowBlur);
    const std::vector<float> kernel = blurKernel(blur);
    const int dx = std::clamp(shadow.offsetX, -width, width);

    // Along the rows: the coverage (0 to 255) moved by the offset, blurred.
    std::unique_ptr<float[]> rows(new float[picture.pixelCount()]);
    std::vector<float> padded(static_cast<std::size_t>(width) + 2 * static_cast<std::size_t>(blur), 0.0f);
    for (int y = 0; y < height; ++y) {
        float* out = rows.get() + static_cast<std::size_t>(y) * width;
        const long long from = static_cast<long long>(y) - shadow.offsetY;
        if (from < 0 || from >= height) {
            std::fill(out, out + width, 0.0f);
            continue;
        }
        const _DRAWRGBAQUAD* in = picture.getPixels() + static_cast<std::size_t>(from) * width;
        // Column x takes column x - dx: [first, last) of them lie inside.
        const int first = std::max(0, dx);
        const int last = std::min(width, width + dx);
        float* line = padded.data() + blur;
        std::fill(line, line + first, 0.0f);
        for (int x = first; x < last; ++x) {
            line[x] = in[x - dx].alpha;
        }
        std::fill(line + last, line + width, 0.0f);
        convolve(padded.data(), out, width, kernel);
    }

    // Down the columns, a row of results at a time.
    const float opacity =
        static_cast<float>(std::clamp(std::isnan(shadow.opacity) ? 0.0 : shadow.opacity, 0.0, 1.0));
    std::vector<std::uint8_t> result(picture.pixelCount());
    std::vector<float> sum(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (int k = -blur; k <= blur; ++k) {
            if (y + k < 0 || y + k >= height) {
                continue;
            }
            const float weight = kernel[static_cast<std::size_t>(k + blur)];
            const float* __restrict in = rows.get() + static_cast<std::size_t>(y + k) * width;
            float* __restrict out = sum.data();
            for (int x = 0; x < width; ++x) {
                out[x] += weight * in[x];
            }
        }
        std::uint8_t* out = result.data() + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            out[x] = static_cast<std::uint8_t>(std::clamp(sum[static_cast<std::size_t>(x)], 0.0f, 255.0f) * opacity +
                                               0.5f);
        }
    }
    return result;
}

}  // namespace draw3d

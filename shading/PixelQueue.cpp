#include "shading/PixelQueue.h"

#include "shading/PixelLanes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

using namespace draw3d;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The stitch's direction as a sample keeps it; a dot has none.
unsigned char directionOf(const ShadingState& state)
{
    if (state.pointSegment) {
        return kNoDirection;
    }
    // The along line runs (dx, dy) (dx is 1 for a segment that has none).
    double angle = std::atan2(state.alongB, state.alongA);
    if (angle < 0.0) {
        angle += kPi;
    }
    const int step = static_cast<int>(angle / kPi * kNoDirection + 0.5);
    return static_cast<unsigned char>(step >= kNoDirection ? 0 : step);
}

}  // namespace

PixelQueue::PixelQueue(_DRAWRGBAQUAD* pixels, int width, const ShadingState& state, ShadeTables& tables,
                       TileClaims* claims, ThreadSample* samples)
    : pixels_(pixels),
      stride_(static_cast<std::size_t>(width)),
      claims_(claims),
      shader_(state),
      masked_(state.maskMode && !state.ghostMode),
      maskColor_(state.maskColor),
      colors_(masked_ ? nullptr : tables.forThread(state.color, state.colorHLS.lightness, state.segmentHLS)),
      samples_(samples),
      direction_(samples != nullptr ? directionOf(state) : kNoDirection),
      toAcross_(samples != nullptr && state.threadPixels > 0.0
                    ? 127.0 / (state.threadPixels * 0.5) / (state.pointSegment ? 1.0 : state.segmentLength)
                    : 0.0)
{
}

PixelQueue::~PixelQueue()
{
    shadeQueued();
}

void PixelQueue::storeMasked(int x, int y)
{
    const std::size_t at = static_cast<std::size_t>(y) * stride_ + static_cast<std::size_t>(x);
    pixels_[at] = maskColor_;
    if (samples_ != nullptr) {
        samples_[at] = ThreadSample{kNoDirection, 0};
    }
}

void PixelQueue::storeSamples(int count) const
{
    for (int i = 0; i < count; ++i) {
        const double x = xs_[i];
        const double y = ys_[i];
        // Across a segment, the line's value scaled once by its length and the half width.
        const double across = shader_.point ? std::hypot(x - shader_.acrossA, y - shader_.acrossB)
                                            : x * shader_.acrossA + y * shader_.acrossB + shader_.acrossC;
        const double scaled = std::max(-127.0, std::min(127.0, across * toAcross_));
        samples_[static_cast<std::size_t>(ys_[i]) * stride_ + static_cast<std::size_t>(xs_[i])] =
            ThreadSample{direction_, static_cast<signed char>(scaled + (scaled >= 0.0 ? 0.5 : -0.5))};
    }
}

#if defined(DRAW3D_HAVE_PIXEL_LANES)
namespace {

// Four pixels shaded at a time, and stored as soon as they are, so that the
// stores overlap the arithmetic of the next four.
__attribute__((target("avx"))) void storeInLanes(const PixelShader& shader, const int* xs, const int* ys, int count,
                                                  const _DRAWRGBAQUAD* colors, _DRAWRGBAQUAD* pixels,
                                                  std::size_t stride)
{
    const FourPixels four(shader);
    alignas(16) int lightness[4];
    for (int i = 0; i < count; i += 4) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(xs + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ys + i));
        _mm_store_si128(reinterpret_cast<__m128i*>(lightness),
                        four.lightness(_mm256_cvtepi32_pd(x), _mm256_cvtepi32_pd(y)));
        for (int lane = 0; lane < 4; ++lane) {
            pixels[static_cast<std::size_t>(ys[i + lane]) * stride + static_cast<std::size_t>(xs[i + lane])] =
                colors[lightness[lane]];
        }
    }
}

}  // namespace
#endif

void PixelQueue::shadeQueued()
{
    const int count = count_;
    if (count == 0) {
        return;
    }
    count_ = 0;
    if (samples_ != nullptr) {
        storeSamples(count);
    }
    // Held in locals: a pixel is bytes, whose stores may alias the members.
    _DRAWRGBAQUAD* const pixels = pixels_;
    const std::size_t stride = stride_;
    const _DRAWRGBAQUAD* const colors = colors_;
    const int* const xs = xs_;
    const int* const ys = ys_;
    const auto store = [&](int i, int lightness) {
        pixels[static_cast<std::size_t>(ys[i]) * stride + static_cast<std::size_t>(xs[i])] = colors[lightness];
    };
#if defined(DRAW3D_HAVE_PIXEL_LANES)
    if (pixelLanesInUse()) {
        // Padded to whole groups of four with the last pixel, which is then
        // stored again with the same colour.
        for (int i = count; i % 4 != 0; ++i) {
            xs_[i] = xs_[count - 1];
            ys_[i] = ys_[count - 1];
        }
        storeInLanes(shader_, xs, ys, count, colors, pixels, stride);
        return;
    }
#endif
    for (int i = 0; i < count; ++i) {
        store(i, shader_.lightnessAt(xs[i], ys[i]));
    }
}

#include "shading/PixelQueue.h"

#include "shading/PixelLanes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

using namespace draw3d;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The along line runs (dx, dy) (dx is 1 for a segment that has none).
double angleOf(const ShadingState& state)
{
    return std::atan2(state.alongB, state.alongA);
}

int directionStep(double angle)
{
    return static_cast<int>((angle < 0.0 ? angle + kPi : angle) / kPi * kNoDirection + 0.5);
}

// The stitch's direction as a sample keeps it, 0 to 180 degrees whichever
// way it was sewn; a dot has none.
unsigned char directionOf(const ShadingState& state)
{
    if (state.pointSegment) {
        return kNoDirection;
    }
    const int step = directionStep(angleOf(state));
    return static_cast<unsigned char>(step >= kNoDirection ? 0 : step);
}

// Whether the stitch runs against the direction its samples keep: its place
// across is then counted from the other edge, so that a sample's across
// lies on the same side of every stitch of one direction.
bool sewnBackward(const ShadingState& state)
{
    if (state.pointSegment) {
        return false;
    }
    const double angle = angleOf(state);
    return (angle < 0.0) != (directionStep(angle) >= kNoDirection);
}

}  // namespace

SampleBlocks::SampleBlocks(int width, int block)
    : block(static_cast<std::uint64_t>(block > 0 ? block : 1)),
      inverse(((std::uint64_t{1} << 32) + this->block - 1) / this->block),
      middle(static_cast<int>(this->block / 2)),
      stride(static_cast<std::uint64_t>(width) / this->block)
{
}

PixelQueue::PixelQueue(_DRAWRGBAQUAD* pixels, int width, const ShadingState& state, ShadeTables& tables,
                       TileClaims* claims, ThreadSample* samples, int sampleBlock)
    : pixels_(pixels),
      stride_(static_cast<std::size_t>(width)),
      claims_(claims),
      shader_(state),
      masked_(state.maskMode && !state.ghostMode),
      maskColor_(state.maskColor),
      colors_(masked_ ? nullptr : tables.forThread(state.color, state.colorHLS.lightness, state.segmentHLS)),
      samples_(samples),
      blocks_(width, sampleBlock),
      direction_(samples != nullptr ? directionOf(state) : kNoDirection),
      toAcross_(samples != nullptr && state.threadPixels > 0.0
                    ? (sewnBackward(state) ? -127.0 : 127.0) / (state.threadPixels * 0.5) /
                          (state.pointSegment ? 1.0 : state.segmentLength)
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
        const std::ptrdiff_t sample = blocks_.at(x, y);
        if (sample >= 0) {
            samples_[sample] = ThreadSample{kNoDirection, 0};
        }
    }
}

void PixelQueue::storeSamples(int count) const
{
    for (int i = 0; i < count; ++i) {
        const std::ptrdiff_t at = blocks_.at(xs_[i], ys_[i]);
        if (at < 0) {
            continue;
        }
        const double x = xs_[i];
        const double y = ys_[i];
        // Across a segment, the line's value scaled once by its length and the
        // half width; each step as the lanes take it, so both store the same samples.
        const double dx = x - shader_.acrossA;
        const double dy = y - shader_.acrossB;
        const double across = shader_.point ? std::sqrt(dx * dx + dy * dy)
                                            : x * shader_.acrossA + y * shader_.acrossB + shader_.acrossC;
        const double scaled = std::max(-127.0, std::min(127.0, across * toAcross_));
        samples_[at] = ThreadSample{direction_, static_cast<signed char>(scaled + (scaled >= 0.0 ? 0.5 : -0.5))};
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

// The samples of four pixels at a time, each lane as storeSamples takes it.
__attribute__((target("avx"))) void storeSamplesInLanes(const PixelShader& shader, const int* xs, const int* ys,
                                                         int count, double toAcross, unsigned char direction,
                                                         ThreadSample* samples, const SampleBlocks& blocks)
{
    const __m256d a = _mm256_set1_pd(shader.acrossA);
    const __m256d b = _mm256_set1_pd(shader.acrossB);
    const __m256d c = _mm256_set1_pd(shader.acrossC);
    const __m256d scale = _mm256_set1_pd(toAcross);
    const __m256d most = _mm256_set1_pd(127.0);
    const __m256d least = _mm256_set1_pd(-127.0);
    const __m256d half = _mm256_set1_pd(0.5);
    const __m256d minusHalf = _mm256_set1_pd(-0.5);
    const __m256d zero = _mm256_setzero_pd();
    alignas(16) int across[4];
    for (int i = 0; i < count; i += 4) {
        const __m256d x = _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(xs + i)));
        const __m256d y = _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(ys + i)));
        __m256d v;
        if (shader.point) {
            const __m256d dx = _mm256_sub_pd(x, a);
            const __m256d dy = _mm256_sub_pd(y, b);
            v = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy)));
        } else {
            v = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(x, a), _mm256_mul_pd(y, b)), c);
        }
        // std::max(-127, std::min(127, v)), each as the standard library chooses.
        v = _mm256_mul_pd(v, scale);
        v = _mm256_blendv_pd(most, v, _mm256_cmp_pd(v, most, _CMP_LT_OQ));
        v = _mm256_blendv_pd(least, v, _mm256_cmp_pd(least, v, _CMP_LT_OQ));
        v = _mm256_add_pd(v, _mm256_blendv_pd(minusHalf, half, _mm256_cmp_pd(v, zero, _CMP_GE_OQ)));
        _mm_store_si128(reinterpret_cast<__m128i*>(across), _mm256_cvttpd_epi32(v));
        for (int lane = 0; lane < 4; ++lane) {
            const std::ptrdiff_t at = blocks.at(xs[i + lane], ys[i + lane]);
            if (at >= 0) {
                samples[at] = ThreadSample{direction, static_cast<signed char>(across[lane])};
            }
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
        if (samples_ != nullptr) {
            storeSamplesInLanes(shader_, xs, ys, count, toAcross_, direction_, samples_, blocks_);
        }
        storeInLanes(shader_, xs, ys, count, colors, pixels, stride);
        return;
    }
#endif
    if (samples_ != nullptr) {
        storeSamples(count);
    }
    for (int i = 0; i < count; ++i) {
        store(i, shader_.lightnessAt(xs[i], ys[i]));
    }
}

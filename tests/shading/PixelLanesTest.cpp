#include "support/RandomBetween.h"
#include "support/ShadingTestRenderer.h"

#include "shading/PixelLanes.h"
#include "shading/PixelShader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace {

#if defined(DRAW3D_HAVE_PIXEL_LANES)
// lightness[i] = s.lightnessAt(xs[i], ys[i]) through the lanes, count a multiple of four.
__attribute__((target("avx"))) void lightnessInLanes(const PixelShader& s, const int* xs, const int* ys, int count,
                                                      int* lightness)
{
    const FourPixels four(s);
    for (int i = 0; i < count; i += 4) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(xs + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ys + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lightness + i),
                         four.lightness(_mm256_cvtepi32_pd(x), _mm256_cvtepi32_pd(y)));
    }
}
#endif

// The vector lanes (four pixels at once) against lightnessAt, pixel by
// pixel, over segments and settings drawn at random.
TEST(PixelLanes, ShadeEachPixelAsLightnessAtDoes)
{
#if defined(DRAW3D_HAVE_PIXEL_LANES)
    if (!processorHasPixelLanes()) {
        GTEST_SKIP() << "the processor has no AVX";
    }
    std::mt19937 random(3);
    for (int trial = 0; trial < 400; ++trial) {
        RendererSetup setup;
        // Widths whose squares are and are not powers of two, and some below 3.
        const double widths[] = {1.0, 2.0, 3.0, 4.0, 5.3, 8.0, 11.7, 16.0, 20.0};
        setup.threadWidth = widths[randomBetween(random, 0, 8)];
        setup.flatWhenThin = randomBetween(random, 0, 3) == 0;
        ShadingTestRenderer renderer(setup);
        const auto coordinate = [&] { return randomBetween(random, 0, 10000) / 100.0; };
        const double x0 = coordinate();
        const double y0 = coordinate();
        const int shape = randomBetween(random, 0, 7);
        // Points, lengths of powers of two, vertical segments and any others.
        const double x1 = shape == 0 ? x0 : shape == 1 ? x0 + 8.0 : shape == 2 ? x0 + 1e-7 : coordinate();
        const double y1 = shape == 0 || shape == 1 ? y0 : coordinate();
        renderer->setUpSegment(x0, y0, x1, y1);
        renderer->state.shading.endJoined = randomBetween(random, 0, 1) == 1;
        const PixelShader shader(renderer->state.shading);

        constexpr int kPixels = 40;
        int xs[kPixels];
        int ys[kPixels];
        for (int i = 0; i < kPixels; ++i) {
            xs[i] = randomBetween(random, 0, 99);
            ys[i] = randomBetween(random, 0, 99);
        }
        int lightness[kPixels];
        lightnessInLanes(shader, xs, ys, kPixels, lightness);
        for (int i = 0; i < kPixels; ++i) {
            ASSERT_EQ(lightness[i], shader.lightnessAt(xs[i], ys[i]))
                << "trial " << trial << ", pixel (" << xs[i] << ", " << ys[i] << ")";
        }
    }
#else
    GTEST_SKIP() << "no vector lanes on this processor family";
#endif
}

}  // namespace

#pragma once

#include "shading/PixelShader.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// The shader's steps on four pixels at once with AVX instructions, each lane
// rounded exactly as the scalar operation rounds: the same lightness as
// PixelShader::lightnessAt, pixel for pixel. A build with
// DRAW3D_NO_PIXEL_LANES defined shades one pixel at a time everywhere, as on
// targets without AVX: the benchmarks compare the WebAssembly module with it.
#if defined(__x86_64__) && !defined(DRAW3D_NO_PIXEL_LANES)
#define DRAW3D_HAVE_PIXEL_LANES 1

// Whether the processor runs the AVX instructions.
bool processorHasPixelLanes();

// Shade one pixel at a time even where the processor has the lanes: the
// path of the builds without them, which the tests draw their reviewed
// pictures on natively as well. Changed only while nothing is being drawn.
void setScalarShadingForced(bool forced);

// Whether the queues shade four pixels at once: the processor has the lanes
// and one pixel at a time is not forced.
bool pixelLanesInUse();

// Four pixels at once: the steps of lightnessAt on four lanes, each lane
// rounded exactly as the scalar operation rounds. Branches become selections
// between lanes; a lane whose result is not selected may compute anything (a
// division by zero, say), which only raises flags nobody reads. The
// shader's numbers are spread over the lanes once, up front.
class FourPixels {
public:
    __attribute__((target("avx"))) explicit FourPixels(const PixelShader& s)
        : s_(s),
          alongA_(_mm256_set1_pd(s.alongA)),
          alongB_(_mm256_set1_pd(s.alongB)),
          alongC_(_mm256_set1_pd(s.alongC)),
          acrossA_(_mm256_set1_pd(s.acrossA)),
          acrossB_(_mm256_set1_pd(s.acrossB)),
          acrossC_(_mm256_set1_pd(s.acrossC)),
          length_(divisorLanes(s.length)),
          pointAlong_(_mm256_set1_pd(s.pointAlong)),
          halfThread_(_mm256_set1_pd(s.halfThread)),
          halfReach_(_mm256_set1_pd(s.halfReach)),
          twoHalfReach_(_mm256_set1_pd(s.twoHalfReach)),
          endReach_(_mm256_set1_pd(s.endReach)),
          twoReach_(divisorLanes(s.twoReach)),
          threadSquare_(divisorLanes(s.threadSquare)),
          segmentLightness_(_mm256_set1_pd(s.segmentLightness))
    {
    }

    __attribute__((target("avx"))) __m128i lightness(__m256d x, __m256d y) const
    {
        const __m256d zero = _mm256_setzero_pd();
        const __m256d one = _mm256_set1_pd(1.0);
        // The distance across matters only to the rounding.
        const bool acrossNeeded = !s_.flat && s_.rounded;
        __m256d along;
        __m256d across = zero;
        if (s_.point) {
            along = pointAlong_;
            if (acrossNeeded) {
                const __m256d dx = _mm256_sub_pd(x, acrossA_);
                const __m256d dy = _mm256_sub_pd(y, acrossB_);
                across = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy)));
            }
        } else {
            along = divide(line(x, y, alongA_, alongB_, alongC_), length_);
            if (acrossNeeded) {
                across = divide(line(x, y, acrossA_, acrossB_, acrossC_), length_);
            }
        }

        // endFactor
        __m256d t = _mm256_add_pd(halfThread_, along);
        const __m256d pastMiddle = _mm256_cmp_pd(t, halfReach_, _CMP_GT_OQ);
        __m256d whole = s_.joined ? pastMiddle : zero;
        t = select(pastMiddle, _mm256_sub_pd(twoHalfReach_, t), t);
        whole = _mm256_or_pd(whole, _mm256_cmp_pd(t, endReach_, _CMP_GT_OQ));
        const __m256d ramp =
            s_.reachVanishes ? zero : _mm256_add_pd(magnitude(divide(t, twoReach_)), _mm256_set1_pd(0.5));
        const __m256d e = select(whole, one, ramp);

        // roundFactor
        __m256d f = e;
        if (!s_.flat) {
            f = one;
            if (s_.rounded) {
                const __m256d square = _mm256_mul_pd(across, across);
                const __m256d share = divide(_mm256_add_pd(square, square), threadSquare_);
                f = _mm256_sqrt_pd(magnitude(_mm256_sub_pd(one, share)));
            }
        }

        const __m256d shaded = _mm256_mul_pd(_mm256_mul_pd(segmentLightness_, f), e);
        return _mm256_cvttpd_epi32(
            select(_mm256_cmp_pd(shaded, segmentLightness_, _CMP_LT_OQ), shaded, segmentLightness_));
    }

private:
    // A divisor as lanes: the value, or its exact inverse.
    struct DivisorLanes {
        __m256d v;
        bool inverse;
    };

    __attribute__((target("avx"))) static DivisorLanes divisorLanes(const PixelShader::Divisor& d)
    {
        return {_mm256_set1_pd(d.exactInverse ? d.inverse : d.value), d.exactInverse};
    }

    __attribute__((target("avx"))) static __m256d divide(__m256d x, const DivisorLanes& d)
    {
        return d.inverse ? _mm256_mul_pd(x, d.v) : _mm256_div_pd(x, d.v);
    }

    __attribute__((target("avx"))) static __m256d magnitude(__m256d x)
    {
        return _mm256_andnot_pd(_mm256_set1_pd(-0.0), x);
    }

    // Masks from comparisons are all ones or all zeros in each lane.
    __attribute__((target("avx"))) static __m256d select(__m256d mask, __m256d yes, __m256d no)
    {
        return _mm256_or_pd(_mm256_and_pd(mask, yes), _mm256_andnot_pd(mask, no));
    }

    // (x * a + y * b) + c, the products and sums in the order of alongAt.
    __attribute__((target("avx"))) static __m256d line(__m256d x, __m256d y, __m256d a, __m256d b, __m256d c)
    {
        return _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(x, a), _mm256_mul_pd(y, b)), c);
    }

    const PixelShader& s_;
    __m256d alongA_, alongB_, alongC_;
    __m256d acrossA_, acrossB_, acrossC_;
    DivisorLanes length_;
    __m256d pointAlong_, halfThread_, halfReach_, twoHalfReach_, endReach_;
    DivisorLanes twoReach_;
    DivisorLanes threadSquare_;
    __m256d segmentLightness_;
};

#endif

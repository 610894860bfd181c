#include "shading/PixelShader.h"

#include "render3d/BufferDraw3D.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// A finite, normal power of two: its inverse is exact.
bool isPowerOfTwo(double d)
{
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    const std::uint64_t exponent = (bits >> 52) & 0x7FF;
    return (bits & 0xFFFFFFFFFFFFFull) == 0 && exponent != 0 && exponent != 0x7FF;
}

}  // namespace

PixelShader::Divisor::Divisor(double d)
    : value(d), inverse(isPowerOfTwo(d) ? 1.0 / d : 0.0), exactInverse(isPowerOfTwo(d))
{
}

PixelShader::PixelShader(const BufferDraw3D& r)
    : alongA(r.alongA),
      alongB(r.alongB),
      alongC(r.alongC),
      acrossA(r.acrossA),
      acrossB(r.acrossB),
      acrossC(r.acrossC),
      length(r.segmentLength),
      point(r.pointSegment),
      flat(r.flat),
      joined(r.endJoined),
      rounded(!(r.threadPixels <= 3.0)),
      halfThread(r.threadPixels * 0.5),
      pointAlong(r.threadPixels * -0.25),
      threadSquare(r.threadPixels * r.threadPixels),
      halfReach(r.halfReach),
      twoHalfReach(2.0 * r.halfReach),
      endReach(r.endReach),
      twoReach(2.0 * std::min(r.endReach, r.halfReach)),
      reachVanishes(std::fabs(std::min(r.endReach, r.halfReach)) < 1e-6),
      segmentLightness(r.segmentHLS.lightness)
{
}

double PixelShader::alongAt(double x, double y) const
{
    return length.divide(x * alongA + y * alongB + alongC);
}

double PixelShader::acrossAt(double x, double y) const
{
    return length.divide(x * acrossA + y * acrossB + acrossC);
}

// 0.5 at either end of the band, rising linearly to 1.0 at min(endReach,
// halfReach) from that end.
double PixelShader::endFactor(double along) const
{
    // The band begins half a thread width before the start point.
    double t = halfThread + along;
    if (t > halfReach) {
        if (joined) {
            return 1.0;
        }
        t = twoHalfReach - t;
    }
    if (t > endReach) {
        return 1.0;
    }
    if (reachVanishes) {
        return 0.0;
    }
    return std::fabs(twoReach.divide(t)) + 0.5;
}

// 1.0 on the middle line, sqrt(0.5) at the band's edges; threads of three
// pixels or less are not rounded.
double PixelShader::roundFactor(double across) const
{
    if (!rounded) {
        return 1.0;
    }
    return std::sqrt(std::fabs(1.0 - threadSquare.divide(across * across + across * across)));
}

unsigned char PixelShader::lightness(double along, double across) const
{
    const double e = endFactor(along);
    const double f = flat ? e : roundFactor(across);
    // Inside the band both factors are at most 1. Far outside it (a round
    // sequin's ring, shaded with the last segment) they grow without bound:
    // the lightness is held at the segment's own, so the ring keeps the
    // thread's colour instead of turning white.
    const double shaded = (segmentLightness * f) * e;
    return shaded < segmentLightness ? static_cast<unsigned char>(shaded)
                                     : static_cast<unsigned char>(segmentLightness);
}

unsigned char PixelShader::lightnessAt(double x, double y) const
{
    if (point) {
        // A dot: fixed darkening, rounding falling off with the distance from its point.
        const double across =
            flat || !rounded ? 0.0 : std::sqrt((x - acrossA) * (x - acrossA) + (y - acrossB) * (y - acrossB));
        return lightness(pointAlong, across);
    }
    // The distance across matters only to the rounding.
    return lightness(alongAt(x, y), flat || !rounded ? 0.0 : acrossAt(x, y));
}

namespace {

#if defined(__x86_64__)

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

// The list is padded to whole groups of four with its last pixel, which is
// then stored again with the same colour.
__attribute__((target("avx"))) void shadePixelsWithAvx(const PixelShader& s, const int* xs, const int* ys, int count,
                                                       const _DRAWRGBAQUAD* colors, _DRAWRGBAQUAD* pixels, int width)
{
    const FourPixels four(s);
    const std::size_t stride = static_cast<std::size_t>(width);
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

// Whether the processor runs the AVX instructions (the vector path
// computes exactly what the scalar path computes).
bool processorHasAvx()
{
    static const bool have = __builtin_cpu_supports("avx");
    return have;
}

#endif

}  // namespace

void PixelShader::shadePixels(int* xs, int* ys, int count, const _DRAWRGBAQUAD* colors, _DRAWRGBAQUAD* pixels,
                              int width) const
{
#if defined(__x86_64__)
    if (processorHasAvx() && count > 0) {
        for (int i = count; i % 4 != 0; ++i) {
            xs[i] = xs[count - 1];
            ys[i] = ys[count - 1];
        }
        shadePixelsWithAvx(*this, xs, ys, count, colors, pixels, width);
        return;
    }
#endif
    for (int i = 0; i < count; ++i) {
        pixels[static_cast<std::size_t>(ys[i]) * static_cast<std::size_t>(width) + xs[i]] =
            colors[lightnessAt(xs[i], ys[i])];
    }
}

PixelQueue::PixelQueue(BufferDraw3D& r)
    : renderer_(r),
      outer_(r.pixelQueue),
      claims_(r.deferredCoverage != nullptr && r.deferredCoverage->carryingOut() ? r.deferredCoverage : nullptr),
      shader_(r),
      masked_(r.maskMode && !r.ghostMode),
      colors_(masked_ ? nullptr : r.shadeTables.forThread(r.color, r.colorHLS.lightness, r.segmentHLS))
{
    renderer_.pixelQueue = this;
}

PixelQueue::~PixelQueue()
{
    shadeQueued();
    renderer_.pixelQueue = outer_;
}

void PixelQueue::fillMasked(int x, int y)
{
    renderer_.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(renderer_.width) + x] =
        renderer_.maskColor;
}

void PixelQueue::shadeQueued()
{
    shader_.shadePixels(xs_, ys_, count_, colors_, renderer_.pixels, renderer_.width);
    count_ = 0;
}

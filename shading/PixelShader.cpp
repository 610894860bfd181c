#include "shading/PixelShader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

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

PixelShader::PixelShader(const ShadingState& s)
    : alongA(s.alongA),
      alongB(s.alongB),
      alongC(s.alongC),
      acrossA(s.acrossA),
      acrossB(s.acrossB),
      acrossC(s.acrossC),
      length(s.segmentLength),
      point(s.pointSegment),
      flat(s.flat),
      joined(s.endJoined),
      rounded(!(s.threadPixels <= 3.0)),
      halfThread(s.threadPixels * 0.5),
      pointAlong(s.threadPixels * -0.25),
      threadSquare(s.threadPixels * s.threadPixels),
      halfReach(s.halfReach),
      twoHalfReach(2.0 * s.halfReach),
      endReach(s.endReach),
      twoReach(2.0 * std::min(s.endReach, s.halfReach)),
      reachVanishes(std::fabs(std::min(s.endReach, s.halfReach)) < 1e-6),
      segmentLightness(s.segmentHLS.lightness)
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

PixelShader::Factors PixelShader::factors(double along, double across) const
{
    const double e = endFactor(along);
    return Factors{flat ? e : roundFactor(across), e};
}

unsigned char PixelShader::lightness(double along, double across) const
{
    return shaded(segmentLightness, factors(along, across));
}

PixelShader::Factors PixelShader::factorsAt(double x, double y) const
{
    if (point) {
        // A dot: fixed darkening, rounding falling off with the distance from its point.
        const double across =
            flat || !rounded ? 0.0 : std::sqrt((x - acrossA) * (x - acrossA) + (y - acrossB) * (y - acrossB));
        return factors(pointAlong, across);
    }
    // The distance across matters only to the rounding.
    return factors(alongAt(x, y), flat || !rounded ? 0.0 : acrossAt(x, y));
}

unsigned char PixelShader::lightnessAt(double x, double y) const
{
    return shaded(segmentLightness, factorsAt(x, y));
}

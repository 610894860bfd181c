#pragma once

#include "shading/ShadingState.h"

// The per-pixel half of the shading (a pixel's place to its shaded lightness
// s), with everything that depends on the segment alone taken from its state
// once, so that each pixel costs only the per-pixel arithmetic. Every
// value is the one the shading rules give step by step: each operation is kept as written,
// on the same operands in the same order; what is taken out of the loop is
// only what is the same for every pixel, and a division by a power of two is
// a multiplication by its exact inverse (the same real number, so the same
// rounded double).
class PixelShader {
public:
    explicit PixelShader(const ShadingState& state);

    double alongAt(double x, double y) const;
    double acrossAt(double x, double y) const;
    double endFactor(double along) const;
    double roundFactor(double across) const;
    // s: the segment's lightness darkened by both factors, 0 to 255.
    unsigned char lightness(double along, double across) const;
    unsigned char lightnessAt(double x, double y) const;

    // The two factors of a pixel, in the order the lightness is multiplied
    // by them: across the thread (the end factor again for flat thread), then along it.
    struct Factors {
        double across;
        double along;
    };
    Factors factors(double along, double across) const;
    Factors factorsAt(double x, double y) const;
    // s from a segment's lightness and a pixel's factors.
    static unsigned char shaded(double segmentLightness, Factors factors)
    {
        // Inside the band both factors are at most 1. Far outside it (a round
        // sequin's ring, shaded with the last segment) they grow without bound:
        // the lightness is held at the segment's own, so the ring keeps the
        // thread's colour instead of turning white.
        const double shaded = (segmentLightness * factors.across) * factors.along;
        return shaded < segmentLightness ? static_cast<unsigned char>(shaded)
                                         : static_cast<unsigned char>(segmentLightness);
    }

    // A divisor, and its inverse when that is exact (a power of two).
    struct Divisor {
        explicit Divisor(double d);
        double divide(double x) const { return exactInverse ? x * inverse : x / value; }

        double value;
        double inverse;
        bool exactInverse;
    };

    double alongA, alongB, alongC;
    double acrossA, acrossB, acrossC;
    Divisor length;
    bool point;
    bool flat;
    bool joined;
    bool rounded;  // threads wider than three pixels
    double halfThread;
    double pointAlong;
    Divisor threadSquare;
    double halfReach;
    double twoHalfReach;
    double endReach;
    Divisor twoReach;
    bool reachVanishes;
    double segmentLightness;
};

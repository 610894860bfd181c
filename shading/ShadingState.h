#pragma once

#include "platform/PixelFormat.h"

#include <cstdint>
#include <cstring>

// Everything the rasterizers and the shading read that changes from segment
// to segment: the thread width in pixels and its flat decision, the colours
// and modes, and the segment's set-up (its line coefficients, reach, joint
// and varied colour). A covering made in one state and carried out later is
// carried out in a copy of it; two coverings in equal states shade alike.
struct ShadingState {
    double threadPixels = 1.0;
    double endReach = 4.0;
    double halfReach = 1.0;
    // alongDistance and acrossDistance: (x * a + y * b + c) / segmentLength.
    // A point segment keeps its point in acrossA, acrossB.
    double alongA = 1.0, alongB = 0.0, alongC = 0.0;
    double acrossA = 0.0, acrossB = 0.0, acrossC = 0.0;
    double segmentLength = 1.0;
    bool flat = false;
    bool pointSegment = true;
    bool endJoined = false;
    // The step r the segment's lightness was varied by (segmentHLS), modulo
    // 10: all that the variation's rules read of it (it is never negative).
    unsigned char variation = 0;
    bool maskMode = false;
    bool ghostMode = false;
    _DRAWHLSAQUAD segmentHLS = {0, 0, 0, 0};
    _DRAWHLSAQUAD colorHLS = {0, 0, 0, 0};
    _DRAWRGBAQUAD color = {0, 0, 0, 255};
    _DRAWRGBAQUAD maskColor = {255, 255, 255, 255};

    // The signed distance of a pixel position from the segment's line.
    double acrossDistance(double x, double y) const { return (x * acrossA + y * acrossB + acrossC) / segmentLength; }
};

// Field by field, each as it is compared on its own (doubles with ==, so
// that 0 and -0 are the same and a NaN never is). A field added above is
// added to one of the two comparisons below.
// A quad's four bytes at once: equal words, equal bytes.
template <typename Quad>
bool sameQuad(Quad p, Quad q)
{
    static_assert(sizeof(Quad) == sizeof(std::uint32_t), "a quad is four bytes");
    std::uint32_t a;
    std::uint32_t b;
    std::memcpy(&a, &p, sizeof a);
    std::memcpy(&b, &q, sizeof b);
    return a == b;
}

// The same thread, colours and modes: all but the segment set up.
inline bool sameThread(const ShadingState& a, const ShadingState& b)
{
    return a.threadPixels == b.threadPixels && a.endReach == b.endReach && a.flat == b.flat &&
           a.maskMode == b.maskMode && a.ghostMode == b.ghostMode && sameQuad(a.colorHLS, b.colorHLS) &&
           sameQuad(a.color, b.color) && sameQuad(a.maskColor, b.maskColor);
}

inline bool operator==(const ShadingState& a, const ShadingState& b)
{
    return sameThread(a, b) && a.halfReach == b.halfReach && a.alongA == b.alongA && a.alongB == b.alongB &&
           a.alongC == b.alongC && a.acrossA == b.acrossA && a.acrossB == b.acrossB && a.acrossC == b.acrossC &&
           a.segmentLength == b.segmentLength && a.pointSegment == b.pointSegment && a.endJoined == b.endJoined && a.variation == b.variation &&
           sameQuad(a.segmentHLS, b.segmentHLS);
}

inline bool operator!=(const ShadingState& a, const ShadingState& b)
{
    return !(a == b);
}

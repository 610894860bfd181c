#include "shading/SegmentSetup.h"

#include "shading/LightnessVariation.h"

#include <climits>
#include <cmath>
#include <cstdlib>

void setUpLine(ShadingState& shading, double x0, double y0, double x1, double y1)
{
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const double len = std::sqrt(dx * dx + dy * dy);

    // acrossDistance: the signed distance from the segment's line.
    shading.acrossA = dy;
    shading.acrossB = -dx;
    shading.acrossC = dx * y0 - dy * x0;
    // alongDistance: 0 at the start point, len at the end point. A (nearly)
    // vertical segment takes 1.0 for dx so that the slope test never divides
    // by zero; its along distance then carries an extra (x - x0) / len.
    shading.alongA = std::fabs(dx) < 1e-6 ? 1.0 : dx;
    shading.alongB = dy;
    shading.alongC = -(x0 * shading.alongA) - dy * y0;
    shading.segmentLength = len;

    if (len < 1e-6) {
        // A point segment is shaded radially around its point.
        shading.acrossA = x0;
        shading.acrossB = y0;
        shading.segmentLength = 1.0;
        shading.pointSegment = true;
    } else {
        shading.pointSegment = false;
    }
    shading.halfReach = (shading.threadPixels + shading.segmentLength) * 0.5;
}

namespace {

// The middle of a pair and whether its points lie apart in x, as the pair
// test takes them.
double middleOf(double a, double b)
{
    return (a + b) * 0.5;
}

bool apartInX(double xa, double xb)
{
    return !(std::fabs(xa - xb) < 1e-6);
}

// The tests of endLiesAlongPair after the two distances, which have no
// effects and so may be made in any order, with the numbers that are the same
// for every pair: the end (ex, ey) in pixels and the segment's slope.
struct PairTest {
    double ex, ey, slope;

    // The squared distance of a point from the end; a point shared by two
    // pairs has it worked out once.
    double toEnd(double x, double y) const { return (ex - x) * (ex - x) + (ey - y) * (ey - y); }

    // The end lies beside the pair's middle (mx, my): nearer to it than to
    // either point (toA, toB from toEnd).
    bool beside(double mx, double my, double toA, double toB) const
    {
        const double toMiddle = toEnd(mx, my);
        return (toMiddle < toB) & (toMiddle < toA);
    }

    // The pair runs nearly parallel with the segment. Only for a pair apart
    // in x: it divides by the difference.
    bool parallel(double xa, double ya, double xb, double yb) const
    {
        return std::fabs((ya - yb) / (xa - xb) - slope) < 0.08;
    }
};

}  // namespace

void RecentPairs::set(const raster::View& view, int slot, double designX, double designY)
{
    x[slot] = view.pixelX(designX);
    y[slot] = view.pixelY(designY);
    pairAt(slot);
    pairAt(slot == kRecentPoints - 1 ? 0 : slot + 1);
}

void RecentPairs::setAll(const raster::View& view, const double* recentX, const double* recentY)
{
    for (int i = 0; i < kRecentPoints; ++i) {
        x[i] = view.pixelX(recentX[i]);
        y[i] = view.pixelY(recentY[i]);
    }
    for (int i = 0; i < kRecentPoints; ++i) {
        pairAt(i);
    }
}

void RecentPairs::pairAt(int slot)
{
    const int before = slot == 0 ? kRecentPoints - 1 : slot - 1;
    middleX[slot] = middleOf(x[slot], x[before]);
    middleY[slot] = middleOf(y[slot], y[before]);
    apart[slot] = apartInX(x[slot], x[before]);
}

// The ring of recent end points is walked as a closed cycle of ten
// neighbouring pairs, newest first; the last pair joins the oldest slot and
// the newest. The ring holds design units; the pairs are tested in pixels,
// where the segment's line lives. The answer is whether any of the ten pairs
// passes, which does not depend on the order they are tried in, nor on the
// order of the tests within a pair (none has an effect): every point's
// distance from the end is worked out once, and the tests that divide come
// last.
bool endJoinsRecent(const ShadingState& shading, const RecentPairs& ring, double endX, double endY)
{
    const PairTest test{endX, endY, shading.alongB / shading.alongA};
    double toEnd[kRecentPoints];
    for (int i = 0; i < kRecentPoints; ++i) {
        toEnd[i] = test.toEnd(ring.x[i], ring.y[i]);
    }
    // The tests without a division first, for every pair; the distances from
    // the segment's line and the slope only for the pairs that passed them.
    bool maybe[kRecentPoints];
    bool any = false;
    for (int a = 0, b = kRecentPoints - 1; a < kRecentPoints; b = a++) {
        maybe[a] = ring.apart[a] & test.beside(ring.middleX[a], ring.middleY[a], toEnd[a], toEnd[b]);
        any |= maybe[a];
    }
    if (!any) {
        return false;
    }
    // The signed distances are compared, not their magnitudes.
    const auto near = [&](int i) { return shading.acrossDistance(ring.x[i], ring.y[i]) <= shading.threadPixels; };
    for (int a = 0, b = kRecentPoints - 1; a < kRecentPoints; b = a++) {
        if (maybe[a] && near(a) && near(b) && test.parallel(ring.x[a], ring.y[a], ring.x[b], ring.y[b])) {
            return true;
        }
    }
    return false;
}

bool endJoinsRecent(const ShadingState& shading, const raster::View& view, const double* recentX,
                    const double* recentY, double endX, double endY)
{
    RecentPairs ring;
    ring.setAll(view, recentX, recentY);
    return endJoinsRecent(shading, ring, endX, endY);
}

bool endLiesAlongPair(const ShadingState& shading, double endX, double endY, double xa, double ya, double xb,
                      double yb)
{
    // The signed distances are compared, not their magnitudes.
    const PairTest test{endX, endY, shading.alongB / shading.alongA};
    return shading.acrossDistance(xa, ya) <= shading.threadPixels &&
           shading.acrossDistance(xb, yb) <= shading.threadPixels &&
           apartInX(xa, xb) &&
           test.beside(middleOf(xa, xb), middleOf(ya, yb), test.toEnd(xa, ya), test.toEnd(xb, yb)) &&
           test.parallel(xa, ya, xb, yb);
}

namespace {

// Truncation toward zero to 32 bits; values beyond that range (or not a
// number, from coordinates that are not) count as the largest int.
int truncatedStep(double v)
{
    return v < static_cast<double>(INT_MAX) + 1.0 ? static_cast<int>(v) : INT_MAX;
}

}  // namespace

int variationValue(bool repeatable, double fromX, double fromY, double toX, double toY)
{
    if (!repeatable) {
        return std::rand();
    }
    // From the stitch's own coordinates, so that a picture comes out the same
    // every time; small values are scaled up to reach a varied digit.
    double v = std::fabs(((((toY + toX) + fromY) + fromX) + fromY * fromX) + toY * toX);
    if (!(v < 1e-6)) {
        for (int i = 0; i < 10 && v <= 10.0; ++i) {
            v *= 10.0;
        }
    }
    return truncatedStep(v);
}

_DRAWHLSAQUAD variedColor(_DRAWHLSAQUAD hls, const ShadingState& shading, bool strong, int r)
{
    const unsigned char l = hls.lightness;
    int pattern = l / 60;
    // Near-white and light yellow threads, whatever their lightness.
    const _DRAWRGBAQUAD color = shading.color;
    if (color.red > 192 && color.green > 192 && color.blue > 192) {
        pattern = 4;
    } else if (color.red > 192 && color.green > 192) {
        pattern = 3;
    }
    hls.lightness = strong ? varyLightnessStrong(l, pattern, r, shading.flat && !shading.endJoined)
                           : varyLightness(l, pattern, r);
    return hls;
}

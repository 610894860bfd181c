#pragma once

#include "platform/PixelFormat.h"
#include "raster/SegmentClip.h"
#include "shading/ShadingState.h"

// Everything the per-pixel shading needs that depends on the segment alone,
// prepared once before the segment is covered: the line coefficients, the
// joint test against the recent end points, and the varied lightness.

// The recent end points the joint test reads: a ring of this many, in design units.
constexpr int kRecentPoints = 10;

// The line coefficients, length, point flag and half reach of the segment
// in pixels, with the thread width in pixels the state holds.
void setUpLine(ShadingState& shading, double x0, double y0, double x1, double y1);

// The ring of recent end points as the joint test reads it: each slot's
// point in pixels and, for the pair each slot makes with the slot before it
// (slot 0 with the last), the pair's middle and whether its points lie apart
// in x. What depends on the ring alone is worked out as its points arrive
// (a slot or two a segment), not for every segment.
struct RecentPairs {
    double x[kRecentPoints];
    double y[kRecentPoints];
    double middleX[kRecentPoints];
    double middleY[kRecentPoints];
    bool apart[kRecentPoints];

    // The slot now holds the point (designX, designY) in design units.
    void set(const raster::View& view, int slot, double designX, double designY);
    // Every slot, from a ring in design units.
    void setAll(const raster::View& view, const double* recentX, const double* recentY);

private:
    void pairAt(int slot);
};

// Whether the stitch end (endX, endY in pixels) joins an earlier stitch: lies
// alongside one of the ten neighbouring pairs of the ring of recent end
// points, which runs close to and nearly parallel with the segment set up.
bool endJoinsRecent(const ShadingState& shading, const RecentPairs& ring, double endX, double endY);
// The same for a ring in design units.
bool endJoinsRecent(const ShadingState& shading, const raster::View& view, const double* recentX,
                    const double* recentY, double endX, double endY);
// The same test for the one pair from A to B (pixels).
bool endLiesAlongPair(const ShadingState& shading, double endX, double endY, double xa, double ya, double xb,
                      double yb);

// The step r that picks the variation: from the stitch's coordinates (its
// previous and current point, design units) when repeatable, or rand().
int variationValue(bool repeatable, double fromX, double fromY, double toX, double toY);
// hls with its lightness varied by step r for the thread colour of the state,
// with the strong steps of flat-when-thin thread when `strong`.
_DRAWHLSAQUAD variedColor(_DRAWHLSAQUAD hls, const ShadingState& shading, bool strong, int r);

#pragma once

#include "raster/SegmentClip.h"
#include "shading/SegmentSetup.h"
#include "shading/ShadingState.h"

// What of a renderer changes while it draws, as one value: where the thread
// is, the ring of recent end points the joint test reads, and the shading
// state (the thread, its colours and modes, the segment set up last). A
// renderer that takes up the state another of the same settings left draws
// from there on exactly what that one would.
class RendererState {
public:
    // The current point (set by moveTo and lineTo) and the target of the
    // latest lineTo, design units.
    double fromX = 0.0;
    double fromY = 0.0;
    double toX = 0.0;
    double toY = 0.0;
    // The ring of recent distinct end points, design units; recentIndex is
    // the slot of the newest.
    double recentX[kRecentPoints] = {};
    double recentY[kRecentPoints] = {};
    int recentIndex = 0;
    ShadingState shading;
    // False until the first segment is set up; until then the segment fields
    // describe a point segment at the origin in the current thread colour.
    bool segmentPrepared = false;

    // Stores the point in the ring unless it equals the newest.
    void rememberPoint(double x, double y);
    // The ring in the pixels of `view`, as the joint test reads it.
    const RecentPairs& recentPairs(const raster::View& view);

    // Whether a renderer in this state draws what one in `other` draws from
    // the same calls on. The rings are compared newest first, as they are
    // read: where each starts in its slots does not matter.
    bool drawsAs(const RendererState& other) const;

private:
    // The ring in pixels, brought up to date only when a joint is tested: a
    // renderer sets up fewer segments than points pass through the ring.
    RecentPairs pairs_{};
    // Points the ring took since pairs_ was brought up to date, at most the
    // ring's size.
    int pairsBehind_ = kRecentPoints;
};

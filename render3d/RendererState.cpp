#include "render3d/RendererState.h"

#include <algorithm>

void RendererState::rememberPoint(double x, double y)
{
    if (x == recentX[recentIndex] && y == recentY[recentIndex]) {
        return;
    }
    recentIndex = (recentIndex + 1) % kRecentPoints;
    recentX[recentIndex] = x;
    recentY[recentIndex] = y;
    pairsBehind_ = std::min(pairsBehind_ + 1, kRecentPoints);
}

const RecentPairs& RendererState::recentPairs(const raster::View& view)
{
    // The slots in the order they took their points, oldest first: the pairs
    // come out as if each had been worked out as its point arrived.
    for (int behind = pairsBehind_; behind > 0; --behind) {
        const int slot = (recentIndex + 1 - behind + kRecentPoints) % kRecentPoints;
        pairs_.set(view, slot, recentX[slot], recentY[slot]);
    }
    pairsBehind_ = 0;
    return pairs_;
}

bool RendererState::drawsAs(const RendererState& other) const
{
    for (int i = 0; i < kRecentPoints; ++i) {
        const int p = (recentIndex - i + kRecentPoints) % kRecentPoints;
        const int q = (other.recentIndex - i + kRecentPoints) % kRecentPoints;
        if (recentX[p] != other.recentX[q] || recentY[p] != other.recentY[q]) {
            return false;
        }
    }
    return fromX == other.fromX && fromY == other.fromY && toX == other.toX && toY == other.toY &&
           shading == other.shading && segmentPrepared == other.segmentPrepared;
}

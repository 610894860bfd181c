/*
 * Plans an animation of a design being sewn and marks the needle in its pictures. sewingFrames
 * decides how many records each frame shows and for how long; a frame's end can go to needlePoint
 * for a design point, and that point to markNeedle, which paints over the drawn picture in place.
 * Ends are counts of records, not indexes.
 */
#include "api/Animation.h"

#include <algorithm>
#include <cmath>

namespace draw3d {

std::vector<SewingFrame> sewingFrames(const Design& design, const SewingPace& pace)
{
    const long long count = static_cast<long long>(design.stitches.size());
    const int n = std::max(pace.frames, 1);
    std::vector<SewingFrame> frames;
    frames.reserve(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) {
        // The product is taken in long long before dividing, so it does not overflow int. Ten
        // records in four frames end at 2, 5, 7 and 10; with fewer records than frames, some ends
        // repeat or are 0.
        frames.push_back(SewingFrame{static_cast<int>(i * count / n), pace.frameSeconds});
    }
    if (pace.pauseAtColour > 0.0) {
        const std::vector<int> ends = colourBlockEnds(design.stitches);
        std::size_t i = 0;
        for (std::size_t b = 0; b + 1 < ends.size(); ++b) {
            while (i < frames.size() && frames[i].end < ends[b]) {
                ++i;
            }
            if (i == frames.size()) {
                break;
            }
            // The frame that passes the block's end stops at it, unless the one before already did.
            if (i > 0 && frames[i - 1].end == ends[b]) {
                continue;
            }
            // The last frame keeps its end so that the animation still finishes on the whole
            // design. With ends 2, 5, 7, 10 and a block ending at 6, the third frame ends at 6
            // instead of 7.
            if (i + 1 < frames.size()) {
                frames[i].end = ends[b];
            }
            frames[i].seconds += pace.pauseAtColour;
        }
    }
    frames.back().seconds += pace.hold;
    return frames;
}

bool needlePoint(const Design& design, int end, double& x, double& y)
{
    if (end < 1 || static_cast<std::size_t>(end) > design.stitches.size()) {
        return false;
    }
    const VStitch& stitch = design.stitches[static_cast<std::size_t>(end) - 1];
    x = stitch.xval();
    y = stitch.yval();
    return true;
}

void markNeedle(DrawBuffer& picture, const Frame& frame, double x, double y)
{
    const int width = picture.getWidth();
    const int height = picture.getHeight();
    const double px = (x - frame.view.x0) * width / (frame.view.x1 - frame.view.x0);
    const double py = (y - frame.view.y0) * height / (frame.view.y1 - frame.view.y0);
    const double radius = std::max(3.0, std::min(width, height) / 80.0);
    const double rim = radius + 1.5;
    // The box is clipped to the picture, so a needle well outside the view leaves the loops empty.
    const int x0 = std::max(0, static_cast<int>(std::floor(px - rim - 1)));
    const int x1 = std::min(width - 1, static_cast<int>(std::ceil(px + rim + 1)));
    const int y0 = std::max(0, static_cast<int>(std::floor(py - rim - 1)));
    const int y1 = std::min(height - 1, static_cast<int>(std::ceil(py + rim + 1)));
    const _DRAWRGBAQUAD dark{32, 32, 32, 255};
    const _DRAWRGBAQUAD light{255, 255, 255, 255};
    for (int j = y0; j <= y1; ++j) {
        for (int i = x0; i <= x1; ++i) {
            const double d = std::hypot(i - px, j - py);
            _DRAWRGBAQUAD& pixel = picture.getPixels()[static_cast<std::size_t>(j) * width + i];
            if (d <= 1.0 || (d >= radius - 1.0 && d <= radius)) {
                pixel = dark;
            } else if (d > radius && d <= rim) {
                pixel = light;
            }
        }
    }
}

}  // namespace draw3d

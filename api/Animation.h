#pragma once

#include "api/Render.h"
#include "platform/DrawBuffer.h"

#include <vector>

namespace draw3d {

// One frame of an animation of the sewing: the design sewn up to `end`
// stitch records, shown for `seconds`.
struct SewingFrame {
    int end;
    double seconds;
};

struct SewingPace {
    int frames = 100;            // frames of sewing
    double frameSeconds = 0.04;  // each frame's time
    double pauseAtColour = 0.0;  // added where a colour block ends
    double hold = 2.0;           // added to the last frame, the whole design
};

// The frames, evenly spread over the records: frame i of n ends at i * count
// / n, so the last is the whole design. With a pause, the frame in which a
// colour block ends is moved to end with the block and shown the longer.
std::vector<SewingFrame> sewingFrames(const Design& design, const SewingPace& pace);

// Where the needle is once `end` records are sewn: the last record's
// point; false before the first.
bool needlePoint(const Design& design, int end, double& x, double& y);

// A small ring around the needle's place, dark with a light rim so that it
// shows on any thread or ground, at the design point (x, y) of the frame.
void markNeedle(DrawBuffer& picture, const Frame& frame, double x, double y);

}  // namespace draw3d

#pragma once

#include "platform/DrawBuffer.h"
#include "platform/Export.h"
#include "platform/GColor.h"

#include <vector>

namespace draw3d {

// Sequins that shine: the renderer draws a sequin as its outline in thread;
// the realistic look fills it under that outline with a metal disc in the
// thread's colour, lit from the light's side, darker toward its rim, with
// its hole open.

// A sequin in pixels of the drawing.
struct SequinDisc {
    double x;
    double y;
    double xRadius;
    double yRadius;
    double holeRadius;
    GColor colour;
    // From the shape table: filled inside its drawn outline (the region the
    // outline closes off around the centre), not as a disc.
    bool shaped;
};

// Fills each sequin where the drawing has no thread yet (thread over and
// under a sequin stays as drawn), in the order given. `lightAngle`: where
// the light comes from, degrees counterclockwise from the right. With
// `tones` (a byte for each byte), the metal's pixels are put through them.
DRAW3D_LOOK_API void shineSequins(DrawBuffer& drawing, const std::vector<SequinDisc>& sequins, double lightAngle,
                                  const unsigned char* tones = nullptr);

}  // namespace draw3d

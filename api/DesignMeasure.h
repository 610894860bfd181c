#pragma once

#include "platform/VStitch.h"
#include "render3d/Draw3DParam.h"

#include <vector>

namespace draw3d {

// What a pass of the stitch interpreter over a design finds: the rectangle
// covered by sewn thread and sequin centres (every stitch point when nothing
// is sewn), whether anything is sewn at all, and the largest sequin radii.
struct DesignMeasure {
    int minX = 0;
    int minY = 0;
    int maxX = 0;
    int maxY = 0;
    unsigned short maxSequinXRadius = 0;
    unsigned short maxSequinYRadius = 0;
    bool sewn = false;  // some thread or sequin leaves a mark
};

// The interpreter is set up as the renderer sets it up from the record.
// The stitches must not be empty.
DesignMeasure measureDesign(std::vector<VStitch>& stitches, const _DRAW3DPARAM& param);

// A sequin as the interpreter reports it, design units, with the palette
// index of the thread it is drawn in; shaped: drawn from the shape table.
struct SequinPlace {
    double x;
    double y;
    double xRadius;
    double yRadius;
    double holeRadius;
    int colour;
    bool shaped;
    // The stitch record that drops it.
    int stitch;
};

// Every sequin of the design in the order it is sewn, the interpreter set
// up as the renderer sets it up from the record.
std::vector<SequinPlace> sequinPlaces(std::vector<VStitch>& stitches, const _DRAW3DPARAM& param);

// The rectangle of every stitch point, whatever its kind (as the device-context entry takes it).
DesignMeasure stitchPointExtent(const std::vector<VStitch>& stitches);

}  // namespace draw3d

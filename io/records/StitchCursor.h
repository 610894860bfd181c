#pragma once

#include "io/records/StitchList.h"
#include "platform/VStitch.h"

#include <cstddef>
#include <string>
#include <vector>

namespace draw3d {

// Turns the relative moves of a stitch file into stitches at absolute
// positions, keeping the current thread colour. Files whose y axis runs up
// (the machine formats) are turned to the library's downward y here, so that
// the picture is never mirrored.
class StitchCursor {
public:
    enum class YAxis { Up, Down };

    explicit StitchCursor(YAxis fileYAxis) : fileYAxis(fileYAxis) {}

    // Moves by (dx, dy) in the file's axes and appends a stitch of these kinds
    // there, in the current colour. Throws BadRecord (at byte `offset`) when
    // the position leaves the range of a stitch coordinate.
    void add(int dx, int dy, unsigned kinds, std::size_t offset);
    // Switches to the next colour index (after 255 comes 0 again).
    void nextColour() { colour = static_cast<unsigned char>(colour + 1); }

    YAxis fileYAxis;
    int x = 0;
    int y = 0;
    unsigned char colour = 0;
    StitchList stitches;
};

// The warning of a file that stops part of the way through a record at `offset`.
std::string endsInsideRecord(std::size_t offset);

}  // namespace draw3d

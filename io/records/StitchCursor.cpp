/*
 * Works out each new position in int and checks it against the range of a short before x, y or the
 * list change, so a move that throws leaves the cursor at its last good stitch.
 */
#include "io/records/StitchCursor.h"

#include "io/records/BadRecord.h"

#include <limits>

namespace draw3d {

void StitchCursor::add(int dx, int dy, unsigned kinds, std::size_t offset)
{
    const int nextX = x + dx;
    // With y at 10, a dy of 4 gives 6 when the file's axis runs up and 14 when it runs down.
    const int nextY = fileYAxis == YAxis::Up ? y - dy : y + dy;
    constexpr int lowest = std::numeric_limits<short>::min();
    constexpr int highest = std::numeric_limits<short>::max();
    if (nextX < lowest || nextX > highest || nextY < lowest || nextY > highest) {
        throw BadRecord("the design runs outside the coordinate range -32768..32767", DesignError::Where::Byte,
                          offset);
    }
    x = nextX;
    y = nextY;
    stitches.emplace_back(static_cast<short>(x), static_cast<short>(y), kinds, colour);
}

std::string endsInsideRecord(std::size_t offset)
{
    return "ends inside a record at byte " + std::to_string(offset) + "; the rest is ignored";
}

}  // namespace draw3d

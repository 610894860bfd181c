/*
 * Builds control records, colour changes and absolute positions out of relative StitchCursor
 * moves, and judges how a file's records end. Whatever adds a stitch goes through
 * StitchCursor::add, which does the range check and throws.
 */
#include "io/records/StitchRecords.h"

#include <algorithm>

namespace draw3d {

void addControl(StitchCursor& cursor, int dx, int dy, unsigned kinds, std::size_t offset)
{
    // Without a move no jump is added, so the control alone marks the point.
    if (dx != 0 || dy != 0) {
        cursor.add(dx, dy, VStitch::Jump, offset);
    }
    cursor.add(0, 0, kinds, offset);
}

void addColourChange(StitchCursor& cursor, int dx, int dy, unsigned char colour, std::size_t offset)
{
    if (dx != 0 || dy != 0) {
        cursor.add(dx, dy, VStitch::Jump, offset);
    }
    cursor.colour = colour;
    cursor.add(0, 0, VStitch::ColorChange, offset);
}

void addAt(StitchCursor& cursor, long long x, long long y, unsigned kinds, std::size_t offset)
{
    // Far-off positions are clamped to a move that is still far out of range,
    // so that StitchCursor reports them without the move overflowing an int.
    constexpr long long limit = 1 << 24;
    const long long dx = x - cursor.x;
    // With y up, the cursor holds the negated file y and add subtracts dy. From cursor.y -30 to
    // file y 50, dy is 20, and -30 - 20 gives -50.
    const long long dy = cursor.fileYAxis == StitchCursor::YAxis::Up ? cursor.y + y : y - cursor.y;
    cursor.add(static_cast<int>(std::clamp(dx, -limit, limit)), static_cast<int>(std::clamp(dy, -limit, limit)),
               kinds, offset);
}

bool onlyPaddingFrom(const std::vector<unsigned char>& bytes, std::size_t after, std::size_t recordSize)
{
    // Testing for the end first keeps the unsigned subtraction from wrapping.
    if (after >= bytes.size() || bytes.size() - after < recordSize) {
        return true;
    }
    return std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(after), bytes.end(),
                       [](unsigned char byte) { return byte == 0x00 || byte == 0x1A; });
}

std::string unfinishedRecords(std::size_t offset, std::size_t fileSize)
{
    if (offset < fileSize) {
        return endsInsideRecord(offset);
    }
    return "no end record before the end of the file at byte " + std::to_string(offset);
}

}  // namespace draw3d

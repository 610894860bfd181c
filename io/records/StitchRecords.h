#pragma once

#include "io/records/StitchCursor.h"

#include <cstddef>
#include <string>
#include <vector>

namespace draw3d {

// Helpers shared by the readers of the machine formats, on top of StitchCursor.

// A control record (stop, end) that also moves the frame: the frame travels
// there first, as a jump, and the control follows at the new point, so that
// no thread is drawn to a point where the needle never went in.
void addControl(StitchCursor& cursor, int dx, int dy, unsigned kinds, std::size_t offset);

// A colour change to this colour index, travelling first as addControl does;
// the travel keeps the colour it leaves.
void addColourChange(StitchCursor& cursor, int dx, int dy, unsigned char colour, std::size_t offset);

// Moves to a position given in the file's axes rather than by a move. A
// position outside the range of a stitch coordinate throws, as StitchCursor::add does.
void addAt(StitchCursor& cursor, long long x, long long y, unsigned kinds, std::size_t offset);

// For recognisers that follow a file's records to their end record: true when
// what comes after that record (from `after`) cannot be more of the design,
// being shorter than a record or only padding (zero bytes, or the 0x1A that
// ends a text header). An end record followed by more records is more likely a
// chance match in another format's data.
bool onlyPaddingFrom(const std::vector<unsigned char>& bytes, std::size_t after, std::size_t recordSize);

// The warning of stitch data that stopped at `offset` without its end record:
// inside a record when bytes are left there, otherwise at the end of the file.
std::string unfinishedRecords(std::size_t offset, std::size_t fileSize);

}  // namespace draw3d

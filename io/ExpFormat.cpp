/*
 * Walks Melco EXP bytes once from the start, feeding each record's move to a StitchCursor that
 * collects the stitches, which go into the Design at the end. A file cut off inside a record adds
 * a warning and keeps what came before, while an unknown command code throws a BadRecord out of
 * the loop for readUpToBadRecord to deal with. Only a file that yields no stitches at all fails
 * outright.
 */
#include "io/BadRecord.h"
#include "io/FormatReaders.h"
#include "io/StitchCursor.h"
#include "io/StitchRecords.h"

#include <optional>
#include <string>

// Melco EXP: no header; a stitch is two signed bytes (dx, dy) in 0.1 mm, y up.
// The byte 0x80 in the x place starts a four-byte command: 0x80, a code and a move.

namespace {

constexpr unsigned char kEscape = 0x80;
constexpr unsigned char kColourChange = 0x01;
constexpr unsigned char kStitch = 0x02;
constexpr unsigned char kJump = 0x04;
constexpr unsigned char kTrim = 0x80;

// Maps 0x00 to 0x7F onto 0 to 127 and 0x80 to 0xFF onto -128 to -1, so 0xFB is a move of -5.
int signedByte(unsigned char byte)
{
    return static_cast<signed char>(byte);
}

Design readExp(const std::vector<unsigned char>& bytes)
{
    Design design;
    design.unitsPerMillimetre = 10.0;
    StitchCursor cursor(StitchCursor::YAxis::Up);
    std::size_t offset = 0;
    const std::optional<BadRecord> fault = readUpToBadRecord(design, [&] {
        while (offset < bytes.size()) {
            // Since 0x80 here always opens a command, a plain stitch cannot move x by -128; as a y
            // byte, 0x80 is an ordinary distance.
            if (bytes[offset] != kEscape) {
                if (offset + 2 > bytes.size()) {
                    design.warnings.push_back(endsInsideRecord(offset));
                    break;
                }
                cursor.add(signedByte(bytes[offset]), signedByte(bytes[offset + 1]), VStitch::Normal, offset);
                offset += 2;
                continue;
            }
            if (offset + 4 > bytes.size()) {
                design.warnings.push_back(endsInsideRecord(offset));
                break;
            }
            const unsigned char code = bytes[offset + 1];
            const int dx = signedByte(bytes[offset + 2]);
            const int dy = signedByte(bytes[offset + 3]);
            switch (code) {
            case kColourChange:
                // EXP names no colour, so each change takes the next index; the cast wraps 255 to
                // 0.
                addColourChange(cursor, dx, dy, static_cast<unsigned char>(cursor.colour + 1), offset);
                break;
            case kStitch:
                cursor.add(dx, dy, VStitch::Normal, offset);
                break;
            case kJump:
                cursor.add(dx, dy, VStitch::Jump, offset);
                break;
            case kTrim:
                // The two bytes after a trim (usually 07 00) are not a move.
                cursor.add(0, 0, VStitch::Trim, offset);
                break;
            default:
                throw BadRecord(unknownBytes("command", {kEscape, code}), DesignError::Where::Byte, offset);
            }
            offset += 4;
        }
    });
    if (cursor.stitches.empty()) {
        throwNothingRead(fault, DesignError("no stitch records", DesignError::Where::Byte, 0));
    }
    design.stitches = std::move(cursor.stitches);
    return design;
}

}  // namespace

DesignFormat expFormat()
{
    // With no header there is no signature to test, hence the null recogniser.
    return DesignFormat{"EXP", {"exp"}, nullptr, readExp};
}

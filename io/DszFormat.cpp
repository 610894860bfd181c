#include "io/BadRecord.h"
#include "io/FormatReaders.h"
#include "io/StitchRecords.h"

// ZSK DSZ: a 512-byte header like DST's, then 3-byte records of the y and x
// distances in 0.1 mm and a control byte. Bit 0x20 of the control makes the y
// move negative (y runs up), bit 0x40 the x move; its low five bits say what
// the record is: 0x00 a stitch, 0x01 a jump, 0x1B a trim, 0x10 or 0x11 the
// end, and any other a needle change, read as a colour change.

namespace {

constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kRecordSize = 3;

constexpr unsigned char kControlMark = 0x80;
constexpr unsigned char kNegativeX = 0x40;
constexpr unsigned char kNegativeY = 0x20;
constexpr unsigned char kRecordKind = 0x1F;
constexpr unsigned char kStitch = 0x00;
constexpr unsigned char kJump = 0x01;
constexpr unsigned char kEnd = 0x10;
constexpr unsigned char kEndJump = 0x11;
constexpr unsigned char kTrim = 0x1B;

bool isEnd(unsigned char control)
{
    const unsigned char kind = control & kRecordKind;
    return kind == kEnd || kind == kEndJump;
}

// The DST-like header says nothing DST does not; the records tell: every
// control byte (the third) has its high bit set and the distances fit in seven bits.
bool recognisesDsz(const std::vector<unsigned char>& bytes)
{
    if (bytes.size() < kHeaderSize + kRecordSize || bytes[0] != 'L' || bytes[1] != 'A' || bytes[2] != ':') {
        return false;
    }
    for (std::size_t i = kHeaderSize; i + kRecordSize <= bytes.size(); i += kRecordSize) {
        if ((bytes[i] & 0x80) != 0 || (bytes[i + 1] & 0x80) != 0 || (bytes[i + 2] & kControlMark) == 0) {
            return false;
        }
        if (isEnd(bytes[i + 2])) {
            return onlyPaddingFrom(bytes, i + kRecordSize, kRecordSize);
        }
    }
    return true;
}

Design readDsz(const std::vector<unsigned char>& bytes)
{
    if (bytes.size() < kHeaderSize) {
        throw DesignError("too short to hold the 512-byte DSZ header", DesignError::Where::Byte, bytes.size());
    }
    Design design;
    StitchCursor cursor(StitchCursor::YAxis::Up);
    bool sewn = false;
    bool ended = false;
    std::size_t offset = kHeaderSize;
    const std::optional<BadRecord> fault = readUpToBadRecord(design, [&] {
        for (; offset + kRecordSize <= bytes.size(); offset += kRecordSize) {
            const unsigned char control = bytes[offset + 2];
            const int dy = (control & kNegativeY) != 0 ? -bytes[offset] : bytes[offset];
            const int dx = (control & kNegativeX) != 0 ? -bytes[offset + 1] : bytes[offset + 1];
            const unsigned char kind = control & kRecordKind;
            if (isEnd(control)) {
                addControl(cursor, dx, dy, VStitch::EndRewind, offset);
                ended = true;
                break;
            }
            if (kind == kStitch) {
                cursor.add(dx, dy, VStitch::Normal, offset);
                sewn = true;
            } else if (kind == kJump) {
                cursor.add(dx, dy, VStitch::Jump, offset);
            } else if (kind == kTrim) {
                cursor.add(dx, dy, dx != 0 || dy != 0 ? VStitch::JumpTrim : VStitch::Trim, offset);
            } else {
                addColourChange(cursor, dx, dy, static_cast<unsigned char>(cursor.colour + 1), offset);
            }
        }
    });
    if (!ended && !fault) {
        design.warnings.push_back(unfinishedRecords(offset, bytes.size()));
    }
    if (!sewn) {
        throwNothingRead(fault,
                         DesignError("no stitch records after the header", DesignError::Where::Byte, kHeaderSize));
    }
    design.stitches = std::move(cursor.stitches);
    return design;
}

}  // namespace

DesignFormat dszFormat()
{
    return DesignFormat{"DSZ", {"dsz"}, recognisesDsz, readDsz};
}

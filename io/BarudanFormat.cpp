#include "io/BadRecord.h"
#include "io/BarudanRecords.h"
#include "io/FormatReaders.h"
#include "io/StitchRecords.h"

#include <optional>

// Barudan's U01 (a 256-byte header) and DSB (a 512-byte header like DST's):
// 3-byte records of a control byte and the y and x distances in 0.1 mm. Bit
// 0x40 of the control makes the y move negative (y runs up), bit 0x20 the x
// move; its low five bits say what the record does.

namespace {

constexpr std::size_t kU01HeaderSize = 256;
constexpr std::size_t kDsbHeaderSize = 512;
constexpr std::size_t kRecordSize = 3;

constexpr unsigned char kNegativeY = 0x40;
constexpr unsigned char kNegativeX = 0x20;
constexpr unsigned char kCommandMask = 0x1F;

// The low five bits of the control byte. Stitches and jumps come at three
// speeds, which a picture does not show.
enum Command : unsigned char {
    kStitch = 0x00,
    kJump = 0x01,
    kFastStitch = 0x02,
    kFastJump = 0x03,
    kSlowStitch = 0x04,
    kSlowJump = 0x05,
    kTrim = 0x06,
    kTrimToo = 0x07,
    kStop = 0x08,
    kFirstNeedle = 0x09,  // needle 1; up to 0x17, needle 15
    kLastNeedle = 0x17,
    kEnd = 0x18,
};

}  // namespace

// The colour index of each needle is the needle's number less one, so that a
// design that returns to a needle returns to its colour.
Design readBarudanRecords(const std::vector<unsigned char>& bytes, std::size_t headerSize, const char* formatName)
{
    if (bytes.size() < headerSize) {
        throw DesignError(std::string("too short to hold the ") + std::to_string(headerSize) + "-byte " + formatName +
                              " header",
                          DesignError::Where::Byte, bytes.size());
    }
    Design design;
    StitchCursor cursor(StitchCursor::YAxis::Up);
    bool sewn = false;
    bool ended = false;
    std::size_t offset = headerSize;
    const std::optional<BadRecord> fault = readUpToBadRecord(design, [&] {
        for (; offset + kRecordSize <= bytes.size(); offset += kRecordSize) {
            const unsigned char control = bytes[offset];
            const int dy = (control & kNegativeY) != 0 ? -bytes[offset + 1] : bytes[offset + 1];
            const int dx = (control & kNegativeX) != 0 ? -bytes[offset + 2] : bytes[offset + 2];
            const unsigned char command = control & kCommandMask;
            switch (command) {
            case kStitch:
            case kFastStitch:
            case kSlowStitch:
                cursor.add(dx, dy, VStitch::Normal, offset);
                sewn = true;
                break;
            case kJump:
            case kFastJump:
            case kSlowJump:
                cursor.add(dx, dy, VStitch::Jump, offset);
                break;
            case kTrim:
            case kTrimToo:
                cursor.add(dx, dy, dx != 0 || dy != 0 ? VStitch::JumpTrim : VStitch::Trim, offset);
                break;
            case kStop:
                addControl(cursor, dx, dy, VStitch::Stop, offset);
                break;
            case kEnd:
                addControl(cursor, dx, dy, VStitch::EndRewind, offset);
                ended = true;
                break;
            default: {
                if (command < kFirstNeedle || command > kLastNeedle) {
                    throw BadRecord(unknownBytes("control byte", {control}), DesignError::Where::Byte, offset);
                }
                const unsigned char colour = static_cast<unsigned char>(command - kFirstNeedle);
                if (sewn && colour != cursor.colour) {
                    addColourChange(cursor, dx, dy, colour, offset);
                    break;
                }
                if (!sewn) {
                    // The needle chosen before the first stitch is the design's
                    // first colour, the colour its drawing starts in.
                    cursor.colour = colour;
                    cursor.stitches.recolourAll(colour);
                }
                if (dx != 0 || dy != 0) {
                    cursor.add(dx, dy, VStitch::Jump, offset);
                }
            }
            }
            if (ended) {
                break;
            }
        }
    });
    if (!ended && !fault) {
        design.warnings.push_back(unfinishedRecords(offset, bytes.size()));
    }
    if (!sewn) {
        throwNothingRead(fault, DesignError(headerSize > 0 ? "no stitch records after the header" : "no stitch records",
                                            DesignError::Where::Byte, headerSize));
    }
    design.stitches = std::move(cursor.stitches);
    return design;
}

namespace {

// The DST-like header says nothing DST does not; the records tell: every
// control byte has its high bit set and the distances fit in seven bits.
bool recognisesDsb(const std::vector<unsigned char>& bytes)
{
    if (bytes.size() < kDsbHeaderSize + kRecordSize || bytes[0] != 'L' || bytes[1] != 'A' || bytes[2] != ':') {
        return false;
    }
    for (std::size_t i = kDsbHeaderSize; i + kRecordSize <= bytes.size(); i += kRecordSize) {
        if ((bytes[i] & 0x80) == 0 || (bytes[i + 1] & 0x80) != 0 || (bytes[i + 2] & 0x80) != 0) {
            return false;
        }
        if ((bytes[i] & kCommandMask) == kEnd) {
            return onlyPaddingFrom(bytes, i + kRecordSize, kRecordSize);
        }
    }
    return true;
}

Design readU01(const std::vector<unsigned char>& bytes)
{
    return readBarudanRecords(bytes, kU01HeaderSize, "U01");
}

Design readDsb(const std::vector<unsigned char>& bytes)
{
    return readBarudanRecords(bytes, kDsbHeaderSize, "DSB");
}

}  // namespace

DesignFormat u01Format()
{
    return DesignFormat{"U01", {"u01"}, nullptr, readU01};
}

DesignFormat dsbFormat()
{
    return DesignFormat{"DSB", {"dsb"}, recognisesDsb, readDsb};
}

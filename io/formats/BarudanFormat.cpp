#include "io/formats/BarudanRecords.h"
#include "io/formats/FormatReaders.h"
#include "io/records/MachineRecords.h"
#include "io/records/StitchRecords.h"

namespace draw3d {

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

namespace {

MachineRecord decodeBarudan(const unsigned char* record)
{
    using Kind = MachineRecord::Command;
    const unsigned char control = record[0];
    const unsigned char command = control & kCommandMask;
    MachineRecord decoded = signedMove(Kind::Unknown, record[2], record[1], control, kNegativeX, kNegativeY);
    switch (command) {
    case kStitch:
    case kFastStitch:
    case kSlowStitch:
        decoded.command = Kind::Stitch;
        break;
    case kJump:
    case kFastJump:
    case kSlowJump:
        decoded.command = Kind::Jump;
        break;
    case kTrim:
    case kTrimToo:
        decoded.command = Kind::Trim;
        break;
    case kStop:
        decoded.command = Kind::Stop;
        break;
    case kEnd:
        decoded.command = Kind::End;
        break;
    default:
        if (command >= kFirstNeedle && command <= kLastNeedle) {
            decoded.command = Kind::Needle;
            decoded.needle = command - kFirstNeedle + 1;
        }
        break;
    }
    return decoded;
}

}  // namespace

// Each needle draws in its own colour (MachineDesign's needles).
Design readBarudanRecords(const std::vector<unsigned char>& bytes, std::size_t headerSize, const char* formatName)
{
    return readRecordsAfterHeader(bytes, formatName, headerSize, kRecordSize, decodeBarudan,
                                  UnknownNaming{"control byte", 1});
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

}  // namespace draw3d

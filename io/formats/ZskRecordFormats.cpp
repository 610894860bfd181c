#include "io/formats/FormatReaders.h"
#include "io/records/MachineRecords.h"
#include "io/records/StitchRecords.h"

namespace draw3d {

// Formats whose 3-byte records are ZSK's: two distances in 0.1 mm and a
// control byte whose bit 0x40 makes the x move negative and 0x20 the y move
// (y runs up). Its low five bits say what the record is: 0x00 a stitch, 0x01
// a jump, 0x1B a trim, 0x10 or 0x11 the end, and any other a needle change,
// read as a change to the next colour. ZSK's DSZ and Gold Thread's GT (a
// 512-byte header like DST's) and Fortron's FXY (256 bytes) write the y
// distance first; Ameco's NEW (a two-byte record count) writes x first. None
// holds colours.

namespace {

using Command = MachineRecord::Command;

constexpr std::size_t kDszHeaderSize = 0x200;
constexpr std::size_t kFxyHeaderSize = 0x100;
constexpr std::size_t kNewHeaderSize = 2;

constexpr unsigned char kRecordKind = 0x1F;

Command zskCommand(unsigned char control)
{
    switch (control & kRecordKind) {
    case 0x00:
        return Command::Stitch;
    case 0x01:
        return Command::Jump;
    case 0x1B:
        return Command::Trim;
    case 0x10:
    case 0x11:
        return Command::End;
    default:
        return Command::ColourChange;
    }
}

MachineRecord decodeYFirst(const unsigned char* record)
{
    return signedMove(zskCommand(record[2]), record[1], record[0], record[2], 0x40, 0x20);
}

MachineRecord decodeXFirst(const unsigned char* record)
{
    return signedMove(zskCommand(record[2]), record[0], record[1], record[2], 0x40, 0x20);
}

// DSZ's and GT's DST-like header says nothing DST does not; the records
// tell: every control byte (the third) has its high bit set and the distances
// fit in seven bits, up to the end record and the padding after it. The two
// formats are told apart by their names (recognition lets the extension
// decide between formats that both take the content); DSZ is the one taken
// otherwise.
bool hasZskRecordsAfterDstHeader(const std::vector<unsigned char>& bytes)
{
    if (bytes.size() < kDszHeaderSize + 3 || bytes[0] != 'L' || bytes[1] != 'A' || bytes[2] != ':') {
        return false;
    }
    for (std::size_t i = kDszHeaderSize; i + 3 <= bytes.size(); i += 3) {
        if ((bytes[i] & 0x80) != 0 || (bytes[i + 1] & 0x80) != 0 || (bytes[i + 2] & 0x80) == 0) {
            return false;
        }
        if (zskCommand(bytes[i + 2]) == Command::End) {
            return onlyPaddingFrom(bytes, i + 3, 3);
        }
    }
    return true;
}

Design readDsz(const std::vector<unsigned char>& bytes)
{
    return readRecordsAfterHeader(bytes, "DSZ", kDszHeaderSize, 3, decodeYFirst);
}

Design readFxy(const std::vector<unsigned char>& bytes)
{
    return readRecordsAfterHeader(bytes, "FXY", kFxyHeaderSize, 3, decodeYFirst);
}

Design readGt(const std::vector<unsigned char>& bytes)
{
    return readRecordsAfterHeader(bytes, "GT", kDszHeaderSize, 3, decodeYFirst);
}

Design readNew(const std::vector<unsigned char>& bytes)
{
    return readRecordsAfterHeader(bytes, "NEW", kNewHeaderSize, 3, decodeXFirst);
}

}  // namespace

DesignFormat dszFormat()
{
    return DesignFormat{"DSZ", {"dsz"}, hasZskRecordsAfterDstHeader, readDsz};
}

DesignFormat fxyFormat()
{
    return DesignFormat{"FXY", {"fxy"}, nullptr, readFxy};
}

DesignFormat gtFormat()
{
    return DesignFormat{"GT", {"gt"}, hasZskRecordsAfterDstHeader, readGt};
}

DesignFormat newFormat()
{
    return DesignFormat{"NEW", {"new"}, nullptr, readNew};
}

}  // namespace draw3d

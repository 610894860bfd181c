#include "io/FormatReaders.h"
#include "io/MachineRecords.h"
#include "io/StitchRecords.h"

// Formats whose 3-byte records are ZSK's: two distances in 0.1 mm and a
// control byte whose bit 0x40 makes the x move negative and 0x20 the y move
// (y runs up). With the low five bits clear the record is a stitch, with 0x01
// a jump; 0x82 stops, 0x9B trims, 0x91 ends, and the other codes from 0x83 to
// 0x9A change the needle, read as a change to the next colour. Fortron's FXY
// (a 256-byte header) and Gold Thread's GT (512 bytes) write the y distance
// first; Ameco's NEW (a two-byte record count) writes x first. None holds colours.

namespace {

using Command = MachineRecord::Command;

constexpr std::size_t kFxyHeaderSize = 0x100;
constexpr std::size_t kGtHeaderSize = 0x200;
constexpr std::size_t kNewHeaderSize = 2;

Command zskCommand(unsigned char control)
{
    switch (control & 0x1F) {
    case 0x00:
        return Command::Stitch;
    case 0x01:
        return Command::Jump;
    default:
        break;
    }
    switch (control) {
    case 0x82:
        return Command::Stop;
    case 0x91:
        return Command::End;
    case 0x9B:
        return Command::Trim;
    default:
        return control >= 0x83 && control <= 0x9A ? Command::ColourChange : Command::Unknown;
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

// A GT with a DST-like header ("LA:") is also a DSZ by its content, which
// the extension then tells apart: the header and records that all decode,
// up to the end record.
bool recognisesGt(const std::vector<unsigned char>& bytes)
{
    if (bytes.size() < kGtHeaderSize + 3 || bytes[0] != 'L' || bytes[1] != 'A' || bytes[2] != ':') {
        return false;
    }
    for (std::size_t i = kGtHeaderSize; i + 3 <= bytes.size(); i += 3) {
        const Command command = zskCommand(bytes[i + 2]);
        if (command == Command::Unknown || (bytes[i] & 0x80) != 0 || (bytes[i + 1] & 0x80) != 0) {
            return false;
        }
        if (command == Command::End) {
            return onlyPaddingFrom(bytes, i + 3, 3);
        }
    }
    return false;
}

Design readFxy(const std::vector<unsigned char>& bytes)
{
    return readRecordsAfterHeader(bytes, "FXY", kFxyHeaderSize, 3, decodeYFirst);
}

Design readGt(const std::vector<unsigned char>& bytes)
{
    return readRecordsAfterHeader(bytes, "GT", kGtHeaderSize, 3, decodeYFirst);
}

Design readNew(const std::vector<unsigned char>& bytes)
{
    return readRecordsAfterHeader(bytes, "NEW", kNewHeaderSize, 3, decodeXFirst);
}

}  // namespace

DesignFormat fxyFormat()
{
    return DesignFormat{"FXY", {"fxy"}, nullptr, readFxy};
}

DesignFormat gtFormat()
{
    return DesignFormat{"GT", {"gt"}, recognisesGt, readGt};
}

DesignFormat newFormat()
{
    return DesignFormat{"NEW", {"new"}, nullptr, readNew};
}

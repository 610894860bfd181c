#include "io/formats/FormatReaders.h"
#include "io/records/MachineRecords.h"

namespace draw3d {

// Mitsubishi MIT: no header, no colours; 2-byte records. Each byte holds a
// distance in 0.2 mm in its low five bits and its sign in bit 0x80 (x first,
// y running up); bits 0x60 of the two bytes together name the record: as a
// four-bit code (those of the first byte high), 7, 5 and 4 are stitches, 12
// a jump, 8 a trim (written before every travel), 0 the end.

namespace {

using Command = MachineRecord::Command;

constexpr std::size_t kRecordSize = 2;
constexpr int kUnitsPerDistance = 2;  // 0.2 mm in 0.1 mm

int distance(unsigned char byte)
{
    const int size = (byte & 0x1F) * kUnitsPerDistance;
    return (byte & 0x80) != 0 ? -size : size;
}

MachineRecord decodeMit(const unsigned char* record)
{
    const unsigned code = (record[0] & 0x60u) >> 3 | (record[1] & 0x60u) >> 5;
    Command command = Command::Unknown;
    switch (code) {
    case 0x4:
    case 0x5:
    case 0x7:
        command = Command::Stitch;
        break;
    case 0xC:
        command = Command::Jump;
        break;
    case 0x8:
        command = Command::Trim;
        break;
    case 0x0:
        command = Command::End;
        break;
    default:
        break;
    }
    return MachineRecord{command, distance(record[0]), distance(record[1])};
}

Design readMit(const std::vector<unsigned char>& bytes)
{
    return readRecordsAfterHeader(bytes, "MIT", 0, kRecordSize, decodeMit);
}

}  // namespace

DesignFormat mitFormat()
{
    return DesignFormat{"MIT", {"mit"}, nullptr, readMit};
}

}  // namespace draw3d

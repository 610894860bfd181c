#include "io/formats/BarudanRecords.h"
#include "io/formats/FormatReaders.h"
#include "io/records/MachineRecords.h"

namespace draw3d {

// DAT, written by two makers' machines, neither with colours; y runs up.
// Barudan's has no header and Barudan's records, whose control byte (the
// first) always has its high bit set. Sunstar's has a 256-byte header, then
// 3-byte records of x and y, each a sign bit (0x80) and a seven-bit size in
// 0.1 mm, and a command byte.

namespace {

using Command = MachineRecord::Command;

constexpr std::size_t kSunstarHeaderSize = 0x100;

MachineRecord decodeSunstar(const unsigned char* record)
{
    Command command = Command::Unknown;
    switch (record[2]) {
    case 0x07:
    case 0x84:  // the first stitch after a travel
        command = Command::Stitch;
        break;
    case 0x04:
        command = Command::Jump;
        break;
    case 0x80:
        command = Command::Trim;
        break;
    case 0x87:
        command = Command::ColourChange;
        break;
    case 0x00:
        command = Command::End;
        break;
    default:
        break;
    }
    MachineRecord decoded{command};
    decoded.dx = signAndSize(record[0]);
    decoded.dy = signAndSize(record[1]);
    return decoded;
}

Design readDat(const std::vector<unsigned char>& bytes)
{
    if (!bytes.empty() && (bytes[0] & 0x80) != 0) {
        return readBarudanRecords(bytes, 0, "DAT");
    }
    return readRecordsAfterHeader(bytes, "DAT", kSunstarHeaderSize, 3, decodeSunstar);
}

}  // namespace

DesignFormat datFormat()
{
    return DesignFormat{"DAT", {"dat"}, nullptr, readDat};
}

}  // namespace draw3d

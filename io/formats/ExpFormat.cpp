#include "io/formats/FormatReaders.h"
#include "io/records/MachineRecords.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace draw3d {

// Melco's records: a stitch is two signed bytes (dx, dy) in 0.1 mm, y up; the
// byte 0x80 in the x place starts a four-byte command, 0x80, a code and a
// move: 80 01 colour change, 80 02 stitch, 80 04 jump, 80 80 trim. There is no
// end record. Melco's EXP is nothing but these records; Data Stitch's STX
// has "STX" and a version, then offsets (little-endian), among them that of
// the stitch data at byte 0x14.

namespace {

using Command = MachineRecord::Command;

constexpr unsigned char kEscape = 0x80;
constexpr std::size_t kStxStitchOffsetField = 0x14;

EscapedRecord decodeMelco(const unsigned char* record, std::size_t available)
{
    constexpr std::size_t size = 4;
    if (available < size) {
        return {MachineRecord{Command::Unknown}, size};
    }
    MachineRecord decoded{Command::Unknown, signedByte(record[2]), signedByte(record[3])};
    switch (record[1]) {
    case 0x01:
        decoded.command = Command::ColourChange;
        break;
    case 0x02:
        decoded.command = Command::Stitch;
        break;
    case 0x04:
        decoded.command = Command::Jump;
        break;
    case 0x80:
        // The two bytes after a trim (usually 07 00) are not a move.
        decoded = MachineRecord{Command::Trim};
        break;
    default:
        break;
    }
    return {decoded, size};
}

Design readMelco(const std::vector<unsigned char>& bytes, std::size_t start)
{
    MachineDesign design(StitchCursor::YAxis::Up, start);
    const std::size_t offset = readEscapedRecords(bytes, start, kEscape, decodeMelco, design);
    return design.finish(offset, bytes.size(), false);
}

Design readExp(const std::vector<unsigned char>& bytes)
{
    return readMelco(bytes, 0);
}

bool recognisesStx(const std::vector<unsigned char>& bytes)
{
    return bytes.size() > kStxStitchOffsetField + 4 && std::memcmp(bytes.data(), "STX", 3) == 0;
}

Design readStx(const std::vector<unsigned char>& bytes)
{
    if (bytes.size() < kStxStitchOffsetField + 4) {
        throw shortHeaderError("STX", kStxStitchOffsetField + 4, bytes.size());
    }
    const unsigned char* field = &bytes[kStxStitchOffsetField];
    const std::uint32_t start = field[0] | field[1] << 8 | field[2] << 16 | static_cast<std::uint32_t>(field[3]) << 24;
    return readMelco(bytes, stitchDataOffset(start, kStxStitchOffsetField + 4, bytes.size(), kStxStitchOffsetField));
}

}  // namespace

DesignFormat expFormat()
{
    return DesignFormat{"EXP", {"exp"}, nullptr, readExp};
}

DesignFormat stxFormat()
{
    return DesignFormat{"STX", {"stx"}, recognisesStx, readStx};
}

}  // namespace draw3d

#include "io/formats/FormatReaders.h"
#include "io/records/ByteReader.h"
#include "io/records/MachineRecords.h"

#include <algorithm>
#include <cstring>

namespace draw3d {

// Formats that list stitches and nothing else, without colours, commands or
// an end record:
//
// SPX: "%spx%" and a header to byte 0x11E, then 9-byte records: 80 2F, a
// 16-bit y and a 16-bit x (big-endian, 0.1 mm, y up), a signed byte that adds
// to y, and 80 0F.
//
// Pfaff MAX: the number of stitches at byte 0xD5 (little-endian), then each
// stitch's position as 8 bytes: x and y as 24-bit signed numbers in 0.1 mm
// (y running down, as its DST twin shows), each followed by a byte.
//
// Brother PMV, a sewing machine's stitch pattern: "#PMV" and, from byte 0x64,
// blocks of a stitch count and a byte length (16 bits each), the stitches two
// bytes each: a 6-bit signed x move and a 5-bit signed y position (y up), in
// quarter millimetres. The tables after the stitches are blocks whose length
// is not that of their stitches.

namespace {

using Command = MachineRecord::Command;

constexpr std::size_t kSpxHeaderSize = 0x11E;
constexpr std::size_t kSpxRecordSize = 9;
constexpr std::size_t kMaxCountField = 0xD5;
constexpr std::size_t kMaxRecordSize = 8;
constexpr std::size_t kPmvBlocks = 0x64;
constexpr double kPmvUnitsPerMillimetre = 4.0;

MachineRecord decodeSpx(const unsigned char* record)
{
    if (record[0] != 0x80 || record[1] != 0x2F || record[7] != 0x80 || record[8] != 0x0F) {
        return MachineRecord{Command::Unknown};
    }
    const int y = static_cast<short>(record[2] << 8 | record[3]);
    const int x = static_cast<short>(record[4] << 8 | record[5]);
    return MachineRecord{Command::Stitch, x, y + signedByte(record[6])};
}

bool recognisesSpx(const std::vector<unsigned char>& bytes)
{
    return bytes.size() >= kSpxHeaderSize && std::memcmp(bytes.data(), "%spx%", 5) == 0;
}

Design readSpx(const std::vector<unsigned char>& bytes)
{
    if (bytes.size() < kSpxHeaderSize) {
        throw shortHeaderError("SPX", kSpxHeaderSize, bytes.size());
    }
    MachineDesign design(StitchCursor::YAxis::Up, kSpxHeaderSize);
    const std::size_t offset = readFixedRecords(bytes, kSpxHeaderSize, kSpxRecordSize, decodeSpx, design);
    return design.finish(offset, bytes.size(), false);
}

long long signed24(const unsigned char* bytes)
{
    const long value = bytes[0] | bytes[1] << 8 | bytes[2] << 16;
    return (value & 0x800000) != 0 ? value - 0x1000000 : value;
}

Design readMax(const std::vector<unsigned char>& bytes)
{
    ByteReader header(bytes, kMaxCountField, "the MAX header");
    const std::uint32_t count = header.u32le();
    const std::size_t start = header.position();
    MachineDesign design(StitchCursor::YAxis::Down, start);
    std::size_t offset = start;
    for (std::uint32_t i = 0; i < count && !design.over(); ++i) {
        if (offset + kMaxRecordSize > bytes.size()) {
            design.cutShort(offset);
            break;
        }
        design.stitchAt(signed24(&bytes[offset]), signed24(&bytes[offset + 4]), offset);
        offset += kMaxRecordSize;
    }
    // The records end where the count says; bytes after them are not records.
    return design.finish(offset, offset, false);
}

bool recognisesPmv(const std::vector<unsigned char>& bytes)
{
    return bytes.size() >= kPmvBlocks && std::memcmp(bytes.data(), "#PMV", 4) == 0;
}

Design readPmv(const std::vector<unsigned char>& bytes)
{
    if (bytes.size() < kPmvBlocks) {
        throw shortHeaderError("PMV", kPmvBlocks, bytes.size());
    }
    MachineDesign design(StitchCursor::YAxis::Up, kPmvBlocks);
    design.setUnitsPerMillimetre(kPmvUnitsPerMillimetre);
    long long x = 0;
    std::size_t offset = kPmvBlocks;
    while (!design.over() && offset + 4 <= bytes.size()) {
        const std::size_t count = bytes[offset] | bytes[offset + 1] << 8;
        const std::size_t length = bytes[offset + 2] | bytes[offset + 3] << 8;
        if (length != 2 * count) {
            break;
        }
        for (std::size_t stitch = offset + 4; stitch < offset + 4 + length && !design.over(); stitch += 2) {
            if (stitch + 2 > bytes.size()) {
                design.cutShort(stitch);
                break;
            }
            const int dx = bytes[stitch] > 32 ? bytes[stitch] - 64 : bytes[stitch];
            const int y = bytes[stitch + 1] > 16 ? bytes[stitch + 1] - 32 : bytes[stitch + 1];
            x += dx;
            design.stitchAt(x, y, stitch);
        }
        offset += 4 + length;
    }
    // The stitches end at the first block that is not one of stitches (or at the file's end).
    return design.finish(offset, std::min(offset, bytes.size()), false);
}

}  // namespace

DesignFormat spxFormat()
{
    return DesignFormat{"SPX", {"spx"}, recognisesSpx, readSpx};
}

DesignFormat maxFormat()
{
    return DesignFormat{"MAX", {"max"}, nullptr, readMax};
}

DesignFormat pmvFormat()
{
    return DesignFormat{"PMV", {"pmv"}, recognisesPmv, readPmv};
}

}  // namespace draw3d

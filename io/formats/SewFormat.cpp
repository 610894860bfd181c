#include "io/formats/FormatReaders.h"
#include "io/records/BadRecord.h"
#include "io/records/ByteReader.h"
#include "io/records/StitchRecords.h"
#include "io/threads/ColourBlocks.h"
#include "io/threads/ThreadCharts.h"

// Janome SEW, little-endian: the number of colours and each colour block's
// index into the SEW thread chart, then, from byte 0x1D78, stitches of two
// signed bytes (dx, dy) in 0.1 mm with y running up; 0x80 in the x place
// starts a four-byte command: 0x80, a code and a move. A code with bit 0x01
// changes colour, 0x02 and 0x04 travel; 0x80 0x10 (two bytes) is the end, after
// which writers pad with zeros.

namespace {

constexpr std::size_t kStitchData = 0x1D78;

constexpr unsigned char kEscape = 0x80;
constexpr unsigned char kColourChange = 0x01;
constexpr unsigned char kJump = 0x02;
constexpr unsigned char kJumpToo = 0x04;
constexpr unsigned char kEnd = 0x10;

int signedByte(unsigned char byte)
{
    return static_cast<signed char>(byte);
}

Design readSew(const std::vector<unsigned char>& bytes)
{
    ByteReader header(bytes, 0, "the SEW header", kStitchData);
    const unsigned colourCount = header.u16le();
    std::vector<ThreadProperty> blockThreads;
    for (unsigned i = 0; i < colourCount; ++i) {
        blockThreads.push_back(sewChartThread(static_cast<long>(header.u16le())));
    }
    if (bytes.size() < kStitchData) {
        throw DesignError("too short to hold the SEW header, which ends at byte 7544", DesignError::Where::Byte,
                          bytes.size());
    }
    Design design;
    StitchCursor cursor(StitchCursor::YAxis::Up);
    std::size_t offset = kStitchData;
    bool sewn = false;
    bool ended = false;
    const std::optional<BadRecord> fault = readUpToBadRecord(design, [&] {
        while (offset + 2 <= bytes.size()) {
            if (bytes[offset] != kEscape) {
                cursor.add(signedByte(bytes[offset]), signedByte(bytes[offset + 1]), VStitch::Normal, offset);
                sewn = true;
                offset += 2;
                continue;
            }
            const unsigned char code = bytes[offset + 1];
            if (code == kEnd) {
                cursor.add(0, 0, VStitch::EndRewind, offset);
                ended = true;
                break;
            }
            if (offset + 4 > bytes.size()) {
                break;
            }
            const int dx = signedByte(bytes[offset + 2]);
            const int dy = signedByte(bytes[offset + 3]);
            if ((code & kColourChange) != 0) {
                addColourChange(cursor, dx, dy, static_cast<unsigned char>(cursor.colour + 1), offset);
            } else if (code == kJump || code == kJumpToo) {
                cursor.add(dx, dy, VStitch::Jump, offset);
            } else {
                throw BadRecord(unknownBytes("command", {kEscape, code}), DesignError::Where::Byte, offset);
            }
            offset += 4;
        }
    });
    if (!sewn) {
        throwNothingRead(fault, DesignError("no stitch records", DesignError::Where::Byte, kStitchData));
    }
    if (!fault && !ended) {
        design.warnings.push_back(unfinishedRecords(offset, bytes.size()));
    }
    design.stitches = std::move(cursor.stitches);
    assignBlockThreads(design, blockThreads);
    design.threadsFromChart = !design.threads.empty();
    return design;
}

}  // namespace

DesignFormat sewFormat()
{
    return DesignFormat{"SEW", {"sew"}, nullptr, readSew};
}

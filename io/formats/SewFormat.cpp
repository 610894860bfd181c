#include "io/formats/FormatReaders.h"
#include "io/records/BadRecord.h"
#include "io/records/ByteReader.h"
#include "io/records/EscapedRecords.h"
#include "io/records/StitchRecords.h"
#include "io/threads/ColourBlocks.h"
#include "io/threads/ThreadCharts.h"

namespace draw3d {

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

// A command is four bytes with its move, but for the two-byte end.
std::size_t recordSize(const unsigned char* record, std::size_t)
{
    if (record[0] != kEscape) {
        return 0;
    }
    return record[1] == kEnd ? 2 : 4;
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
    const auto stitch = [&](int dx, int dy, std::size_t at) {
        cursor.add(dx, dy, VStitch::Normal, at);
        sewn = true;
        return true;
    };
    const auto command = [&](const unsigned char* record, std::size_t at) {
        const unsigned char code = record[1];
        if (code == kEnd) {
            cursor.add(0, 0, VStitch::EndRewind, at);
            ended = true;
            return false;
        }
        const int dx = signedByte(record[2]);
        const int dy = signedByte(record[3]);
        if ((code & kColourChange) != 0) {
            addColourChange(cursor, dx, dy, static_cast<unsigned char>(cursor.colour + 1), at);
        } else if (code == kJump || code == kJumpToo) {
            cursor.add(dx, dy, VStitch::Jump, at);
        } else {
            throw BadRecord(unknownBytes("command", {kEscape, code}), DesignError::Where::Byte, at);
        }
        return true;
    };
    const std::optional<BadRecord> fault = readUpToBadRecord(
        design, [&] { offset = readEscapedRecords(bytes, kStitchData, bytes.size(), recordSize, stitch, command); });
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

}  // namespace draw3d

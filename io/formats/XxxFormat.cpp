#include "io/formats/FormatReaders.h"
#include "io/records/BadRecord.h"
#include "io/records/ByteReader.h"
#include "io/records/EscapedRecords.h"
#include "io/records/StitchRecords.h"
#include "io/threads/ColourBlocks.h"

#include <optional>

namespace draw3d {

// Singer XXX, little-endian: a 256-byte header holding the number of colours
// at byte 0x27; then the stitches, two signed bytes (dx, dy) in 0.1 mm with y
// running up. 0x7F starts a four-byte command (0x7F, a code, dx, dy), 0x7D and
// 0x7E a five-byte long move (the byte, then dx and dy as 16-bit numbers).
// After the end command come two bytes and the colours, four bytes each:
// one unused, then red, green and blue.

namespace {

constexpr std::size_t kColourCountField = 0x27;
constexpr std::size_t kHeaderSize = 0x100;

constexpr unsigned char kCommand = 0x7F;
constexpr unsigned char kLongMove = 0x7D;
constexpr unsigned char kLongMoveToo = 0x7E;

constexpr unsigned char kJump = 0x01;
constexpr unsigned char kTrim = 0x03;
// Colour changes are written as 0x08 plus the new needle's number, up to
// 0x7E; 0x18 among them is the end.
constexpr unsigned char kFirstColourChange = 0x08;
constexpr unsigned char kEnd = 0x18;
constexpr unsigned char kEndToo = 0x7F;

constexpr std::size_t kBeforeColours = 2;
constexpr std::size_t kColourSize = 4;

std::size_t recordSize(const unsigned char* record, std::size_t)
{
    if (record[0] == kLongMove || record[0] == kLongMoveToo) {
        return 5;
    }
    return record[0] == kCommand ? 4 : 0;
}

bool isColourChange(unsigned char code)
{
    return code >= kFirstColourChange && code != kEnd && code != kEndToo;
}

// The colours after the end command; as many as the header says and the file holds.
std::vector<ThreadProperty> trailingColours(const std::vector<unsigned char>& bytes, std::size_t offset,
                                            std::size_t count)
{
    std::vector<ThreadProperty> threads;
    for (std::size_t i = offset + kBeforeColours; threads.size() < count && i + kColourSize <= bytes.size();
         i += kColourSize) {
        threads.emplace_back(GColor(bytes[i + 1], bytes[i + 2], bytes[i + 3]));
    }
    return threads;
}

Design readXxx(const std::vector<unsigned char>& bytes)
{
    if (bytes.size() < kHeaderSize) {
        throw DesignError("too short to hold the 256-byte XXX header", DesignError::Where::Byte, bytes.size());
    }
    const std::size_t colourCount = bytes[kColourCountField] | bytes[kColourCountField + 1] << 8;
    Design design;
    StitchCursor cursor(StitchCursor::YAxis::Up);
    std::size_t offset = kHeaderSize;
    bool ended = false;
    const auto stitch = [&](int dx, int dy, std::size_t at) {
        cursor.add(dx, dy, VStitch::Normal, at);
        return true;
    };
    const auto command = [&](const unsigned char* record, std::size_t at) {
        if (record[0] != kCommand) {
            cursor.add(signedWord(record + 1), signedWord(record + 3), VStitch::Jump, at);
            return true;
        }
        const unsigned char code = record[1];
        const int dx = signedByte(record[2]);
        const int dy = signedByte(record[3]);
        if (code == kEnd || code == kEndToo) {
            cursor.add(0, 0, VStitch::EndRewind, at);
            ended = true;
            return false;
        }
        if (code == kJump) {
            cursor.add(dx, dy, VStitch::Jump, at);
        } else if (code == kTrim) {
            cursor.add(dx, dy, dx != 0 || dy != 0 ? VStitch::JumpTrim : VStitch::Trim, at);
        } else if (isColourChange(code)) {
            addColourChange(cursor, dx, dy, static_cast<unsigned char>(cursor.colour + 1), at);
        } else {
            throw BadRecord(unknownBytes("command", {kCommand, code}), DesignError::Where::Byte, at);
        }
        return true;
    };
    // Once the end is read, the offset is where the colours' part begins.
    const std::optional<BadRecord> fault = readUpToBadRecord(
        design, [&] { offset = readEscapedRecords(bytes, kHeaderSize, bytes.size(), recordSize, stitch, command); });
    if (!ended && !fault) {
        design.warnings.push_back(unfinishedRecords(offset, bytes.size()));
    }
    if (cursor.stitches.empty() || (ended && cursor.stitches.size() == 1)) {
        throwNothingRead(fault,
                         DesignError("no stitch records after the header", DesignError::Where::Byte, kHeaderSize));
    }
    design.stitches = std::move(cursor.stitches);
    if (ended) {
        assignBlockThreads(design, trailingColours(bytes, offset, colourCount));
    }
    return design;
}

}  // namespace

DesignFormat xxxFormat()
{
    return DesignFormat{"XXX", {"xxx"}, nullptr, readXxx};
}

}  // namespace draw3d

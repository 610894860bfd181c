#include "io/formats/FormatReaders.h"
#include "io/records/BadRecord.h"
#include "io/records/StitchRecords.h"
#include "io/threads/ColourBlocks.h"

#include <optional>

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

int signedByte(unsigned char byte)
{
    return static_cast<signed char>(byte);
}

int signedWord(const unsigned char* bytes)
{
    return static_cast<short>(bytes[0] | bytes[1] << 8);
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
    std::size_t recordEnd = offset;
    bool ended = false;
    const std::optional<BadRecord> fault = readUpToBadRecord(design, [&] {
        while (offset < bytes.size()) {
            const unsigned char first = bytes[offset];
            const std::size_t size = first == kLongMove || first == kLongMoveToo ? 5 : first == kCommand ? 4 : 2;
            if (offset + size > bytes.size()) {
                break;
            }
            const unsigned char* record = &bytes[offset];
            recordEnd = offset + size;
            if (size == 5) {
                cursor.add(signedWord(record + 1), signedWord(record + 3), VStitch::Jump, offset);
            } else if (size == 2) {
                cursor.add(signedByte(record[0]), signedByte(record[1]), VStitch::Normal, offset);
            } else {
                const unsigned char code = record[1];
                const int dx = signedByte(record[2]);
                const int dy = signedByte(record[3]);
                if (code == kEnd || code == kEndToo) {
                    cursor.add(0, 0, VStitch::EndRewind, offset);
                    ended = true;
                    break;
                }
                if (code == kJump) {
                    cursor.add(dx, dy, VStitch::Jump, offset);
                } else if (code == kTrim) {
                    cursor.add(dx, dy, dx != 0 || dy != 0 ? VStitch::JumpTrim : VStitch::Trim, offset);
                } else if (isColourChange(code)) {
                    addColourChange(cursor, dx, dy, static_cast<unsigned char>(cursor.colour + 1), offset);
                } else {
                    throw BadRecord(unknownBytes("command", {kCommand, code}), DesignError::Where::Byte, offset);
                }
            }
            offset = recordEnd;
        }
    });
    if (!ended && !fault) {
        design.warnings.push_back(unfinishedRecords(offset, bytes.size()));
    }
    if (cursor.stitches.empty() || (ended && cursor.stitches.size() == 1)) {
        throwNothingRead(fault,
                         DesignError("no stitch records after the header", DesignError::Where::Byte, kHeaderSize));
    }
    design.stitches = std::move(cursor.stitches);
    if (ended) {
        assignBlockThreads(design, trailingColours(bytes, recordEnd, colourCount));
    }
    return design;
}

}  // namespace

DesignFormat xxxFormat()
{
    return DesignFormat{"XXX", {"xxx"}, nullptr, readXxx};
}

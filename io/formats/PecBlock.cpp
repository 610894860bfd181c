/*
 * Decodes a PEC block into a design and a list of chart indices. readPecBlock checks the block's
 * mark, takes the colour table and passes the fixed place of the stitch data to readPecStitches.
 * That function walks the codes, reading each move as two coordinates, gathers stitches in a
 * cursor and hands them to the design once the walk is over. Chart indices become threads only in
 * pecChartThreads, which callers run separately.
 */
#include "io/formats/PecBlock.h"
#include "io/records/BadRecord.h"

#include "io/records/ByteReader.h"
#include "io/records/StitchRecords.h"
#include "io/threads/ThreadCharts.h"

#include <optional>

namespace draw3d {

namespace {

// Both offsets count from the "LA:" of the block, not from the start of the file.
constexpr std::size_t kColourCountOffset = 48;
constexpr std::size_t kStitchDataOffset = 528;
constexpr unsigned kNoColours = 0xFF;

constexpr unsigned char kEnd = 0xFF;
constexpr unsigned char kColourChange = 0xFE;
constexpr unsigned char kColourChangeSecond = 0xB0;
constexpr unsigned char kLongForm = 0x80;
constexpr unsigned char kJumpFlag = 0x10;
constexpr unsigned char kTrimFlag = 0x20;

// One coordinate of a move: a 7-bit value in one byte, or (first byte with the
// high bit set) a 12-bit value in two bytes whose first byte carries the flags.
struct Coordinate {
    int value;
    std::size_t size;
    unsigned char flags;
};

// False when the file ends inside the coordinate.
bool readCoordinate(const std::vector<unsigned char>& bytes, std::size_t offset, Coordinate& out)
{
    if (offset >= bytes.size()) {
        return false;
    }
    const unsigned char first = bytes[offset];
    // Bit 0x40 is the sign of the short form, giving -64 to 63: 0x3F is 63, 0x7F is 127 - 128 =
    // -1.
    if ((first & kLongForm) == 0) {
        out = Coordinate{(first & 0x40) != 0 ? first - 0x80 : first, 1, 0};
        return true;
    }
    if (offset + 1 >= bytes.size()) {
        return false;
    }
    // The mask drops the flag bits before the sign is taken, giving -2048 to 2047: 0x8F 0xFF is
    // 4095 - 4096 = -1.
    const int twelveBits = (first & 0x0F) << 8 | bytes[offset + 1];
    out = Coordinate{(twelveBits & 0x800) != 0 ? twelveBits - 0x1000 : twelveBits, 2,
                     static_cast<unsigned char>(first & (kJumpFlag | kTrimFlag))};
    return true;
}

}  // namespace

PecBlock readPecBlock(const std::vector<unsigned char>& bytes, std::size_t start)
{
    ByteReader header(bytes, start, "the PEC header");
    if (header.text(3) != "LA:") {
        throw DesignError("no PEC block at this place (a PEC block begins with \"LA:\")", DesignError::Where::Byte,
                          start);
    }
    header.skip(kColourCountOffset - 3);
    const unsigned colourCount = header.u8();
    PecBlock block;
    // The byte holds the number of entries less one: 0 means one entry, 254 means 255.
    const unsigned tableSize = colourCount == kNoColours ? 0 : colourCount + 1;
    for (unsigned i = 0; i < tableSize; ++i) {
        block.colourTable.push_back(header.u8());
    }
    header.seek(start);
    header.skip(kStitchDataOffset);

    // The thumbnail offset and the sizes in the header are not trusted: the
    // stitch data runs to its end code.
    readPecStitches(bytes, start + kStitchDataOffset, block.design, "the PEC block");
    return block;
}

void readPecStitches(const std::vector<unsigned char>& bytes, std::size_t start, Design& design, const char* part)
{
    StitchCursor cursor(StitchCursor::YAxis::Down);
    std::size_t offset = start;
    bool ended = false;
    // The cursor lives outside the lambda, so stitches gathered before a bad record are kept.
    const std::optional<BadRecord> fault = readUpToBadRecord(design, [&] {
        while (offset < bytes.size()) {
            const unsigned char first = bytes[offset];
            if (first == kEnd) {
                cursor.add(0, 0, VStitch::EndRewind, offset);
                ended = true;
                break;
            }
            // This code and the end code have the high bit set, so they must be tested before a
            // coordinate is read, or they would pass for long forms.
            if (first == kColourChange) {
                if (offset + 3 > bytes.size()) {
                    break;
                }
                if (bytes[offset + 1] != kColourChangeSecond) {
                    throw BadRecord(unknownBytes("PEC code", {kColourChange, bytes[offset + 1]}), DesignError::Where::Byte,
                                    offset);
                }
                cursor.nextColour();
                cursor.add(0, 0, VStitch::ColorChange, offset);
                offset += 3;
                continue;
            }
            Coordinate x{};
            Coordinate y{};
            // y begins where x ends, one or two bytes on, so x has to be read first.
            if (!readCoordinate(bytes, offset, x) || !readCoordinate(bytes, offset + x.size, y)) {
                break;
            }
            // Either coordinate may carry the flags; a trim wins when both flags are set.
            const unsigned char flags = x.flags | y.flags;
            // A trimmed move cuts the thread and travels; a jump travels with it.
            const unsigned kinds = (flags & kTrimFlag) != 0   ? VStitch::JumpTrim
                                   : (flags & kJumpFlag) != 0 ? VStitch::Jump
                                                              : VStitch::Normal;
            cursor.add(x.value, y.value, kinds, offset);
            offset += x.size + y.size;
        }
    });
    // Reached when the data runs out before an end code, also in the middle of a record.
    if (!ended && !fault) {
        design.warnings.push_back(unfinishedRecords(offset, bytes.size()));
    }
    // The end code adds an entry of its own, so a single entry after it means no stitches.
    if (cursor.stitches.empty() || (ended && cursor.stitches.size() == 1)) {
        throwNothingRead(fault, DesignError(std::string("no stitch records in ") + part, DesignError::Where::Byte, start));
    }
    design.stitches = std::move(cursor.stitches);
}

std::vector<ThreadProperty> pecChartThreads(const std::vector<unsigned>& colourTable)
{
    std::vector<ThreadProperty> threads;
    for (unsigned index : colourTable) {
        threads.push_back(pecChartThread(static_cast<long>(index)));
    }
    return threads;
}

}  // namespace draw3d

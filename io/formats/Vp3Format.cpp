#include "io/formats/FormatReaders.h"
#include "io/records/BadRecord.h"
#include "io/records/ByteReader.h"
#include "io/records/EscapedRecords.h"
#include "io/records/StitchRecords.h"
#include "io/records/TextEncoding.h"
#include "io/threads/ColourBlocks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace draw3d {

// VP3, big-endian: "%vsm%", a file block and within it a design block with the
// design's centre, then the colour blocks. Each colour block gives its start
// (in micrometres from the centre, y running up), its thread (colour, code,
// name) and its stitches: two signed bytes (dx, dy) in 0.1 mm with y running
// down, where 0x80 in the x place starts a command.

namespace {

constexpr char kSignature[] = "%vsm%";
constexpr unsigned char kFileBlockTag[] = {0x00, 0x02, 0x00};
constexpr unsigned char kDesignBlockTag[] = {0x00, 0x03, 0x00};
constexpr unsigned char kColourBlockTag[] = {0x00, 0x05, 0x00};
constexpr unsigned char kStitchBlockTag[] = {0x00, 0x01, 0x00};
constexpr char kThreadSectionMark[] = "xxPP";

// Between the file block's comment and the design block: the extents, the
// stitch count and five bytes, none of them needed.
constexpr std::size_t kFileBlockFields = 25;
// How far into the design block the thread section's mark may lie.
constexpr std::size_t kDesignBlockSearch = 1024;
// The three bytes (0a f6 00) between the stitch data's length and its first stitch.
constexpr std::size_t kStitchBlockPrefix = 3;

constexpr unsigned char kEscape = 0x80;
constexpr unsigned char kLongMove = 0x01;
constexpr unsigned char kLongMoveEnd = 0x02;
constexpr unsigned char kTrim = 0x03;

constexpr double kMicrometresPerUnit = 100.0;

bool recognisesVp3(const std::vector<unsigned char>& bytes)
{
    return bytes.size() >= 5 && std::memcmp(bytes.data(), kSignature, 5) == 0;
}

bool hasTag(const std::vector<unsigned char>& bytes, std::size_t offset, const unsigned char (&tag)[3])
{
    return offset <= bytes.size() && bytes.size() - offset >= 3 && std::memcmp(&bytes[offset], tag, 3) == 0;
}

void expectTag(ByteReader& reader, const unsigned char (&tag)[3], const char* what)
{
    const std::size_t offset = reader.position();
    if (std::memcmp(reader.text(3).data(), tag, 3) != 0) {
        char message[96];
        std::snprintf(message, sizeof message, "%s does not begin with its tag %02x %02x %02x", what, tag[0], tag[1],
                      tag[2]);
        throw DesignError(message, DesignError::Where::Byte, offset);
    }
}

// A string: a two-byte length, then that many bytes.
std::string vp3String(ByteReader& reader)
{
    return reader.text(reader.u16be());
}

// Rounded once, from the sum of the micrometre values that make up a place,
// so that no place is off by the rounding of each part.
long long designUnits(long long micrometres)
{
    return std::llround(static_cast<double>(micrometres) / kMicrometresPerUnit);
}

ThreadProperty readThread(ByteReader& reader)
{
    const unsigned colours = reader.u8();
    reader.skip(1);  // how the colours of a multi-coloured thread change
    GColor colour = GColor::MediumGrey;
    for (unsigned i = 0; i < colours; ++i) {
        const unsigned char red = static_cast<unsigned char>(reader.u8());
        const unsigned char green = static_cast<unsigned char>(reader.u8());
        const unsigned char blue = static_cast<unsigned char>(reader.u8());
        reader.skip(3);  // the colour's share of the thread
        if (i == 0) {
            colour = GColor(red, green, blue);
        }
    }
    reader.skip(2);  // thread type and weight
    const std::string code = vp3String(reader);
    const std::string name = vp3String(reader);
    vp3String(reader);  // brand
    return ThreadProperty(colour, asUtf8(name), asUtf8(code));
}

// The header of a colour block, up to its stitches.
struct ColourBlock {
    std::size_t start = 0;
    std::size_t statedEnd = 0;
    std::int32_t startX = 0;  // micrometres from the design's centre, y up
    std::int32_t startY = 0;
    ThreadProperty thread;
    std::size_t stitchEnd = 0;
};

// Reads the header of colour block `number` (counted from 1); the reader is left at its stitches.
ColourBlock readColourBlock(ByteReader& reader, unsigned number)
{
    const std::string name = "colour block " + std::to_string(number);
    reader.setPart(name);
    ColourBlock block;
    block.start = reader.position();
    expectTag(reader, kColourBlockTag, name.c_str());
    const std::uint32_t statedLength = reader.u32be();
    block.statedEnd = partEnd(reader.position(), statedLength);
    block.startX = reader.s32be();
    block.startY = reader.s32be();
    block.thread = readThread(reader);
    reader.skip(8);  // how far the block's stitches move the frame
    expectTag(reader, kStitchBlockTag, "the stitch data");
    const std::uint32_t stitchLength = reader.u32be();
    block.stitchEnd = partEnd(reader.position(), stitchLength);
    reader.skip(kStitchBlockPrefix);
    return block;
}

// A long move is six bytes, every other command two.
std::size_t recordSize(const unsigned char* record, std::size_t)
{
    if (record[0] != kEscape) {
        return 0;
    }
    return record[1] == kLongMove ? 6 : 2;
}

// Reads the stitches from `offset` up to `end`; false when the file ends first,
// with the warning given.
bool readStitches(const std::vector<unsigned char>& bytes, std::size_t offset, std::size_t end,
                  StitchCursor& cursor, Design& design)
{
    const auto stitch = [&](int dx, int dy, std::size_t at) {
        cursor.add(dx, dy, VStitch::Normal, at);
        return true;
    };
    const auto command = [&](const unsigned char* record, std::size_t at) {
        const unsigned char code = record[1];
        if (code == kLongMove) {
            // Moves too long for a byte are travels of the frame: read as
            // sewn, they would draw straight threads across the design.
            const int dx = static_cast<std::int16_t>(record[2] << 8 | record[3]);
            const int dy = static_cast<std::int16_t>(record[4] << 8 | record[5]);
            cursor.add(dx, dy, VStitch::Jump, at);
        } else if (code == kTrim) {
            cursor.add(0, 0, VStitch::Trim, at);
        } else if (code != kLongMoveEnd) {
            throw BadRecord(unknownBytes("command", {kEscape, code}), DesignError::Where::Byte, at);
        }
        return true;
    };
    offset = readEscapedRecords(bytes, offset, end, recordSize, stitch, command);
    if (offset < end) {
        design.warnings.push_back(endsInsideRecord(offset));
        return false;
    }
    return true;
}

Design readVp3(const std::vector<unsigned char>& bytes)
{
    if (!recognisesVp3(bytes)) {
        throw DesignError("not a VP3 file: it does not begin with \"%vsm%\"", DesignError::Where::Byte, 0);
    }
    ByteReader reader(bytes, 6, "the VP3 header");
    vp3String(reader);  // the program that wrote the file
    expectTag(reader, kFileBlockTag, "the file block");
    reader.skip(4);
    vp3String(reader);  // comment
    reader.skip(kFileBlockFields);
    expectTag(reader, kDesignBlockTag, "the design block");
    reader.skip(4);
    const std::int32_t centreX = reader.s32be();  // micrometres, y up
    const std::int32_t centreY = reader.s32be();

    const std::size_t searchFrom = reader.position();
    const auto from = bytes.begin() + static_cast<std::ptrdiff_t>(searchFrom);
    const auto to = bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), searchFrom + kDesignBlockSearch));
    const auto mark = std::search(from, to, kThreadSectionMark, kThreadSectionMark + 4);
    if (mark == to) {
        throw DesignError("no thread section (\"xxPP\") in the design block", DesignError::Where::Byte, searchFrom);
    }
    reader.seek(static_cast<std::size_t>(mark - bytes.begin()) + 6);
    vp3String(reader);  // the program again
    const unsigned blockCount = reader.u16be();
    if (blockCount == 0) {
        throw DesignError("no colour blocks", DesignError::Where::Byte, reader.position() - 2);
    }

    Design design;
    StitchCursor cursor(StitchCursor::YAxis::Down);
    std::vector<ThreadProperty> blockThreads;
    const std::optional<BadRecord> fault = readUpToBadRecord(design, [&] {
        for (unsigned block = 0; block < blockCount; ++block) {
            const std::size_t blockStart = reader.position();
            ColourBlock header;
            try {
                header = readColourBlock(reader, block + 1);
            } catch (const FileEndsError&) {
                if (block == 0) {
                    throw;
                }
                design.warnings.push_back(endsInsideRecord(blockStart));
                break;
            }
            blockThreads.push_back(header.thread);
            if (block > 0) {
                cursor.nextColour();
                cursor.add(0, 0, VStitch::ColorChange, header.start);
            }
            const long long startX = designUnits(static_cast<long long>(centreX) + header.startX);
            const long long startY = -designUnits(static_cast<long long>(centreY) + header.startY);
            if (startX != cursor.x || startY != cursor.y) {
                addAt(cursor, startX, startY, VStitch::Jump, header.start);
            }
            if (!readStitches(bytes, reader.position(), header.stitchEnd, cursor, design) || block + 1 == blockCount) {
                break;
            }
            // Some writers state a block length that falls short of the stitch
            // data's own, so that it ends among the stitches, where the bytes of a
            // colour block's tag may occur by chance. The next block is where a
            // tag is once the stitch data is over: at its stated place when that
            // lies beyond the stitches, else just after them.
            std::vector<std::size_t> candidates = {header.stitchEnd + 1, header.stitchEnd};
            if (header.statedEnd >= header.stitchEnd) {
                candidates.insert(candidates.begin(), header.statedEnd);
            }
            const auto next = std::find_if(candidates.begin(), candidates.end(),
                                           [&](std::size_t at) { return hasTag(bytes, at, kColourBlockTag); });
            reader.seek(next == candidates.end() ? std::min(std::max(header.statedEnd, header.stitchEnd), bytes.size())
                                                 : *next);
        }
    });
    if (cursor.stitches.empty()) {
        throwNothingRead(fault, DesignError("no stitch records", DesignError::Where::Byte, reader.position()));
    }
    design.stitches = std::move(cursor.stitches);
    assignBlockThreads(design, blockThreads);
    return design;
}

}  // namespace

DesignFormat vp3Format()
{
    return DesignFormat{"VP3", {"vp3"}, recognisesVp3, readVp3};
}

}  // namespace draw3d

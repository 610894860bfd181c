#include "io/DstRecords.h"
#include "io/FormatReaders.h"
#include "io/Palette.h"
#include "io/StitchCursor.h"
#include "io/StitchRecords.h"

#include <string>

// Tajima DST: a 512-byte text header, then 3-byte records in 0.1 mm whose
// moves are sums of the weights 1, 3, 9, 27 and 81, each with its own bit.

namespace {

constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kRecordSize = 3;

struct MoveBit {
    int byte;
    unsigned char mask;
    int dx;
    int dy;  // up, as the file counts it
};

constexpr MoveBit kMoveBits[] = {
    {0, 0x80, 0, 1},   {0, 0x40, 0, -1},  {0, 0x20, 0, 9},   {0, 0x10, 0, -9},  {0, 0x08, -9, 0},
    {0, 0x04, 9, 0},   {0, 0x02, -1, 0},  {0, 0x01, 1, 0},   {1, 0x80, 0, 3},   {1, 0x40, 0, -3},
    {1, 0x20, 0, 27},  {1, 0x10, 0, -27}, {1, 0x08, -27, 0}, {1, 0x04, 27, 0},  {1, 0x02, -3, 0},
    {1, 0x01, 3, 0},   {2, 0x20, 0, 81},  {2, 0x10, 0, -81}, {2, 0x08, -81, 0}, {2, 0x04, 81, 0},
};

constexpr unsigned char kJumpBit = 0x80;
constexpr unsigned char kColourBit = 0x40;
// Jump, colour and both y81 bits (which cancel) together end the design.
constexpr unsigned char kEndMask = 0xF3;

bool hasDstSyncBits(const std::vector<unsigned char>& bytes)
{
    for (std::size_t i = kHeaderSize; i + kRecordSize <= bytes.size(); i += kRecordSize) {
        const unsigned char b2 = bytes[i + 2];
        if ((b2 & 0x03) != 0x03) {
            return false;
        }
        if ((b2 & kEndMask) == kEndMask) {
            break;
        }
    }
    return true;
}

// Other formats share the "LA:" header; only a body whose records all carry
// the two set bits of DST's third byte says that this is DST.
bool recognisesDst(const std::vector<unsigned char>& bytes)
{
    return bytes.size() >= kHeaderSize + kRecordSize && bytes[0] == 'L' && bytes[1] == 'A' && bytes[2] == ':' &&
           hasDstSyncBits(bytes);
}

// Thread colours that some writers add to the header as "TC:#rrggbb,name,code".
std::vector<ThreadProperty> headerThreads(const std::vector<unsigned char>& bytes)
{
    std::vector<ThreadProperty> threads;
    std::string field;
    for (std::size_t i = 0; i < kHeaderSize && bytes[i] != 0x1A; ++i) {
        const char c = static_cast<char>(bytes[i]);
        if (c != '\r' && c != '\n') {
            field.push_back(c);
            continue;
        }
        if (field.compare(0, 3, "TC:") == 0) {
            const std::string value = field.substr(3);
            const std::size_t comma = value.find(',');
            const std::optional<GColor> colour = parseColour(value.substr(0, comma));
            if (colour) {
                std::string name = comma == std::string::npos ? std::string() : value.substr(comma + 1);
                std::string code;
                const std::size_t second = name.find(',');
                if (second != std::string::npos) {
                    code = name.substr(second + 1);
                    name.erase(second);
                }
                threads.emplace_back(*colour, name, code);
            }
        }
        field.clear();
    }
    return threads;
}

Design readDst(const std::vector<unsigned char>& bytes)
{
    if (bytes.size() < kHeaderSize) {
        throw DesignError("too short to hold the 512-byte DST header", DesignError::Where::Byte, bytes.size());
    }
    // The header's counts and extents are written for the operator and often
    // disagree with the records; only the records are read.
    Design design = readDstRecords(bytes, kHeaderSize);
    design.threads = headerThreads(bytes);
    return design;
}

}  // namespace

Design readDstRecords(const std::vector<unsigned char>& bytes, std::size_t start)
{
    Design design;
    design.unitsPerMillimetre = 10.0;
    StitchCursor cursor(StitchCursor::YAxis::Up);
    bool sequinMode = false;
    bool ended = false;
    std::size_t records = 0;
    std::size_t offset = start;
    for (; offset + kRecordSize <= bytes.size(); offset += kRecordSize) {
        const unsigned char* record = &bytes[offset];
        ++records;
        int dx = 0;
        int dy = 0;
        for (const MoveBit& bit : kMoveBits) {
            if ((record[bit.byte] & bit.mask) != 0) {
                dx += bit.dx;
                dy += bit.dy;
            }
        }
        const unsigned char control = record[2];
        unsigned kinds = VStitch::Normal;
        if ((control & kEndMask) == kEndMask) {
            addControl(cursor, dx, dy, VStitch::EndRewind, offset);
            ended = true;
            break;
        }
        if ((control & (kJumpBit | kColourBit)) == (kJumpBit | kColourBit)) {
            addColourChange(cursor, dx, dy, static_cast<unsigned char>(cursor.colour + 1), offset);
            continue;
        }
        if ((control & kJumpBit) != 0) {
            // In sequin mode a jump drops a sequin where it lands.
            kinds = sequinMode ? VStitch::DropSequin : VStitch::Jump;
        } else if ((control & kColourBit) != 0) {
            sequinMode = !sequinMode;
            kinds = sequinMode ? VStitch::SequinStart : VStitch::SequinEnd;
        }
        cursor.add(dx, dy, kinds, offset);
    }

    const bool onlyTheEnd = records == 1 && ended;
    if (cursor.stitches.empty() || onlyTheEnd) {
        throw DesignError(start > 0 ? "no stitch records after the header" : "no stitch records",
                          DesignError::Where::Byte, start);
    }
    if (!ended) {
        design.warnings.push_back(unfinishedRecords(offset, bytes.size()));
    }
    design.stitches = std::move(cursor.stitches);
    return design;
}

DesignFormat dstFormat()
{
    return DesignFormat{"DST", {"dst"}, recognisesDst, readDst};
}

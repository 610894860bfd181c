#include "io/formats/DstRecords.h"
#include "io/formats/FormatReaders.h"
#include "io/records/BadRecord.h"
#include "io/records/StitchCursor.h"
#include "io/records/StitchRecords.h"
#include "io/threads/Palette.h"

#include <algorithm>
#include <optional>
#include <string>

namespace draw3d {

// Tajima DST: a 512-byte text header, then 3-byte records in 0.1 mm whose
// moves are sums of the weights 1, 3, 9, 27 and 81, each with its own bit.

namespace {

constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kRecordSize = 3;

constexpr unsigned char kJumpBit = 0x80;
constexpr unsigned char kColourBit = 0x40;
// Jump, colour and both y81 bits (which cancel) together end the design.
constexpr unsigned char kEndMask = 0xF3;

// The two bits of the third byte that every DST record sets.
constexpr unsigned char kSyncBits = 0x03;

// Where the zero bytes that end the file begin (its size when it ends otherwise).
std::size_t trailingZeros(const std::vector<unsigned char>& bytes)
{
    std::size_t start = bytes.size();
    while (start > 0 && bytes[start - 1] == 0) {
        --start;
    }
    return start;
}

// A record without the sync bits is most likely a damaged byte in a DST file,
// not a file of another format; it is read as DST all the same.
std::string unsyncedRecords(std::size_t count, std::size_t first)
{
    const std::string bits = " the two set bits (03) of the third byte that DST records carry";
    if (count == 1) {
        return "the record at byte " + std::to_string(first) + " lacks" + bits + "; it is read all the same";
    }
    return std::to_string(count) + " records, the first at byte " + std::to_string(first) + ", lack" + bits +
           "; they are read all the same";
}

// Every record up to the end record (or the padding or the end of the file)
// carries the sync bits, and the end record ends the file.
bool hasDstSyncBits(const std::vector<unsigned char>& bytes)
{
    const std::size_t padding = trailingZeros(bytes);
    if (padding <= kHeaderSize) {
        return false;
    }
    for (std::size_t i = kHeaderSize; i + kRecordSize <= bytes.size() && i < padding; i += kRecordSize) {
        const unsigned char b2 = bytes[i + 2];
        if ((b2 & kSyncBits) != kSyncBits) {
            return false;
        }
        if ((b2 & kEndMask) == kEndMask) {
            return onlyPaddingFrom(bytes, i + kRecordSize, kRecordSize);
        }
    }
    return true;
}

// Other formats share the "LA:" header; only a body whose records all carry
// the two set bits of DST's third byte says that this is DST. A body that
// does not (a damaged record, say) leaves it to the file's extension.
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

// Any bytes read as DST make some picture; a header with none of the labels
// that DST writers put there says that these bytes may be something else.
bool hasHeaderLabel(const std::vector<unsigned char>& bytes)
{
    const std::string header(bytes.begin(), bytes.begin() + kHeaderSize);
    for (const char* label : {"LA:", "ST:", "CO:", "+X:", "-X:", "+Y:", "-Y:", "AX:", "AY:", "MX:", "MY:", "PD:"}) {
        if (header.find(label) != std::string::npos) {
            return true;
        }
    }
    return false;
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
    if (!hasHeaderLabel(bytes)) {
        design.warnings.insert(design.warnings.begin(), "the header has none of the labels of a DST header (LA:, ST:, "
                                                        "CO: ...); this may not be a DST file");
    }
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
    bool padded = false;
    std::size_t records = 0;
    std::size_t unsynced = 0;
    std::size_t firstUnsynced = 0;
    std::size_t offset = start;
    const std::size_t padding = std::max(trailingZeros(bytes), start);
    const std::optional<BadRecord> fault = readUpToBadRecord(design, [&] {
        for (; offset + kRecordSize <= bytes.size(); offset += kRecordSize) {
            const unsigned char* record = &bytes[offset];
            if (offset >= padding) {
                padded = true;
                break;
            }
            ++records;
            int dx = 0;
            int dy = 0;
            for (const DstMoveBit& bit : kDstMoveBits) {
                if ((record[bit.byte] & bit.mask) != 0) {
                    dx += bit.dx;
                    dy += bit.dy;
                }
            }
            const unsigned char control = record[2];
            if ((control & kSyncBits) != kSyncBits && unsynced++ == 0) {
                firstUnsynced = offset;
            }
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
    });

    const bool onlyTheEnd = records == 1 && ended;
    if (cursor.stitches.empty() || onlyTheEnd) {
        throwNothingRead(fault, DesignError(start > 0 ? "no stitch records after the header" : "no stitch records",
                                            DesignError::Where::Byte, start));
    }
    if (unsynced > 0) {
        design.warnings.push_back(unsyncedRecords(unsynced, firstUnsynced));
    }
    if (!ended && !fault) {
        design.warnings.push_back(padded ? "no end record; the zero bytes from byte " + std::to_string(offset) +
                                               " to the end of the file are taken for padding"
                                         : unfinishedRecords(offset, bytes.size()));
    }
    design.stitches = std::move(cursor.stitches);
    return design;
}

DesignFormat dstFormat()
{
    return DesignFormat{"DST", {"dst"}, recognisesDst, readDst};
}

}  // namespace draw3d

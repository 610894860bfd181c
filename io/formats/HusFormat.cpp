/*
 * Reads two related compressed embroidery formats through one routine, readCompressed, with a flag
 * for how the colours are stored. It checks the offsets of the three streams, reads the colours,
 * expands each stream with expandHuffmanArchive under a common limit, and joins command, x and y
 * by record number into a StitchCursor. Damage after some readable records gives a warning and a
 * partial design; bad offsets, a failed stream with no bytes at all, or a design without stitches
 * throw DesignError.
 */
#include "io/formats/FormatReaders.h"
#include "io/records/ByteReader.h"
#include "io/records/HuffmanArchive.h"
#include "io/records/StitchRecords.h"
#include "io/threads/ColourBlocks.h"
#include "io/threads/ThreadCharts.h"

#include <algorithm>
#include <cstdio>

namespace draw3d {

// HUS and VIP, little-endian: a header with the number of stitch records and
// of colours, the design's extents, and the offsets of three compressed
// streams of one byte a record: the commands, the x moves and the y moves
// (signed, 0.1 mm, y running up). HUS then lists each colour as an index into
// its thread chart; VIP gives its colours' red, green and blue, four bytes a
// colour, each byte masked with a fixed key and with the byte before it.

namespace {

// The colour count follows directly, at byte 8, so readCompressed reads both without a seek
// between them.
constexpr std::size_t kStitchCountField = 4;
// The first of three four-byte offsets, at 20, 24 and 28, in the order commands, x, y.
constexpr std::size_t kCommandOffsetField = 20;
constexpr std::size_t kHusColours = 42;
constexpr std::size_t kVipColours = 46;  // after a four-byte length at 42

// Values of whole bytes in the command stream. As commands have a stream of their own, 0x80 in the
// x or y stream is no escape but an ordinary move of -128.
constexpr unsigned char kStitch = 0x80;
constexpr unsigned char kJump = 0x81;
constexpr unsigned char kColourChange = 0x84;
constexpr unsigned char kTrim = 0x88;
constexpr unsigned char kEnd = 0x90;

// However many records a header claims, a file expands to no more than this
// many, and to no more than so many a byte of the file: the compression can
// make gigabytes of a few bytes.
constexpr std::size_t kMostRecords = std::size_t{1} << 22;
// The tighter of the two caps for files below 16384 bytes: one of 1000 bytes gives at most 256000
// records. Above that size kMostRecords takes over.
constexpr std::size_t kMostRecordsPerByte = 256;

// Used four bytes a colour, so its 400 bytes serve 100 colours; vipThreads takes its cap from this
// size.
constexpr unsigned char kVipColourKey[] = {
    0x2E, 0x82, 0xE4, 0x6F, 0x38, 0xA9, 0xDC, 0xC6, 0x7B, 0xB6, 0x28, 0xAC, 0xFD, 0xAA, 0x8A, 0x4E,
    0x76, 0x2E, 0xF0, 0xE4, 0x25, 0x1B, 0x8A, 0x68, 0x4E, 0x92, 0xB9, 0xB4, 0x95, 0xF0, 0x3E, 0xEF,
    0xF7, 0x40, 0x24, 0x18, 0x39, 0x31, 0xBB, 0xE1, 0x53, 0xA8, 0x1F, 0xB1, 0x3A, 0x07, 0xFB, 0xCB,
    0xE6, 0x00, 0x81, 0x50, 0x0E, 0x40, 0xE1, 0x2C, 0x73, 0x50, 0x0D, 0x91, 0xD6, 0x0A, 0x5D, 0xD6,
    0x8B, 0xB8, 0x62, 0xAE, 0x47, 0x00, 0x53, 0x5A, 0xB7, 0x80, 0xAA, 0x28, 0xF7, 0x5D, 0x70, 0x5E,
    0x2C, 0x0B, 0x98, 0xE3, 0xA0, 0x98, 0x60, 0x47, 0x89, 0x9B, 0x82, 0xFB, 0x40, 0xC9, 0xB4, 0x00,
    0x0E, 0x68, 0x6A, 0x1E, 0x09, 0x85, 0xC0, 0x53, 0x81, 0xD1, 0x98, 0x89, 0xAF, 0xE8, 0x85, 0x4F,
    0xE3, 0x69, 0x89, 0x03, 0xA1, 0x2E, 0x8F, 0xCF, 0xED, 0x91, 0x9F, 0x58, 0x1E, 0xD6, 0x84, 0x3C,
    0x09, 0x27, 0xBD, 0xF4, 0xC3, 0x90, 0xC0, 0x51, 0x1B, 0x2B, 0x63, 0xBC, 0xB9, 0x3D, 0x40, 0x4D,
    0x62, 0x6F, 0xE0, 0x8C, 0xF5, 0x5D, 0x08, 0xFD, 0x3D, 0x50, 0x36, 0xD7, 0xC9, 0xC9, 0x43, 0xE4,
    0x2D, 0xCB, 0x95, 0xB6, 0xF4, 0x0D, 0xEA, 0xC2, 0xFD, 0x66, 0x3F, 0x5E, 0xBD, 0x69, 0x06, 0x2A,
    0x03, 0x19, 0x47, 0x2B, 0xDF, 0x38, 0xEA, 0x4F, 0x80, 0x49, 0x95, 0xB2, 0xD6, 0xF9, 0x9A, 0x75,
    0xF4, 0xD8, 0x9B, 0x1D, 0xB0, 0xA4, 0x69, 0xDB, 0xA9, 0x21, 0x79, 0x6F, 0xD8, 0xDE, 0x33, 0xFE,
    0x9F, 0x04, 0xE5, 0x9A, 0x6B, 0x9B, 0x73, 0x83, 0x62, 0x7C, 0xB9, 0x66, 0x76, 0xF2, 0x5B, 0xC9,
    0x5E, 0xFC, 0x74, 0xAA, 0x6C, 0xF1, 0xCD, 0x93, 0xCE, 0xE9, 0x80, 0x53, 0x03, 0x3B, 0x97, 0x4B,
    0x39, 0x76, 0xC2, 0xC1, 0x56, 0xCB, 0x70, 0xFD, 0x3B, 0x3E, 0x52, 0x57, 0x81, 0x5D, 0x56, 0x8D,
    0x51, 0x90, 0xD4, 0x76, 0xD7, 0xD5, 0x16, 0x02, 0x6D, 0xF2, 0x4D, 0xE1, 0x0E, 0x96, 0x4F, 0xA1,
    0x3A, 0xA0, 0x60, 0x59, 0x64, 0x04, 0x1A, 0xE4, 0x67, 0xB6, 0xED, 0x3F, 0x74, 0x20, 0x55, 0x1F,
    0xFB, 0x23, 0x92, 0x91, 0x53, 0xC8, 0x65, 0xAB, 0x9D, 0x51, 0xD6, 0x73, 0xDE, 0x01, 0xB1, 0x80,
    0xB7, 0xC0, 0xD6, 0x80, 0x1C, 0x2E, 0x3C, 0x83, 0x63, 0xEE, 0xBC, 0x33, 0x25, 0xE2, 0x0E, 0x7A,
    0x67, 0xDE, 0x3F, 0x71, 0x14, 0x49, 0x9C, 0x92, 0x93, 0x0D, 0x26, 0x9A, 0x0E, 0xDA, 0xED, 0x6F,
    0xA4, 0x89, 0x0C, 0x1B, 0xF0, 0xA1, 0xDF, 0xE1, 0x9E, 0x3C, 0x04, 0x78, 0xE4, 0xAB, 0x6D, 0xFF,
    0x9C, 0xAF, 0xCA, 0xC7, 0x88, 0x17, 0x9C, 0xE5, 0xB7, 0x33, 0x6D, 0xDC, 0xED, 0x8F, 0x6C, 0x18,
    0x1D, 0x71, 0x06, 0xB1, 0xC5, 0xE2, 0xCF, 0x13, 0x77, 0x81, 0xC5, 0xB7, 0x0A, 0x14, 0x0A, 0x6B,
    0x40, 0x26, 0xA0, 0x88, 0xD1, 0x62, 0x6A, 0xB3, 0x50, 0x12, 0xB9, 0x9B, 0xB5, 0x83, 0x9B, 0x37,
};

// Compares the first four bytes, low byte first, with the accepted values: a file starting 5B AF
// C8 00 gives 0x00C8AF5B. A file shorter than the fixed header is turned down before a byte of it
// is indexed, so an empty one is simply not recognised.
bool hasMagic(const std::vector<unsigned char>& bytes, std::initializer_list<std::uint32_t> magics)
{
    if (bytes.size() < kHusColours) {
        return false;
    }
    // The top byte is widened to unsigned first; shifted as an int, a value of 0x80 or more would
    // run into the sign bit.
    const std::uint32_t magic = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    return std::find(magics.begin(), magics.end(), magic) != magics.end();
}

bool recognisesHus(const std::vector<unsigned char>& bytes)
{
    return hasMagic(bytes, {0x00C8AF5B, 0x00C8FC5D});
}

bool recognisesVip(const std::vector<unsigned char>& bytes)
{
    return hasMagic(bytes, {0x0190FC5D});
}

struct Stream {
    const char* name;
    std::size_t begin;
    std::size_t end;
};

// Takes two bytes a colour from where the reader stands, so the caller must seek to the colour
// list first.
std::vector<ThreadProperty> husThreads(ByteReader& reader, std::uint32_t colourCount)
{
    std::vector<ThreadProperty> threads;
    for (std::uint32_t i = 0; i < colourCount; ++i) {
        threads.push_back(husChartThread(static_cast<long>(reader.u16le())));
    }
    return threads;
}

// Expects the reader at the length field, four bytes before the first colour. Colours past the end
// of the key are not read, so a large count in the header cannot index beyond it.
std::vector<ThreadProperty> vipThreads(ByteReader& reader, std::uint32_t colourCount)
{
    reader.skip(4);  // the length of the colour section
    const std::size_t count = std::min<std::size_t>(colourCount, sizeof kVipColourKey / 4);
    std::vector<ThreadProperty> threads;
    unsigned char previous = 0;
    for (std::size_t i = 0; i < count; ++i) {
        unsigned char colour[4];
        for (std::size_t k = 0; k < 4; ++k) {
            const unsigned char byte = static_cast<unsigned char>(reader.u8());
            // The mask runs on across colours: only the very first byte has a previous of 0.
            colour[k] = static_cast<unsigned char>(byte ^ kVipColourKey[i * 4 + k] ^ previous);
            // Keeps the byte as it stands in the file, not the unmasked one; the next byte was
            // masked with the former.
            previous = byte;
        }
        // The fourth byte is left out of the colour but still has to be read, as it is part of the
        // mask of the next colour's first byte.
        threads.emplace_back(GColor(colour[0], colour[1], colour[2]));
    }
    return threads;
}

Design readCompressed(const std::vector<unsigned char>& bytes, const char* formatName, bool isVip)
{
    const std::string header = std::string("the ") + formatName + " header";
    ByteReader reader(bytes, kStitchCountField, header);
    const std::uint32_t recordCount = reader.u32le();
    const std::uint32_t colourCount = reader.u32le();
    reader.seek(kCommandOffsetField);
    std::size_t offsets[3];
    for (std::size_t& offset : offsets) {
        offset = reader.u32le();
    }
    const char* names[3] = {"command", "x", "y"};
    // Each stream ends where the next begins, and the last at the end of the file. The whole loop
    // has to pass before anything is expanded: it proves the offsets ascending and inside the
    // file, so that the later end - offsets[i] cannot wrap below zero. Equal offsets, an empty
    // stream, pass here.
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t next = i < 2 ? offsets[i + 1] : bytes.size();
        if (offsets[i] < kHusColours || offsets[i] > next || offsets[i] > bytes.size()) {
            throw DesignError(std::string("the offset of the ") + names[i] + " data, " + std::to_string(offsets[i]) +
                                  ", lies outside the file or past the data after it",
                              DesignError::Where::Byte, kCommandOffsetField + 4 * i);
        }
    }
    // Both cases come to byte 42; for VIP that is the length field, which vipThreads skips itself.
    reader.seek(isVip ? kVipColours - 4 : kHusColours);
    const std::vector<ThreadProperty> threads = isVip ? vipThreads(reader, colourCount) : husThreads(reader, colourCount);

    // The most bytes asked of each stream, one a record, whatever count the header claims.
    const std::size_t limit =
        std::min({static_cast<std::size_t>(recordCount), kMostRecords, kMostRecordsPerByte * bytes.size()});
    Design design;
    std::vector<unsigned char> streams[3];
    std::size_t records = limit;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t end = i < 2 ? offsets[i + 1] : bytes.size();
        ExpandedData data = expandHuffmanArchive(bytes.data() + offsets[i], end - offsets[i], limit);
        if (!data.problem.empty()) {
            const std::string problem = std::string("the compressed ") + names[i] + " data cannot be expanded: " +
                                        data.problem;
            // With nothing expanded there is nothing to draw, so the problem is an error;
            // otherwise the bytes before it are kept and the problem becomes a warning.
            if (data.bytes.empty()) {
                throw DesignError(problem, DesignError::Where::Byte, offsets[i] + data.problemOffset);
            }
            design.warnings.push_back(problem + " at byte " + std::to_string(offsets[i] + data.problemOffset) +
                                      "; drawn up to record " + std::to_string(data.bytes.size()));
        }
        // The shortest stream decides, so an index below records is valid in all three: 900
        // commands, 900 x and 850 y give 850 records.
        records = std::min(records, data.bytes.size());
        streams[i] = std::move(data.bytes);
    }
    // Speaks up only if no stream has warned already, so that one gap is not reported twice. Below
    // the limit the streams ran short; at the limit the header's count was cut down by one of the
    // caps. A header of 1000 with 900 records expanded is the first case.
    if (records < recordCount && design.warnings.empty()) {
        design.warnings.push_back(records < limit ? "the stitch data ends after " + std::to_string(records) +
                                                        " of its " + std::to_string(recordCount) +
                                                        " records; the rest is missing"
                                                  : "the header's " + std::to_string(recordCount) +
                                                        " records are more than a file of this size holds; " +
                                                        "the first " + std::to_string(records) + " are read");
    }

    StitchCursor cursor(StitchCursor::YAxis::Up);
    bool ended = false;
    for (std::size_t i = 0; i < records && !ended; ++i) {
        const unsigned char command = streams[0][i];
        // The cast through signed char makes the byte signed: 0xFF is -1 and 0x80 is -128.
        const int dx = static_cast<signed char>(streams[1][i]);
        const int dy = static_cast<signed char>(streams[2][i]);
        // A record has no byte position of its own in compressed data, so each one is given the
        // start of the command stream.
        const std::size_t at = offsets[0];
        switch (command) {
        case kStitch:
            cursor.add(dx, dy, VStitch::Normal, at);
            break;
        case kJump:
            cursor.add(dx, dy, VStitch::Jump, at);
            break;
        case kColourChange:
            // Blocks are numbered in order as the changes come; the cast wraps 255 round to 0.
            addColourChange(cursor, dx, dy, static_cast<unsigned char>(cursor.colour + 1), at);
            break;
        case kTrim:
            // A trim that carries a move must keep it, or the stitches after it would be
            // displaced; without a move it is a plain trim.
            cursor.add(dx, dy, dx != 0 || dy != 0 ? VStitch::JumpTrim : VStitch::Trim, at);
            break;
        case kEnd:
            addControl(cursor, dx, dy, VStitch::EndRewind, at);
            ended = true;
            break;
        // Stops at the first unknown command but keeps the stitches before it. If it is the very
        // first record, the check below throws instead.
        default: {
            char message[96];
            std::snprintf(message, sizeof message, "unknown command %02x at record %zu; drawn up to it", command, i);
            design.warnings.push_back(message);
            ended = true;
        }
        }
    }
    // A lone end record counts as no stitches too.
    if (cursor.stitches.empty() || (cursor.stitches.size() == 1 && cursor.stitches[0].isEndRewind())) {
        throw DesignError("no stitch records", DesignError::Where::Byte, offsets[0]);
    }
    design.stitches = std::move(cursor.stitches);
    assignBlockThreads(design, threads);
    // VIP gives its colours outright, so only HUS threads come from a chart. The test needs the
    // threads assignBlockThreads has just set.
    design.threadsFromChart = !isVip && !design.threads.empty();
    return design;
}

Design readHus(const std::vector<unsigned char>& bytes)
{
    return readCompressed(bytes, "HUS", false);
}

Design readVip(const std::vector<unsigned char>& bytes)
{
    return readCompressed(bytes, "VIP", true);
}

}  // namespace

DesignFormat husFormat()
{
    return DesignFormat{"HUS", {"hus"}, recognisesHus, readHus};
}

DesignFormat vipFormat()
{
    return DesignFormat{"VIP", {"vip"}, recognisesVip, readVip};
}

}  // namespace draw3d

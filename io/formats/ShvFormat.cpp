#include "io/formats/FormatReaders.h"
#include "io/records/BadRecord.h"
#include "io/records/ByteReader.h"
#include "io/records/EscapedRecords.h"
#include "io/records/StitchRecords.h"
#include "io/threads/ThreadCharts.h"

#include <limits>

namespace draw3d {

// Husqvarna Viking SHV, big-endian: 0x56 bytes, the design's name (a length
// byte and the text), a width and a height and a picture of that size (half a
// byte a pixel), four bytes, the number of colours, 18 bytes, then for each
// colour block its number of records, its index into the SHV chart and 9
// bytes. Then the records: two signed bytes (dx, dy) in 0.1 mm with y running
// down, or 0x80 and a code: 01 a long travel (dx and dy as 16-bit numbers,
// counting as three records) after which moves travel until 02; 03 is
// nothing. A block's colour ends once its records are done.

namespace {

constexpr std::size_t kNameField = 0x56;
constexpr unsigned char kEscape = 0x80;
constexpr unsigned char kLongTravel = 0x01;
constexpr unsigned char kTravelEnds = 0x02;
constexpr unsigned char kNothing = 0x03;

// A long travel is six bytes, every other command two.
std::size_t recordSize(const unsigned char* record, std::size_t)
{
    if (record[0] != kEscape) {
        return 0;
    }
    return record[1] == kLongTravel ? 6 : 2;
}

Design readShv(const std::vector<unsigned char>& bytes)
{
    ByteReader header(bytes, kNameField, "the SHV header");
    header.skip(header.u8());  // the design's name
    const unsigned width = header.u8();
    const unsigned height = header.u8();
    header.skip(4 + (height + 1) / 2 * width);
    const unsigned colourCount = header.u8();
    header.skip(18);
    Design design;
    std::vector<unsigned long> blockRecords;
    for (unsigned i = 0; i < colourCount; ++i) {
        blockRecords.push_back(header.u32be());
        design.threads.push_back(shvChartThread(static_cast<long>(header.u8())));
        design.threadsFromChart = true;
        header.skip(9);
    }
    const std::size_t first = header.position();

    StitchCursor cursor(StitchCursor::YAxis::Down);
    std::size_t offset = first;
    std::size_t block = 0;
    unsigned long recordsInBlock = 0;
    bool travelling = false;
    bool sewn = false;
    const auto blockSize = [&] {
        return block < blockRecords.size() ? blockRecords[block] : std::numeric_limits<unsigned long>::max();
    };
    // A record that comes once its block's records are done begins the next block.
    const auto beginRecord = [&](std::size_t at) {
        if (recordsInBlock >= blockSize() && block + 1 < blockRecords.size()) {
            ++block;
            recordsInBlock = 0;
            addColourChange(cursor, 0, 0, static_cast<unsigned char>(block), at);
        }
    };
    const auto stitch = [&](int dx, int dy, std::size_t at) {
        beginRecord(at);
        cursor.add(dx, dy, travelling ? VStitch::Jump : VStitch::Normal, at);
        sewn = sewn || !travelling;
        recordsInBlock += 1;
        return true;
    };
    const auto command = [&](const unsigned char* record, std::size_t at) {
        beginRecord(at);
        const unsigned char code = record[1];
        if (code == kLongTravel) {
            const int dx = static_cast<std::int16_t>(record[2] << 8 | record[3]);
            const int dy = static_cast<std::int16_t>(record[4] << 8 | record[5]);
            cursor.add(dx, dy, VStitch::Jump, at);
            travelling = true;
            recordsInBlock += 3;
        } else if (code == kTravelEnds || code == kNothing) {
            travelling = travelling && code != kTravelEnds;
            recordsInBlock += 1;
        } else {
            throw BadRecord(unknownBytes("command", {kEscape, code}), DesignError::Where::Byte, at);
        }
        return true;
    };
    const std::optional<BadRecord> fault = readUpToBadRecord(design, [&] {
        offset = readEscapedRecords(bytes, first, bytes.size(), recordSize, stitch, command);
        // A long travel cut short by the end of the file still begins its block.
        if (offset + 2 <= bytes.size()) {
            beginRecord(offset);
        }
    });
    if (!sewn) {
        throwNothingRead(fault, DesignError("no stitch records", DesignError::Where::Byte, first));
    }
    if (!fault && offset < bytes.size()) {
        design.warnings.push_back(endsInsideRecord(offset));
    }
    design.stitches = std::move(cursor.stitches);
    if (design.threads.size() > 256) {
        design.threads.resize(256);
    }
    return design;
}

}  // namespace

DesignFormat shvFormat()
{
    return DesignFormat{"SHV", {"shv"}, nullptr, readShv};
}

}  // namespace draw3d

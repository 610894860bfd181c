#include "io/formats/FormatReaders.h"
#include "io/records/BadRecord.h"
#include "io/records/ByteReader.h"
#include "io/records/EscapedRecords.h"
#include "io/records/StitchRecords.h"
#include "io/threads/ColourBlocks.h"
#include "io/threads/ThreadCharts.h"

#include <algorithm>
#include <optional>

namespace draw3d {

// Janome JEF, little-endian: a header with the offset of the stitch data, the
// number of colour blocks and, from byte 116, each block's index into the JEF
// thread chart; then the stitches, two signed bytes (dx, dy) in 0.1 mm with y
// running up, where 0x80 in the x place starts a command. A colour change to
// an entry 0 of the table is a stop for the same thread.

namespace {

constexpr std::size_t kColourCountField = 24;
constexpr std::size_t kThreadTable = 116;

constexpr unsigned char kEscape = 0x80;
constexpr unsigned char kColourChange = 0x01;
constexpr unsigned char kJump = 0x02;
constexpr unsigned char kEnd = 0x10;

// The stitch offset of every JEF is the size of the header: the fixed part
// and two four-byte tables with an entry for each colour block.
bool recognisesJef(const std::vector<unsigned char>& bytes)
{
    if (bytes.size() < kThreadTable) {
        return false;
    }
    ByteReader reader(bytes, 0, "the JEF header");
    const std::uint32_t stitchOffset = reader.u32le();
    reader.seek(kColourCountField);
    const std::uint32_t colourCount = reader.u32le();
    return stitchOffset >= kThreadTable && stitchOffset <= bytes.size() && (stitchOffset - kThreadTable) % 8 == 0 &&
           colourCount == (stitchOffset - kThreadTable) / 8;
}

// A colour change and a jump are four bytes with their move; the end, and a
// command no reader knows, are the escape and the code.
std::size_t recordSize(const unsigned char* record, std::size_t)
{
    if (record[0] != kEscape) {
        return 0;
    }
    return record[1] == kColourChange || record[1] == kJump ? 4 : 2;
}

// The thread of each colour block by its chart index. A block whose index
// the chart does not have keeps the thread before it (the first such blocks
// take the first known thread); no known thread at all gives no threads.
std::vector<ThreadProperty> blockThreads(const std::vector<std::int32_t>& blockIndices)
{
    const auto firstKnown = std::find_if(blockIndices.begin(), blockIndices.end(), isJefChartIndex);
    if (firstKnown == blockIndices.end()) {
        return {};
    }
    std::vector<ThreadProperty> threads;
    std::int32_t current = *firstKnown;
    for (const std::int32_t index : blockIndices) {
        current = isJefChartIndex(index) ? index : current;
        threads.push_back(jefChartThread(current));
    }
    return threads;
}

Design readJef(const std::vector<unsigned char>& bytes)
{
    ByteReader header(bytes, 0, "the JEF header");
    const std::uint32_t stitchOffset = header.u32le();
    header.seek(kColourCountField);
    const std::uint32_t colourCount = header.u32le();
    header.seek(kThreadTable);
    if (stitchOffset < kThreadTable) {
        throw DesignError("the stitch data's offset " + std::to_string(stitchOffset) + " lies inside the header",
                          DesignError::Where::Byte, 0);
    }
    if (stitchOffset > bytes.size()) {
        throw DesignError("the stitch data's offset " + std::to_string(stitchOffset) + " lies outside the file",
                          DesignError::Where::Byte, 0);
    }
    // The colour count is not trusted beyond the room the header has for its
    // two tables of four bytes a block.
    const std::size_t listed = std::min<std::size_t>(colourCount, (stitchOffset - kThreadTable) / 8);
    std::vector<std::int32_t> chartIndices;
    for (std::size_t i = 0; i < listed; ++i) {
        chartIndices.push_back(static_cast<std::int32_t>(header.u32le()));
    }
    // The table's entry for each colour block; an entry 0 is a stop, which
    // takes its entry without starting a block.
    std::vector<std::int32_t> blockIndices;
    std::size_t entry = 0;
    if (!chartIndices.empty()) {
        blockIndices.push_back(chartIndices[entry++]);
    }

    Design design;
    StitchCursor cursor(StitchCursor::YAxis::Up);
    std::size_t offset = stitchOffset;
    bool ended = false;
    const auto stitch = [&](int dx, int dy, std::size_t at) {
        cursor.add(dx, dy, VStitch::Normal, at);
        return true;
    };
    const auto command = [&](const unsigned char* record, std::size_t at) {
        const unsigned char code = record[1];
        if (code == kEnd) {
            cursor.add(0, 0, VStitch::EndRewind, at);
            ended = true;
            return false;
        }
        if (code != kColourChange && code != kJump) {
            throw BadRecord(unknownBytes("command", {kEscape, code}), DesignError::Where::Byte, at);
        }
        const int dx = signedByte(record[2]);
        const int dy = signedByte(record[3]);
        if (code == kJump) {
            cursor.add(dx, dy, VStitch::Jump, at);
        } else if (entry < chartIndices.size() && chartIndices[entry] == 0) {
            ++entry;
            addControl(cursor, dx, dy, VStitch::Stop, at);
        } else {
            if (entry < chartIndices.size()) {
                blockIndices.push_back(chartIndices[entry++]);
            }
            addColourChange(cursor, dx, dy, static_cast<unsigned char>(cursor.colour + 1), at);
        }
        return true;
    };
    const std::optional<BadRecord> fault = readUpToBadRecord(
        design, [&] { offset = readEscapedRecords(bytes, stitchOffset, bytes.size(), recordSize, stitch, command); });
    if (!ended && !fault) {
        design.warnings.push_back(unfinishedRecords(offset, bytes.size()));
    }
    if (cursor.stitches.empty() || (ended && cursor.stitches.size() == 1)) {
        throwNothingRead(fault, DesignError("no stitch records", DesignError::Where::Byte, stitchOffset));
    }
    design.stitches = std::move(cursor.stitches);
    assignBlockThreads(design, blockThreads(blockIndices));
    design.threadsFromChart = !design.threads.empty();
    return design;
}

}  // namespace

DesignFormat jefFormat()
{
    return DesignFormat{"JEF", {"jef"}, recognisesJef, readJef};
}

}  // namespace draw3d

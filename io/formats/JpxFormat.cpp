#include "io/formats/FormatReaders.h"
#include "io/records/ByteReader.h"
#include "io/records/MachineRecords.h"
#include "io/threads/ColourBlocks.h"
#include "io/threads/ThreadCharts.h"

#include <algorithm>

namespace draw3d {

// Janome JPX, little-endian: the offset of the stitch data at byte 0, the
// number of colour blocks at 0x20 and, from 0x3C, each block's index into the
// JEF thread chart, then a second table of as many entries; after them a
// count and each block's thread: its number, red, green, blue, a byte, its
// catalogue code as a number and a name of 32 bytes. The stitches are JEF's:
// two signed bytes (dx, dy) in 0.1 mm with y running up; 80 01 and a move
// changes colour, 80 02 and a move jumps, 80 10 ends.

namespace {

using Command = MachineRecord::Command;

constexpr std::size_t kColourCountField = 0x20;
constexpr std::size_t kChartIndices = 0x3C;
constexpr std::size_t kThreadSize = 44;
constexpr std::size_t kThreadNameSize = 32;

EscapedRecord decodeJpx(const unsigned char* record, std::size_t available)
{
    if (record[1] == 0x10) {
        return {MachineRecord{Command::End}, 2};
    }
    if (available < 4) {
        return {MachineRecord{Command::Unknown}, 4};
    }
    MachineRecord decoded{Command::Unknown, signedByte(record[2]), signedByte(record[3])};
    if (record[1] == 0x01) {
        decoded.command = Command::ColourChange;
    } else if (record[1] == 0x02) {
        decoded.command = Command::Jump;
    }
    return {decoded, 4};
}

// The blocks' threads: the file's own list where it holds one for every
// block before the stitch data, otherwise the chart's threads of their indices
// (and fromChart says so).
std::vector<ThreadProperty> blockThreads(const std::vector<unsigned char>& bytes, std::size_t stitchOffset,
                                         bool& fromChart)
{
    fromChart = true;
    ByteReader header(bytes, kColourCountField, "the JPX header", stitchOffset);
    const std::size_t count = header.u32le();
    const std::size_t room = stitchOffset > kChartIndices ? (stitchOffset - kChartIndices) / 8 : 0;
    const std::size_t listed = std::min(count, room);
    header.seek(kChartIndices);
    std::vector<ThreadProperty> charted;
    for (std::size_t i = 0; i < listed; ++i) {
        charted.push_back(jefChartThread(static_cast<std::int32_t>(header.u32le())));
    }
    header.skip(4 * listed);
    if (listed < count || header.position() + 4 + count * kThreadSize > stitchOffset || header.u32le() != count) {
        return charted;
    }
    fromChart = false;
    std::vector<ThreadProperty> own;
    for (std::size_t i = 0; i < count; ++i) {
        header.skip(4);
        const unsigned red = header.u8();
        const unsigned green = header.u8();
        const unsigned blue = header.u8();
        header.skip(1);
        const std::uint32_t code = header.u32le();
        std::string name = header.text(kThreadNameSize);
        name.erase(std::find(name.begin(), name.end(), '\0'), name.end());
        own.emplace_back(GColor(static_cast<unsigned char>(red), static_cast<unsigned char>(green),
                                static_cast<unsigned char>(blue)),
                         name, std::to_string(code));
    }
    return own;
}

Design readJpx(const std::vector<unsigned char>& bytes)
{
    ByteReader header(bytes, 0, "the JPX header");
    const std::uint32_t offsetField = header.u32le();
    header.seek(kColourCountField + 4);
    const std::size_t stitchOffset = stitchDataOffset(offsetField, kColourCountField + 4, bytes.size(), 0);
    MachineDesign records(StitchCursor::YAxis::Up, stitchOffset);
    const std::size_t offset = readEscapedRecords(bytes, stitchOffset, 0x80, decodeJpx, records);
    Design design = records.finish(offset, bytes.size());
    bool fromChart = false;
    assignBlockThreads(design, blockThreads(bytes, stitchOffset, fromChart));
    design.threadsFromChart = fromChart && !design.threads.empty();
    return design;
}

}  // namespace

DesignFormat jpxFormat()
{
    return DesignFormat{"JPX", {"jpx"}, nullptr, readJpx};
}

}  // namespace draw3d

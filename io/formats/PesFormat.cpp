#include "io/formats/FormatReaders.h"
#include "io/formats/PecBlock.h"
#include "io/records/ByteReader.h"
#include "io/records/TextEncoding.h"
#include "io/threads/ColourBlocks.h"
#include "io/threads/ThreadCharts.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace draw3d {

// PES: "#PES" and a four-digit version, the offset of the PEC block, then the
// design program's own description of the design, then the PEC block. The
// stitches are read from the PEC block, which every version carries. From
// version 5 on, the description lists the threads with their real colours.

namespace {

constexpr char kSignature[] = "#PES";
constexpr std::size_t kPecOffsetField = 8;
constexpr std::size_t kDescriptionStart = 12;

bool recognisesPes(const std::vector<unsigned char>& bytes)
{
    return bytes.size() >= kDescriptionStart && std::memcmp(bytes.data(), kSignature, 4) == 0;
}

// The version as a number (60 for "#PES0060"); nothing when the four
// characters are not digits.
std::optional<int> pesVersion(const std::vector<unsigned char>& bytes)
{
    int version = 0;
    for (std::size_t i = 4; i < 8; ++i) {
        if (bytes[i] < '0' || bytes[i] > '9') {
            return std::nullopt;
        }
        version = version * 10 + (bytes[i] - '0');
    }
    return version;
}

// The bytes between the design's strings and the thread list, by version.
struct ThreadListLayout {
    int firstVersion;
    int lastVersion;
    std::size_t beforeImageName;
    std::size_t afterImageName;
};

constexpr ThreadListLayout kThreadListLayouts[] = {
    {50, 56, 24, 24},
    {60, 70, 36, 24},
    {80, 80, 38, 26},
};

const ThreadListLayout* threadListLayout(int version)
{
    for (const ThreadListLayout& layout : kThreadListLayouts) {
        if (version >= layout.firstVersion && version <= layout.lastVersion) {
            return &layout;
        }
    }
    return nullptr;
}

// A thread of the list: its catalogue code, colour and the PEC chart index
// that the design program matched it to. Some writers put the thread's
// description where the index would be.
struct ListedThread {
    std::string code;
    GColor colour;
    std::string chartIndex;
    std::string brand;
};

bool carriesChartIndex(const ListedThread& thread)
{
    return !thread.chartIndex.empty() && thread.chartIndex.size() <= 3 &&
           thread.chartIndex.find_first_not_of("0123456789") == std::string::npos;
}

// Text, as opposed to binary fields read as text: no control characters.
bool isText(const std::string& text)
{
    for (char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return false;
        }
    }
    return true;
}

// A string of the description: a length byte, then the text. Nothing when it
// is not plain text, which means the layout is not the one expected.
std::optional<std::string> descriptionString(ByteReader& reader)
{
    std::string text = reader.text(reader.u8());
    if (!isText(text)) {
        return std::nullopt;
    }
    return text;
}

// The threads the description lists. The description is the design program's
// and is not needed for the stitches, so anything in it that does not read as
// expected (an unknown version, programmable fills or motifs before the list,
// fields past the PEC block) means no list rather than an error.
std::vector<ListedThread> listedThreads(const std::vector<unsigned char>& bytes, std::size_t pecOffset)
{
    const std::optional<int> version = pesVersion(bytes);
    const ThreadListLayout* layout = version ? threadListLayout(*version) : nullptr;
    if (layout == nullptr) {
        return {};
    }
    ByteReader reader(bytes, kDescriptionStart, "the PES description", pecOffset);
    try {
        reader.skip(4);
        for (int i = 0; i < 5; ++i) {  // name, category, author, keywords, comments
            if (!descriptionString(reader)) {
                return {};
            }
        }
        reader.skip(layout->beforeImageName);
        if (!descriptionString(reader)) {
            return {};
        }
        reader.skip(layout->afterImageName);
        const unsigned programmableFills = reader.u16le();
        const unsigned motifs = reader.u16le();
        const unsigned featherPatterns = reader.u16le();
        if (programmableFills != 0 || motifs != 0 || featherPatterns != 0) {
            return {};
        }
        const unsigned count = reader.u16le();
        std::vector<ListedThread> threads;
        for (unsigned i = 0; i < count; ++i) {
            const std::optional<std::string> code = descriptionString(reader);
            const auto red = static_cast<unsigned char>(reader.u8());
            const auto green = static_cast<unsigned char>(reader.u8());
            const auto blue = static_cast<unsigned char>(reader.u8());
            reader.skip(5);  // a type byte and a number, not needed here
            const std::optional<std::string> chartIndex = descriptionString(reader);
            const std::optional<std::string> brand = descriptionString(reader);
            const std::optional<std::string> chartName = descriptionString(reader);
            if (!code || !chartIndex || !brand || !chartName) {
                return {};
            }
            threads.push_back(ListedThread{asUtf8(*code), GColor(red, green, blue), *chartIndex, asUtf8(*brand)});
        }
        return threads;
    } catch (const DesignError&) {
        return {};
    }
}

// The thread of each colour block: the listed thread that the design program
// matched to the block's PEC chart index (named as the chart names that index,
// or by its brand where the chart has no such index); otherwise the chart's own
// thread. A list in which no thread carries a chart index has one thread per
// block, in block order, named by its description.
std::vector<ThreadProperty> blockThreads(const std::vector<unsigned>& colourTable,
                                         const std::vector<ListedThread>& listed)
{
    if (!listed.empty() && std::none_of(listed.begin(), listed.end(), carriesChartIndex)) {
        std::vector<ThreadProperty> threads;
        for (const ListedThread& thread : listed) {
            threads.emplace_back(thread.colour, asUtf8(thread.chartIndex), thread.code);
        }
        return threads;
    }
    std::vector<ThreadProperty> threads = pecChartThreads(colourTable);
    for (std::size_t block = 0; block < colourTable.size(); ++block) {
        const std::string index = std::to_string(colourTable[block]);
        for (const ListedThread& thread : listed) {
            if (thread.chartIndex == index) {
                const std::string name =
                    isPecChartIndex(colourTable[block]) ? threads[block].getName() : thread.brand;
                threads[block] = ThreadProperty(thread.colour, name, thread.code);
                break;
            }
        }
    }
    return threads;
}

Design readPes(const std::vector<unsigned char>& bytes)
{
    if (!recognisesPes(bytes)) {
        throw DesignError("not a PES file: it does not begin with \"#PES\", a version and the PEC block's offset",
                          DesignError::Where::Byte, 0);
    }
    ByteReader reader(bytes, kPecOffsetField, "the PES header");
    const std::uint32_t pecOffset = reader.u32le();
    if (pecOffset < kDescriptionStart) {
        throw DesignError("the PEC block's offset " + std::to_string(pecOffset) + " lies inside the PES header",
                          DesignError::Where::Byte, kPecOffsetField);
    }
    if (pecOffset >= bytes.size()) {
        throw DesignError("the PEC block's offset " + std::to_string(pecOffset) + " lies outside the file",
                          DesignError::Where::Byte, kPecOffsetField);
    }
    PecBlock block = readPecBlock(bytes, pecOffset);
    const std::vector<ListedThread> listed = listedThreads(bytes, pecOffset);
    assignBlockThreads(block.design, blockThreads(block.colourTable, listed));
    block.design.threadsFromChart = listed.empty();
    return std::move(block.design);
}

}  // namespace

DesignFormat pesFormat()
{
    return DesignFormat{"PES", {"pes"}, recognisesPes, readPes};
}

}  // namespace draw3d

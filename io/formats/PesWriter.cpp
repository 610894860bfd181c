#include "io/threads/ThreadCharts.h"
#include "io/formats/DesignWriters.h"
#include "io/formats/MachineSteps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace draw3d {

// PES version 1: "#PES0001", the PEC block's offset, the design program's
// description of the design (a CEmbOne object holding its place in the hoop,
// a CSewSeg object holding the stitches in runs, each run with its PEC chart
// index), then the PEC block that machines read: a 512-byte header with the
// label and each colour block's chart index, the stitches in 0.1 mm with y
// down, and 48 x 38 one-bit icons of the whole design and of each block.

namespace {

using Kind = MachineStep::Kind;

constexpr int kLongestMove = 2047;
constexpr int kChartFirst = 1;
constexpr int kChartLast = 64;
// The colour table counts its blocks less one in a byte; 0xFF means none.
constexpr std::size_t kMostBlocks = 255;
// The sizes in the PEC header and the CSewSeg points, taken from the
// design's corner, are 16-bit: the centred design reaches half as far.
constexpr int kCoordinateLimit = 16383;

constexpr std::size_t kPecHeaderSize = 512;
constexpr int kIconWidth = 48;
constexpr int kIconHeight = 38;
constexpr int kIconStride = kIconWidth / 8;

// A stitch move fits the short form in -64..63; the narrower range leaves
// the ends to the long form, as the files seen do.
constexpr int kShortLowest = -63;
constexpr int kShortHighest = 62;
constexpr unsigned kLongForm = 0x80;
constexpr unsigned kJumpFlag = 0x10;
constexpr unsigned kTrimFlag = 0x20;

void appendS16(std::vector<unsigned char>& bytes, int value)
{
    appendU16le(bytes, static_cast<unsigned>(value) & 0xFFFF);
}

void appendFloat(std::vector<unsigned char>& bytes, float value)
{
    std::uint32_t bits = 0;
    static_assert(sizeof bits == sizeof value, "a float is 32 bits");
    std::memcpy(&bits, &value, sizeof bits);
    appendU32le(bytes, bits);
}

void appendPecValue(std::vector<unsigned char>& bytes, int value, unsigned flags, bool longForm)
{
    if (!longForm && value >= kShortLowest && value <= kShortHighest) {
        bytes.push_back(static_cast<unsigned char>(value & 0x7F));
        return;
    }
    const unsigned twelveBits = static_cast<unsigned>(value) & 0x0FFF;
    bytes.push_back(static_cast<unsigned char>(kLongForm | flags | twelveBits >> 8));
    bytes.push_back(static_cast<unsigned char>(twelveBits & 0xFF));
}

void appendPecMove(std::vector<unsigned char>& bytes, int dx, int dy, unsigned flags)
{
    const bool longForm = flags != 0;
    appendPecValue(bytes, dx, flags, longForm);
    appendPecValue(bytes, dy, flags, longForm);
}

// The stitch data: a jump after a trim carries the trim flag, a trim with
// no move after it a move of nothing; colour changes alternate 2 and 1 in
// their third byte, as the machines' own files do.
std::vector<unsigned char> pecStitches(const MachineSteps& steps)
{
    std::vector<unsigned char> bytes;
    int x = 0;
    int y = 0;
    bool trimPending = false;
    bool secondColour = true;
    const auto flushTrim = [&] {
        if (trimPending) {
            appendPecMove(bytes, 0, 0, kTrimFlag);
            trimPending = false;
        }
    };
    for (const MachineStep& step : steps.steps) {
        const int dx = step.x - x;
        const int dy = step.y - y;
        x = step.x;
        y = step.y;
        switch (step.kind) {
        case Kind::Stitch:
        case Kind::SequinEject:
            flushTrim();
            appendPecMove(bytes, dx, dy, 0);
            break;
        case Kind::Jump:
            appendPecMove(bytes, dx, dy, trimPending ? kTrimFlag : kJumpFlag);
            trimPending = false;
            break;
        case Kind::Trim:
            flushTrim();
            trimPending = true;
            break;
        case Kind::ColourChange:
        case Kind::Stop:
            flushTrim();
            bytes.push_back(0xFE);
            bytes.push_back(0xB0);
            bytes.push_back(secondColour ? 2 : 1);
            secondColour = !secondColour;
            break;
        case Kind::SequinMode:
            break;
        case Kind::End:
            flushTrim();
            bytes.push_back(0xFF);
            bytes.push_back(0x00);
            break;
        }
    }
    return bytes;
}

// The icons: a frame with rounded corners, and the sewn thread of the
// stitches chosen, scaled into it about the design's centre.
class Icon {
public:
    Icon() : bits_(kIconStride * kIconHeight, 0)
    {
        for (int x = 4; x < kIconWidth - 4; ++x) {
            set(x, 1);
            set(x, kIconHeight - 2);
        }
        for (int y = 4; y < kIconHeight - 4; ++y) {
            set(1, y);
            set(kIconWidth - 2, y);
        }
        for (int i = 0; i < 2; ++i) {
            set(3 - i, 2 + i);
            set(kIconWidth - 4 + i, 2 + i);
            set(3 - i, kIconHeight - 3 - i);
            set(kIconWidth - 4 + i, kIconHeight - 3 - i);
        }
    }

    void line(double x0, double y0, double x1, double y1)
    {
        const int steps = static_cast<int>(std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)))) + 1;
        for (int i = 0; i <= steps; ++i) {
            const double t = static_cast<double>(i) / steps;
            set(static_cast<int>(std::floor(x0 + (x1 - x0) * t)), static_cast<int>(std::floor(y0 + (y1 - y0) * t)));
        }
    }

    const std::vector<unsigned char>& bits() const { return bits_; }

private:
    void set(int x, int y)
    {
        if (x >= 0 && x < kIconWidth && y >= 0 && y < kIconHeight) {
            bits_[static_cast<std::size_t>(y * kIconStride + x / 8)] |= static_cast<unsigned char>(1u << (x % 8));
        }
    }

    std::vector<unsigned char> bits_;
};

// Icon 0 shows every block, icon b + 1 block b alone.
std::vector<unsigned char> pecIcons(const MachineSteps& steps)
{
    const int* e = steps.extent;
    const double inside = 6.0;  // the frame and a pixel of room on each side
    const double scale = std::min((kIconWidth - 2 * inside) / std::max(e[2] - e[0], 1),
                                  (kIconHeight - 2 * inside) / std::max(e[3] - e[1], 1));
    const double centreX = (e[0] + e[2]) / 2.0;
    const double centreY = (e[1] + e[3]) / 2.0;
    const auto px = [&](int x) { return (x - centreX) * scale + kIconWidth / 2.0; };
    const auto py = [&](int y) { return (y - centreY) * scale + kIconHeight / 2.0; };

    std::vector<Icon> icons(steps.blockThreads.size() + 1);
    std::size_t block = 0;
    bool sewing = false;
    int x = 0;
    int y = 0;
    for (const MachineStep& step : steps.steps) {
        if (step.kind == Kind::Stitch || step.kind == Kind::SequinEject) {
            if (sewing) {
                icons[0].line(px(x), py(y), px(step.x), py(step.y));
                icons[block + 1].line(px(x), py(y), px(step.x), py(step.y));
            }
            sewing = true;
        } else if (step.kind == Kind::ColourChange || step.kind == Kind::Stop) {
            block = step.block;
            sewing = false;
        } else if (step.kind != Kind::SequinMode) {
            sewing = false;
        }
        x = step.x;
        y = step.y;
    }
    std::vector<unsigned char> bytes;
    for (const Icon& icon : icons) {
        bytes.insert(bytes.end(), icon.bits().begin(), icon.bits().end());
    }
    return bytes;
}

std::vector<unsigned char> pecBlock(const MachineSteps& steps, const std::vector<int>& chartIndices,
                                    const std::string& label)
{
    std::vector<unsigned char> bytes;
    std::string name = headerLabel(label, 16);
    name.resize(16, ' ');
    appendText(bytes, "LA:" + name + "\r");
    appendText(bytes, std::string(12, ' '));
    bytes.push_back(0xFF);
    bytes.push_back(0x00);
    bytes.push_back(kIconStride);
    bytes.push_back(kIconHeight);
    appendText(bytes, std::string(12, ' '));
    bytes.push_back(static_cast<unsigned char>(chartIndices.size() - 1));
    for (int index : chartIndices) {
        bytes.push_back(static_cast<unsigned char>(index));
    }
    bytes.resize(kPecHeaderSize, ' ');

    const std::vector<unsigned char> stitches = pecStitches(steps);
    const int* e = steps.extent;
    // From here to the icons: these two bytes, the length itself, 11 bytes of sizes and the stitches.
    const std::size_t length = 2 + 3 + 11 + stitches.size();
    appendU16le(bytes, 0);
    bytes.push_back(static_cast<unsigned char>(length & 0xFF));
    bytes.push_back(static_cast<unsigned char>((length >> 8) & 0xFF));
    bytes.push_back(static_cast<unsigned char>((length >> 16) & 0xFF));
    appendText(bytes, "\x31\xFF\xF0");
    appendS16(bytes, e[2] - e[0]);
    appendS16(bytes, e[3] - e[1]);
    appendU16le(bytes, 0x1E0);
    appendU16le(bytes, 0x1B0);
    bytes.insert(bytes.end(), stitches.begin(), stitches.end());
    const std::vector<unsigned char> icons = pecIcons(steps);
    bytes.insert(bytes.end(), icons.begin(), icons.end());
    return bytes;
}

void appendObjectName(std::vector<unsigned char>& bytes, const char* name)
{
    appendU16le(bytes, static_cast<unsigned>(std::strlen(name)));
    appendText(bytes, name);
}

// The CSewSeg runs: each a flag (0 sewn, 1 travel), the chart index and its
// points, in the frame of the design's lower left corner; then the list of
// the runs where the index changes.
void appendSewSegments(std::vector<unsigned char>& bytes, const MachineSteps& steps,
                       const std::vector<int>& chartIndices, std::size_t& segments)
{
    const int* e = steps.extent;
    const auto point = [&](int x, int y) {
        appendS16(bytes, x - e[0]);
        appendS16(bytes, y - e[3]);
    };
    std::vector<std::pair<std::size_t, int>> changes;
    int index = chartIndices[0];
    std::vector<std::pair<int, int>> run;
    bool sewnRun = false;
    const auto flush = [&] {
        if (run.empty()) {
            return;
        }
        if (segments > 0) {
            appendU16le(bytes, 0x8003);
        }
        if (changes.empty() || changes.back().second != index) {
            changes.emplace_back(segments, index);
        }
        appendU16le(bytes, sewnRun ? 0 : 1);
        appendU16le(bytes, static_cast<unsigned>(index));
        appendU16le(bytes, static_cast<unsigned>(run.size()));
        for (const auto& [x, y] : run) {
            point(x, y);
        }
        ++segments;
        run.clear();
    };
    int x = 0;
    int y = 0;
    for (const MachineStep& step : steps.steps) {
        const bool sewn = step.kind == Kind::Stitch || step.kind == Kind::SequinEject;
        const bool travel = step.kind == Kind::Jump;
        if (sewn || travel) {
            if (run.empty() || sewn != sewnRun) {
                flush();
                sewnRun = sewn;
                run.emplace_back(x, y);
            }
            run.emplace_back(step.x, step.y);
        } else if (step.kind == Kind::ColourChange || step.kind == Kind::Stop) {
            flush();
            index = chartIndices[step.block];
        }
        x = step.x;
        y = step.y;
    }
    flush();
    appendU16le(bytes, static_cast<unsigned>(changes.size()));
    for (const auto& [segment, chartIndex] : changes) {
        appendU16le(bytes, static_cast<unsigned>(segment));
        appendU16le(bytes, static_cast<unsigned>(chartIndex));
    }
}

std::vector<unsigned char> pesDescription(const MachineSteps& steps, const std::vector<int>& chartIndices)
{
    const int* e = steps.extent;
    const int width = e[2] - e[0];
    const int height = e[3] - e[1];
    std::vector<unsigned char> bytes;
    appendU16le(bytes, 1);  // scale to fit
    appendU16le(bytes, 1);  // the 130 x 180 mm hoop
    appendU16le(bytes, 1);  // one object
    appendU16le(bytes, 0xFFFF);
    appendU16le(bytes, 0);
    appendObjectName(bytes, "CEmbOne");
    for (int i = 0; i < 8; ++i) {
        appendU16le(bytes, 0);
    }
    // The transform that puts the design's lower left corner in the hoop.
    const float hoopWidth = 1300.0F;
    const float hoopHeight = 1800.0F;
    for (float value : {1.0F, 0.0F, 0.0F, 1.0F}) {
        appendFloat(bytes, value);
    }
    appendFloat(bytes, 350.0F + hoopWidth / 2 - width / 2.0F);
    appendFloat(bytes, 100.0F + height + hoopHeight / 2 - height / 2.0F);
    appendU16le(bytes, 1);
    appendU16le(bytes, 0);
    appendU16le(bytes, 0);
    appendU16le(bytes, static_cast<unsigned>(width));
    appendU16le(bytes, static_cast<unsigned>(height));
    bytes.insert(bytes.end(), 8, 0);
    const std::size_t segmentCountAt = bytes.size();
    appendU16le(bytes, 0);
    appendU16le(bytes, 0xFFFF);
    appendU16le(bytes, 0);
    appendObjectName(bytes, "CSewSeg");
    std::size_t segments = 0;
    appendSewSegments(bytes, steps, chartIndices, segments);
    bytes[segmentCountAt] = static_cast<unsigned char>(segments & 0xFF);
    bytes[segmentCountAt + 1] = static_cast<unsigned char>((segments >> 8) & 0xFF);
    appendU16le(bytes, 0);
    appendU16le(bytes, 0);
    return bytes;
}

std::vector<unsigned char> writePes(const Design& design, const std::string& label,
                                    std::vector<std::string>& warnings)
{
    StepOptions options{kLongestMove};
    options.centre = true;
    options.coordinateLimit = kCoordinateLimit;
    const MachineSteps steps = machineSteps(design, options);
    if (steps.blockThreads.size() > kMostBlocks) {
        throw DesignError("the design has " + std::to_string(steps.blockThreads.size()) +
                          " colour blocks; PES holds at most " + std::to_string(kMostBlocks));
    }
    if (steps.hasSequins) {
        warnings.push_back(sequinsAsStitches("PES"));
    }
    std::vector<int> chartIndices;
    for (const ThreadProperty& thread : steps.blockThreads) {
        chartIndices.push_back(nearestChartIndex(thread.getColour(), kChartFirst, kChartLast, pecChartThread));
    }
    std::vector<unsigned char> bytes;
    appendText(bytes, "#PES0001");
    appendU32le(bytes, 0);
    const std::vector<unsigned char> description = pesDescription(steps, chartIndices);
    bytes.insert(bytes.end(), description.begin(), description.end());
    const auto pecOffset = static_cast<std::uint32_t>(bytes.size());
    for (int i = 0; i < 4; ++i) {
        bytes[8 + static_cast<std::size_t>(i)] = static_cast<unsigned char>((pecOffset >> (8 * i)) & 0xFF);
    }
    const std::vector<unsigned char> pec = pecBlock(steps, chartIndices, label);
    bytes.insert(bytes.end(), pec.begin(), pec.end());
    return bytes;
}

}  // namespace

DesignWriter pesWriter()
{
    return DesignWriter{"PES", "pes", writePes};
}

}  // namespace draw3d

#include "io/threads/ThreadCharts.h"
#include "io/formats/DesignWriters.h"
#include "io/formats/MachineSteps.h"

#include <algorithm>

namespace draw3d {

// Janome JEF, little-endian: a header with the stitch data's offset, the
// colour blocks' entries in the JEF thread chart (an entry 0 is a stop), the
// design's extents from the hoop's centre, where the machine starts, and how
// far it lies inside each standard hoop; then the records, in 0.1 mm with y
// up, two signed bytes a stitch, commands after the byte 0x80. JEF has no
// trim: machines cut after jumps, so a trim is three jumps that do not move.

namespace {

using Kind = MachineStep::Kind;

constexpr int kLongestMove = 127;
constexpr std::uint32_t kHeaderSize = 116;
constexpr int kChartFirst = 1;
constexpr int kChartLast = 78;
// The field after the stitch offset, whose meaning is not known; other
// writers put 20 there (files from machines' software also carry 10).
constexpr std::uint32_t kFlags = 0x14;
// A date field the format asks for; a fixed one keeps the bytes the same
// for the same design.
constexpr char kDate[] = "19700101000000";

struct Hoop {
    int code;
    int width;  // 0.1 mm
    int height;
};

// The hoops the code field names, smallest first.
constexpr Hoop kHoops[] = {{1, 500, 500}, {0, 1100, 1100}, {3, 1260, 1100}, {2, 1400, 2000}, {4, 2000, 2000}};
// The hoops whose edge distances the header lists, in its order.
constexpr Hoop kListedHoops[] = {{0, 1100, 1100}, {1, 500, 500}, {2, 1400, 2000}, {4, 2000, 2000}};

void appendMove(std::vector<unsigned char>& bytes, int dx, int dyDown)
{
    bytes.push_back(static_cast<unsigned char>(dx & 0xFF));
    bytes.push_back(static_cast<unsigned char>(-dyDown & 0xFF));
}

void appendS32(std::vector<unsigned char>& bytes, int value)
{
    appendU32le(bytes, static_cast<std::uint32_t>(value));
}

std::vector<unsigned char> writeJef(const Design& design, const std::string&, std::vector<std::string>& warnings)
{
    StepOptions options{kLongestMove};
    options.centre = true;
    const MachineSteps steps = machineSteps(design, options);

    std::vector<int> table;
    table.push_back(nearestChartIndex(steps.blockThreads[0].getColour(), kChartFirst, kChartLast, jefChartThread));
    std::vector<unsigned char> body;
    std::uint32_t points = 0;
    int x = 0;
    int y = 0;
    for (const MachineStep& step : steps.steps) {
        const int dx = step.x - x;
        const int dy = step.y - y;
        x = step.x;
        y = step.y;
        switch (step.kind) {
        case Kind::Stitch:
        case Kind::SequinEject:
            appendMove(body, dx, dy);
            points += 1;
            break;
        case Kind::Jump:
            body.push_back(0x80);
            body.push_back(0x02);
            appendMove(body, dx, dy);
            points += 2;
            break;
        case Kind::Trim:
            for (int i = 0; i < 3; ++i) {
                appendText(body, std::string("\x80\x02\x00\x00", 4));
            }
            points += 6;
            break;
        case Kind::ColourChange:
        case Kind::Stop:
            appendText(body, std::string("\x80\x01\x00\x00", 4));
            points += 2;
            table.push_back(step.kind == Kind::Stop ? 0
                                                    : nearestChartIndex(steps.blockThreads[step.block].getColour(),
                                                                        kChartFirst, kChartLast, jefChartThread));
            break;
        case Kind::SequinMode:
            break;
        case Kind::End:
            body.push_back(0x80);
            body.push_back(0x10);
            points += 1;
            break;
        }
    }
    if (steps.hasSequins) {
        warnings.push_back(sequinsAsStitches("JEF"));
    }

    const int* e = steps.extent;
    const int left = std::max(-e[0], 0);
    const int top = std::max(-e[1], 0);
    const int right = std::max(e[2], 0);
    const int bottom = std::max(e[3], 0);
    const auto fits = [&](const Hoop& hoop) {
        return left <= hoop.width / 2 && right <= hoop.width / 2 && top <= hoop.height / 2 &&
               bottom <= hoop.height / 2;
    };
    int hoopCode = kHoops[std::size(kHoops) - 1].code;
    for (const Hoop& hoop : kHoops) {
        if (fits(hoop)) {
            hoopCode = hoop.code;
            break;
        }
    }

    std::vector<unsigned char> bytes;
    const auto count = static_cast<std::uint32_t>(table.size());
    appendU32le(bytes, kHeaderSize + 8 * count);
    appendU32le(bytes, kFlags);
    appendText(bytes, kDate);
    appendU16le(bytes, 0);
    appendU32le(bytes, count);
    appendU32le(bytes, points);
    appendS32(bytes, hoopCode);
    for (int extent : {left, top, right, bottom}) {
        appendS32(bytes, extent);
    }
    for (const Hoop& hoop : kListedHoops) {
        const bool inside = fits(hoop);
        for (int distance : {hoop.width / 2 - left, hoop.height / 2 - top, hoop.width / 2 - right,
                             hoop.height / 2 - bottom}) {
            appendS32(bytes, inside ? distance : -1);
        }
    }
    for (int index : table) {
        appendS32(bytes, index);
    }
    for (std::size_t i = 0; i < table.size(); ++i) {
        appendU32le(bytes, 0x0D);
    }
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

}  // namespace

DesignWriter jefWriter()
{
    return DesignWriter{"JEF", "jef", writeJef};
}

}  // namespace draw3d

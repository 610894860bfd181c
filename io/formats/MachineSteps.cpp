/*
 * Turns a design into the plain steps an embroidery machine file is written from, and holds small
 * helpers for the writers' bytes, labels and thread charts. machineSteps scales the stitches to
 * whole 0.1 mm, centres them if asked, refuses a design beyond the format's reach, and then feeds
 * each stitch to a StepBuilder, which tracks the needle's place and splits long moves. Steps carry
 * absolute places with y down, so a writer takes the differences itself. Each colour change or
 * stop opens a block whose thread lies at the same index in blockThreads.
 */
#include "io/formats/MachineSteps.h"

#include "io/threads/Palette.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace draw3d {

namespace {

using Kind = MachineStep::Kind;

// Keeps the needle's place between calls: push() alone changes it, so each move is measured from
// the step before. longestMove must be above zero, as moveTo divides by it.
class StepBuilder {
public:
    StepBuilder(MachineSteps& out, int longestMove) : out_(out), longestMove_(longestMove) {}

    // Appends a step at (x, y), splitting a long move into equal parts of the
    // same kind (travel parts of a sequin drop are jumps).
    void moveTo(Kind kind, int x, int y)
    {
        const int dx = x - x_;
        const int dy = y - y_;
        const int longest = std::max(std::abs(dx), std::abs(dy));
        // Division rounded up. With a longest move of 127, going 300 across and -50 down gives
        // (300 + 126) / 127 = 3 parts, ending at (100, -17), (200, -33) and (300, -50). No
        // distance gives 0 parts, and the last push still adds one step.
        const int parts = (longest + longestMove_ - 1) / longestMove_;
        const Kind partKind = kind == Kind::SequinEject ? Kind::Jump : kind;
        // push() moves x_ and y_, so the start is saved; measuring every part from it keeps
        // rounding errors from adding up.
        const int fromX = x_;
        const int fromY = y_;
        for (int part = 1; part < parts; ++part) {
            const double t = static_cast<double>(part) / parts;
            push(partKind, fromX + static_cast<int>(std::lround(dx * t)), fromY + static_cast<int>(std::lround(dy * t)));
        }
        push(kind, x, y);
    }

    // A step that does not move (trim, colour change, stop, sequin mode, end).
    void control(Kind kind, std::size_t block = 0)
    {
        MachineStep step{kind, x_, y_, block};
        out_.steps.push_back(step);
    }

    // Adds nothing when the needle is already there, so repeated travel leaves no empty jumps.
    void travelTo(int x, int y)
    {
        if (x != x_ || y != y_) {
            moveTo(Kind::Jump, x, y);
        }
    }

    bool at(int x, int y) const { return x == x_ && y == y_; }

    // Whether the last stitch handled laid thread; a colour change elsewhere is then reached by a
    // stitch instead of a jump.
    bool sewing = false;

private:
    void push(Kind kind, int x, int y)
    {
        out_.steps.push_back(MachineStep{kind, x, y, 0});
        x_ = x;
        y_ = y;
    }

    MachineSteps& out_;
    int longestMove_;
    int x_ = 0;
    int y_ = 0;
};

// A reach, in whole tenths, for a message; "more than 2147483647" beyond any int.
std::string reachText(double reach)
{
    // Compared before the cast, since a reach too large for long long could not be converted.
    constexpr double most = std::numeric_limits<int>::max();
    return reach <= most ? std::to_string(static_cast<long long>(reach)) : "more than " + std::to_string(
                                                                                      static_cast<long long>(most));
}

}  // namespace

MachineSteps machineSteps(const Design& design, const StepOptions& options)
{
    // At 100 units per millimetre the scale is 0.1, so 257 becomes 25.7 and rounds to 26. Units of
    // zero or less are taken as tenths already.
    const double scale = design.unitsPerMillimetre > 0.0 ? 10.0 / design.unitsPerMillimetre : 1.0;
    MachineSteps out;
    const ThreadPalette palette = paletteFor(design.stitches, design.threads);
    std::vector<const VStitch*> kept;
    kept.reserve(design.stitches.size());
    for (const VStitch& stitch : design.stitches) {
        if (stitch.isAutoCleaned() == 0) {
            kept.push_back(&stitch);
        }
    }

    // Every place in 0.1 mm, checked against the format's reach before any
    // step is made of it (a design's units may make them as large as a double goes).
    double low[2] = {0.0, 0.0};
    double high[2] = {0.0, 0.0};
    std::vector<std::pair<double, double>> places;
    places.reserve(kept.size());
    for (const VStitch* stitch : kept) {
        const double place[2] = {std::round(stitch->xval() * scale), std::round(stitch->yval() * scale)};
        for (int axis = 0; axis < 2; ++axis) {
            // The first place replaces the zeros, so that a design far from the origin is not
            // stretched to include it.
            low[axis] = places.empty() ? place[axis] : std::min(low[axis], place[axis]);
            high[axis] = places.empty() ? place[axis] : std::max(high[axis], place[axis]);
        }
        places.emplace_back(place[0], place[1]);
    }
    // Rounded down to a whole number so that shifted places stay whole: from -5 to 10 the middle
    // 2.5 becomes 2, and the design runs from -7 to 8.
    const double shiftX = options.centre ? std::floor((low[0] + high[0]) / 2) : 0.0;
    const double shiftY = options.centre ? std::floor((low[1] + high[1]) / 2) : 0.0;
    const double reach = std::max({std::fabs(low[0] - shiftX), std::fabs(high[0] - shiftX),
                                   std::fabs(low[1] - shiftY), std::fabs(high[1] - shiftY)});
    // Negated so that a reach that is NaN, which compares false with everything, is refused too.
    if (!(reach <= options.coordinateLimit)) {
        throw DesignError("the design reaches " + reachText(reach) +
                          " tenths of a millimetre from the origin, beyond the format's " +
                          std::to_string(options.coordinateLimit));
    }

    const int firstColour = kept.empty() ? 0 : kept.front()->getColor();
    // Pushed even when no stitch is kept, so writers can read blockThreads[0] without a check.
    out.blockThreads.push_back(palette[firstColour]);
    StepBuilder steps(out, options.longestMove);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const VStitch& stitch = *kept[i];
        const int x = static_cast<int>(places[i].first - shiftX);
        const int y = static_cast<int>(places[i].second - shiftY);
        if (i == 0) {
            // The needle starts at the origin; without this jump, a design beginning with a stitch
            // would sew its way from there.
            steps.travelTo(x, y);
        }
        // In the order the interpreter tests a stitch's kinds.
        if (stitch.isNormal() != 0 || stitch.isStop() != 0) {
            steps.moveTo(Kind::Stitch, x, y);
            steps.sewing = true;
            if (stitch.isStop() != 0) {
                // Sewing goes on with the same thread after a stop, but in a new block, so the
                // last index is the stop's own.
                out.blockThreads.push_back(out.blockThreads.back());
                steps.control(Kind::Stop, out.blockThreads.size() - 1);
            }
        } else if (stitch.isJump() != 0 || stitch.isNeedleUp() != 0) {
            steps.travelTo(x, y);
            steps.sewing = false;
        } else if (stitch.isTrim() != 0 || stitch.isJumpTrim() != 0 || stitch.isUpperTrim() != 0) {
            // Cut before travelling, so that the trim stands where the last step ended.
            steps.control(Kind::Trim);
            steps.travelTo(x, y);
            steps.sewing = false;
        } else if (stitch.isColorChange() != 0) {
            // Sewing on, the thread is drawn to where the colour changes.
            if (steps.sewing && !steps.at(x, y)) {
                steps.moveTo(Kind::Stitch, x, y);
            } else {
                steps.travelTo(x, y);
            }
            out.blockThreads.push_back(palette[stitch.getDisplayColor()]);
            steps.control(Kind::ColourChange, out.blockThreads.size() - 1);
            steps.sewing = false;
        } else if (stitch.isEndRewind() != 0) {
            steps.travelTo(x, y);
            steps.sewing = false;
        } else if (stitch.isSequinStart() != 0 || stitch.isSequinEnd() != 0 || stitch.isChangeOver() != 0) {
            steps.travelTo(x, y);
            steps.control(Kind::SequinMode);
            out.hasSequins = true;
            steps.sewing = false;
        } else if (stitch.isDropSequin() != 0) {
            // Only the last part of a long move ejects; the parts before it are jumps, so one
            // sequin drops once.
            steps.moveTo(Kind::SequinEject, x, y);
            out.hasSequins = true;
            steps.sewing = true;
        } else {
            steps.travelTo(x, y);
            steps.sewing = false;
        }
    }
    steps.control(Kind::End);

    if (!out.steps.empty()) {
        int* e = out.extent;
        // Taken from the steps and not the stitches, so it covers jumps and split parts, while the
        // origin counts only if a step ends there.
        e[0] = e[2] = out.steps.front().x;
        e[1] = e[3] = out.steps.front().y;
        for (const MachineStep& step : out.steps) {
            e[0] = std::min(e[0], step.x);
            e[1] = std::min(e[1], step.y);
            e[2] = std::max(e[2], step.x);
            e[3] = std::max(e[3], step.y);
        }
    }
    return out;
}

// Tries every index from first to last, both included, so chart must answer for each. On a tie the
// lower index stays.
int nearestChartIndex(GColor colour, int first, int last, ThreadProperty (*chart)(long))
{
    // The "redmean" weighting: a cheap distance that follows the eye better than plain RGB.
    int best = first;
    long bestDistance = std::numeric_limits<long>::max();
    for (int index = first; index <= last; ++index) {
        const GColor candidate = chart(index).getColour();
        const long meanRed = (static_cast<long>(colour.red()) + candidate.red()) / 2;
        const long r = static_cast<long>(colour.red()) - candidate.red();
        const long g = static_cast<long>(colour.green()) - candidate.green();
        const long b = static_cast<long>(colour.blue()) - candidate.blue();
        // At a mean red of 150, a difference of 100 counts 25859 in red, 40000 in green and 24101
        // in blue. The largest products stay below 50 million, within a 32-bit long.
        const long distance = ((512 + meanRed) * r * r >> 8) + 4 * g * g + ((767 - meanRed) * b * b >> 8);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = index;
        }
    }
    return best;
}

// Drops all but printable ASCII and cuts to length, so a name of accented letters alone becomes
// "Untitled", itself cut: "Untit" for a length of 5.
std::string headerLabel(const std::string& name, std::size_t length)
{
    std::string label;
    for (char c : name) {
        if (c >= 0x20 && c < 0x7F && label.size() < length) {
            label.push_back(c);
        }
    }
    return label.empty() ? std::string("Untitled").substr(0, length) : label;
}

void appendU16le(std::vector<unsigned char>& bytes, unsigned value)
{
    bytes.push_back(static_cast<unsigned char>(value & 0xFF));
    bytes.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

// Low half first, each half low byte first: 0x12345678 is written 78 56 34 12.
void appendU32le(std::vector<unsigned char>& bytes, std::uint32_t value)
{
    appendU16le(bytes, value & 0xFFFF);
    appendU16le(bytes, value >> 16);
}

// Writes neither a length nor a closing zero; zero bytes inside the string are kept, which lets
// writers pass binary commands as text.
void appendText(std::vector<unsigned char>& bytes, const std::string& text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
}

std::string sequinsAsStitches(const char* formatName)
{
    return std::string(formatName) + " holds no sequins: each sequin is written as a stitch where it drops";
}

}  // namespace draw3d

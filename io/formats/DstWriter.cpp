#include "io/formats/DstRecords.h"
#include "io/threads/Palette.h"
#include "io/formats/DesignWriters.h"
#include "io/formats/MachineSteps.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace draw3d {

// Tajima DST: the 512-byte text header with the extents from the start
// point, then 3-byte records. DST has no trim: machines cut after a run of
// jumps (three, as most are set), so a trim is three small jumps that come
// back to where they started. Colour changes and stops are one code, which
// the machine takes as its next needle or a halt. Threads go in the header's
// "TC:" lines, which readers that know them use.

namespace {

using Kind = MachineStep::Kind;

constexpr std::size_t kHeaderSize = 512;
constexpr int kLongestMove = 121;

constexpr unsigned char kStitchCode = 0x03;
constexpr unsigned char kJumpCode = 0x83;
constexpr unsigned char kColourCode = 0xC3;
constexpr unsigned char kSequinCode = 0x43;
constexpr unsigned char kEndCode = 0xF3;

// One record: the move in balanced ternary, each weight's digit a bit of
// the shared table, y turned up.
void appendRecord(std::vector<unsigned char>& body, int dx, int dyDown, unsigned char code)
{
    unsigned char record[3] = {0, 0, code};
    int rest[2] = {dx, -dyDown};
    for (int weight = 81; weight >= 1; weight /= 3) {
        for (int axis = 0; axis < 2; ++axis) {
            int digit = 0;
            if (rest[axis] > weight / 2) {
                digit = 1;
            } else if (rest[axis] < -(weight / 2)) {
                digit = -1;
            }
            if (digit == 0) {
                continue;
            }
            rest[axis] -= digit * weight;
            for (const DstMoveBit& bit : kDstMoveBits) {
                const int along = axis == 0 ? bit.dx : bit.dy;
                const int across = axis == 0 ? bit.dy : bit.dx;
                if (along == digit * weight && across == 0) {
                    record[bit.byte] |= bit.mask;
                }
            }
        }
    }
    body.insert(body.end(), record, record + 3);
}

// Printable text without the separators of a "TC:" line.
std::string threadField(const std::string& text)
{
    std::string field;
    for (char c : text) {
        if (c >= 0x20 && c < 0x7F && c != ',') {
            field.push_back(c);
        }
    }
    return field;
}

// The header's "TC:" lines, one a block: the colour, and the name and code when asked.
std::string threadLines(const std::vector<ThreadProperty>& blockThreads, bool named)
{
    std::string lines;
    for (const ThreadProperty& thread : blockThreads) {
        lines += "TC:" + colourText(thread.getColour()) + "," + (named ? threadField(thread.getName()) : "") + "," +
                 (named ? threadField(thread.getCode()) : "") + "\r";
    }
    return lines;
}

std::string numberField(const char* label, int value, bool signedField)
{
    char text[32];
    if (signedField) {
        std::snprintf(text, sizeof text, "%s%c%5d\r", label, value < 0 ? '-' : '+', std::abs(value));
    } else {
        std::snprintf(text, sizeof text, "%s%5d\r", label, value);
    }
    return text;
}

std::vector<unsigned char> writeDst(const Design& design, const std::string& label,
                                    std::vector<std::string>& warnings)
{
    const MachineSteps steps = machineSteps(design, StepOptions{kLongestMove});

    std::vector<unsigned char> body;
    int x = 0;
    int y = 0;
    int colourChanges = 0;
    bool sequinsWanted = false;
    bool sequinMode = false;
    auto leaveSequinMode = [&] {
        if (sequinMode) {
            appendRecord(body, 0, 0, kSequinCode);
            sequinMode = false;
        }
    };
    for (const MachineStep& step : steps.steps) {
        const int dx = step.x - x;
        const int dy = step.y - y;
        x = step.x;
        y = step.y;
        switch (step.kind) {
        case Kind::Stitch:
            appendRecord(body, dx, dy, kStitchCode);
            break;
        case Kind::Jump:
            // In sequin mode a jump drops a sequin.
            leaveSequinMode();
            appendRecord(body, dx, dy, kJumpCode);
            break;
        case Kind::Trim: {
            leaveSequinMode();
            // Towards the origin, so that the jumps stay within the coordinates.
            const int sx = x > 0 ? -1 : 1;
            const int sy = y > 0 ? -1 : 1;
            appendRecord(body, sx, sy, kJumpCode);
            appendRecord(body, sx, sy, kJumpCode);
            appendRecord(body, -2 * sx, -2 * sy, kJumpCode);
            break;
        }
        case Kind::SequinMode:
            sequinsWanted = !sequinsWanted;
            if (!sequinsWanted) {
                leaveSequinMode();
            }
            break;
        case Kind::SequinEject:
            if (sequinsWanted && !sequinMode) {
                appendRecord(body, 0, 0, kSequinCode);
                sequinMode = true;
            }
            appendRecord(body, dx, dy, sequinMode ? kJumpCode : kStitchCode);
            break;
        case Kind::ColourChange:
        case Kind::Stop:
            appendRecord(body, 0, 0, kColourCode);
            ++colourChanges;
            break;
        case Kind::End:
            leaveSequinMode();
            appendRecord(body, 0, 0, kEndCode);
            break;
        }
    }

    const int* e = steps.extent;
    std::string header = "LA:" + headerLabel(label, 16);
    header.resize(3 + 16, ' ');
    header += "\r";
    char field[32];
    std::snprintf(field, sizeof field, "ST:%7zu\r", body.size() / 3);
    header += field;
    std::snprintf(field, sizeof field, "CO:%3d\r", std::min(colourChanges, 999));
    header += field;
    header += numberField("+X:", std::max(e[2], 0), false);
    header += numberField("-X:", std::max(-e[0], 0), false);
    header += numberField("+Y:", std::max(-e[1], 0), false);
    header += numberField("-Y:", std::max(e[3], 0), false);
    header += numberField("AX:", x, true);
    header += numberField("AY:", -y, true);
    header += numberField("MX:", 0, true);
    header += numberField("MY:", 0, true);
    header += "PD:******\r";
    // Every block's thread or none: readers take the lines in turn for the blocks.
    const std::string threads = threadLines(steps.blockThreads, true);
    const std::string colours = threadLines(steps.blockThreads, false);
    if (header.size() + threads.size() < kHeaderSize) {
        header += threads;
    } else if (header.size() + colours.size() < kHeaderSize) {
        header += colours;
        warnings.push_back("the DST header has room for the colours of the " +
                           std::to_string(steps.blockThreads.size()) +
                           " colour blocks but not for their threads' names and codes");
    } else {
        warnings.push_back("the DST header has no room for the colours of " +
                           std::to_string(steps.blockThreads.size()) + " colour blocks; they are left out");
    }
    header += '\x1A';
    header.resize(kHeaderSize, ' ');

    std::vector<unsigned char> bytes(header.begin(), header.end());
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

}  // namespace

DesignWriter dstWriter()
{
    return DesignWriter{"DST", "dst", writeDst};
}

}  // namespace draw3d

/*
 * Turns a design into Melco EXP bytes: machineSteps breaks it into steps at absolute places, and
 * writeExp walks them once, subtracting the last place from each to get the move a record holds.
 * Sequins come out as plain stitches with a warning, and an end step writes nothing.
 */
#include "io/formats/DesignWriters.h"
#include "io/formats/MachineSteps.h"

namespace draw3d {

// Melco EXP: nothing but records, in 0.1 mm with y up: two signed bytes a
// stitch, four-byte commands after the byte 0x80. It holds no threads and no
// end record.

namespace {

using Kind = MachineStep::Kind;

// Not 128: a move of -128 in the x place would be written as 0x80, the byte that starts a command.
constexpr int kLongestMove = 127;

// Turns y up; the mask keeps the low byte in two's complement, so a dyDown of 5 is written as -5,
// 0xFB.
void appendMove(std::vector<unsigned char>& bytes, int dx, int dyDown)
{
    bytes.push_back(static_cast<unsigned char>(dx & 0xFF));
    bytes.push_back(static_cast<unsigned char>(-dyDown & 0xFF));
}

std::vector<unsigned char> writeExp(const Design& design, const std::string&, std::vector<std::string>& warnings)
{
    const MachineSteps steps = machineSteps(design, StepOptions{kLongestMove});
    std::vector<unsigned char> bytes;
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
            appendMove(bytes, dx, dy);
            break;
        case Kind::Jump:
            bytes.push_back(0x80);
            bytes.push_back(0x04);
            appendMove(bytes, dx, dy);
            break;
        case Kind::Trim:
            // The length is given because the text holds a zero byte, at which a plain literal
            // would end.
            appendText(bytes, std::string("\x80\x80\x07\x00", 4));
            break;
        case Kind::ColourChange:
        case Kind::Stop:
            appendText(bytes, std::string("\x80\x01\x00\x00", 4));
            break;
        case Kind::SequinMode:
        case Kind::End:
            break;
        }
    }
    if (steps.hasSequins) {
        warnings.push_back(sequinsAsStitches("EXP"));
    }
    return bytes;
}

}  // namespace

DesignWriter expWriter()
{
    return DesignWriter{"EXP", "exp", writeExp};
}

}  // namespace draw3d

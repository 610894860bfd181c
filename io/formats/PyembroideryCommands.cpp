#include "io/formats/PyembroideryCommands.h"
#include "io/records/BadRecord.h"
#include "io/records/StitchRecords.h"

#include <cstring>
#include <limits>
#include <string>

namespace draw3d {

namespace {

// What a command does.
enum class Action {
    Kind,          // a stitch record of the entry's kind at its place
    Change,        // a colour change to the next colour
    NeedleSet,     // a change to the colour of the needle (its "n" argument), or the next
    ColourBreak,   // a change to the next colour, when anything was sewn
    SequinMode,    // a sequin run starts, or the one running ends
    StitchBreak,   // the next stitch is reached by a jump
    FrameEject,    // the frame travels to the place, cut off, and the machine stops
    Matrix,        // a transform of the stitches that follow, which is not applied
    Nothing,       // settings of the machine or of the writer: speed, ties, contingencies
};

struct Command {
    const char* name;
    Action action;
    unsigned kind;
};

// The commands pyembroidery writes. Changes (COLOR_CHANGE, NEEDLE_SET,
// COLOR_BREAK) come where the next stitch starts, so that changes with
// nothing sewn between them make one. Settings leave the stitches as they
// are: SLOW and FAST (speed), TIE_ON and TIE_OFF (knots a machine's software
// adds when it sews), SET_CHANGE_SEQUENCE (the order of threads for later
// changes), and the CONTINGENCY_ and OPTION_ settings of its writers.
constexpr Command kCommands[] = {
    {"NO_COMMAND", Action::Nothing, 0},
    {"STITCH", Action::Kind, VStitch::Normal},
    {"SEW_TO", Action::Kind, VStitch::Normal},
    {"NEEDLE_AT", Action::Kind, VStitch::Normal},
    {"JUMP", Action::Kind, VStitch::Jump},
    {"TRIM", Action::Kind, VStitch::Trim},
    {"SEQUENCE_BREAK", Action::Kind, VStitch::Trim},
    {"STOP", Action::Kind, VStitch::Stop},
    {"END", Action::Kind, VStitch::EndRewind},
    {"SEQUIN_EJECT", Action::Kind, VStitch::DropSequin},
    {"COLOR_CHANGE", Action::Change, 0},
    {"NEEDLE_SET", Action::NeedleSet, 0},
    {"COLOR_BREAK", Action::ColourBreak, 0},
    {"SEQUIN_MODE", Action::SequinMode, 0},
    {"STITCH_BREAK", Action::StitchBreak, 0},
    {"FRAME_EJECT", Action::FrameEject, 0},
    {"MATRIX_TRANSLATE", Action::Matrix, 0},
    {"MATRIX_SCALE_ORIGIN", Action::Matrix, 0},
    {"MATRIX_ROTATE_ORIGIN", Action::Matrix, 0},
    {"MATRIX_SCALE", Action::Matrix, 0},
    {"MATRIX_ROTATE", Action::Matrix, 0},
    {"MATRIX_RESET", Action::Matrix, 0},
    {"SLOW", Action::Nothing, 0},
    {"FAST", Action::Nothing, 0},
    {"TIE_ON", Action::Nothing, 0},
    {"TIE_OFF", Action::Nothing, 0},
    {"SET_CHANGE_SEQUENCE", Action::Nothing, 0},
};

constexpr const char* kSettingPrefixes[] = {"CONTINGENCY_", "OPTION_"};

// A command by its name, the first word of the field.
const Command* findCommand(const std::string& field)
{
    const std::string name = field.substr(0, field.find(' '));
    for (const Command& command : kCommands) {
        if (name == command.name) {
            return &command;
        }
    }
    static constexpr Command kSetting{"", Action::Nothing, 0};
    for (const char* prefix : kSettingPrefixes) {
        if (name.rfind(prefix, 0) == 0 && name.size() > std::strlen(prefix)) {
            return &kSetting;
        }
    }
    return nullptr;
}

// The arguments after a command's name: "t1" (thread), "n2" (needle) and "o3"
// (order), each a letter and a whole number. Nothing when they are not.
struct Arguments {
    std::optional<long> needle;
};

std::optional<Arguments> commandArguments(const std::string& field)
{
    Arguments arguments;
    std::size_t at = field.find(' ');
    while (at != std::string::npos) {
        const std::size_t start = field.find_first_not_of(' ', at);
        if (start == std::string::npos) {
            break;
        }
        at = field.find(' ', start);
        const std::string word = field.substr(start, at == std::string::npos ? std::string::npos : at - start);
        const std::string digits = word.substr(1);
        if (word.size() < 2 || word.size() > 10 || std::string("tno").find(word[0]) == std::string::npos ||
            digits.find_first_not_of("0123456789") != std::string::npos) {
            return std::nullopt;
        }
        if (word[0] == 'n') {
            arguments.needle = std::stol(digits);
        }
    }
    return arguments;
}

}  // namespace

std::optional<GColor> hexThreadColour(const std::string& text)
{
    if (text.size() != 7 || text[0] != '#' || text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
        return std::nullopt;
    }
    const unsigned long value = std::stoul(text.substr(1), nullptr, 16);
    return GColor(static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 8),
                  static_cast<unsigned char>(value));
}

bool isPyembroideryCommand(const std::string& name)
{
    return findCommand(name) != nullptr;
}

void PyembroideryStitches::fail(const std::string& message) const
{
    if (byLine_) {
        throw BadRecord(message, DesignError::Where::Line, position_);
    }
    throw BadRecord("stitch entry " + std::to_string(position_) + ": " + message);
}

bool PyembroideryStitches::command(const std::string& name, long long x, long long y)
{
    const Command* command = findCommand(name);
    if (command == nullptr) {
        fail("unknown stitch-list command '" + name + "'");
    }
    const std::optional<Arguments> arguments = commandArguments(name);
    if (!arguments) {
        fail("unknown arguments of the stitch-list command '" + name + "' (t, n or o and a number each)");
    }
    const auto travel = [&] {
        if (x != lastX() || y != lastY()) {
            place(VStitch::Jump, x, y);
        }
    };
    switch (command->action) {
    case Action::Kind:
        if (command->kind == VStitch::Normal && jumpToNextStitch_) {
            travel();
            jumpToNextStitch_ = false;
        }
        return place(command->kind, x, y);
    case Action::Change:
        travel();
        if (sewn_) {
            changeBeforeNextStitch(static_cast<unsigned char>(cursor.colour + 1));
        } else {
            // Before anything is sewn a change still opens a block: the first
            // stitches sew with the next thread.
            cursor.nextColour();
            cursor.add(0, 0, VStitch::ColorChange, 0);
        }
        return true;
    case Action::NeedleSet: {
        travel();
        // Needles count from 1; pyembroidery writes n0 where its reader knew no
        // needle, which is taken for the next one.
        const long needle = arguments->needle.value_or(0);
        const auto colour = static_cast<unsigned char>(needle > 0 ? (needle - 1) % 256 : cursor.colour + 1);
        if (sewn_) {
            changeBeforeNextStitch(colour);
        } else if (needle > 0) {
            cursor.colour = colour;
            cursor.stitches.recolourAll(colour);
        }
        return true;
    }
    case Action::ColourBreak:
        travel();
        if (sewn_ && !changeTo_) {
            changeBeforeNextStitch(static_cast<unsigned char>(cursor.colour + 1));
        }
        return true;
    case Action::SequinMode:
        inSequinRun_ = !inSequinRun_;
        return place(inSequinRun_ ? VStitch::SequinStart : VStitch::SequinEnd, x, y);
    case Action::StitchBreak:
        jumpToNextStitch_ = true;
        return true;
    case Action::FrameEject:
        place(VStitch::Trim, lastX(), lastY());
        return place(VStitch::Stop, x, y);
    case Action::Matrix:
        if (!matrixIgnored_) {
            warnings.push_back((byLine_ ? "line " : "stitch entry ") + std::to_string(position_) + ": " + command->name +
                               " and the other matrix commands, which transform the stitches after them as a "
                               "machine file is written, are not applied; the stitches are drawn where the file "
                               "places them");
            matrixIgnored_ = true;
        }
        return true;
    case Action::Nothing:
        return true;
    }
    return true;
}

void PyembroideryStitches::changeNow()
{
    if (changeTo_ && *changeTo_ != cursor.colour) {
        cursor.colour = *changeTo_;
        cursor.add(0, 0, VStitch::ColorChange, 0);
    }
    changeTo_.reset();
}

bool PyembroideryStitches::place(unsigned kind, long long x, long long y)
{
    const long long fileX = lastX();
    const long long fileY = lastY();
    constexpr long long lowest = std::numeric_limits<short>::min();
    constexpr long long highest = std::numeric_limits<short>::max();
    if (x < lowest || x > highest || -y < lowest || -y > highest) {
        fail("the design runs outside the coordinate range -32768..32767 (in tenths of a millimetre)");
    }
    if (kind == VStitch::Normal || kind == VStitch::DropSequin) {
        changeNow();
        addAt(cursor, x, y, kind, 0);
        sewn_ = true;
        return true;
    }
    if (kind == VStitch::Jump || kind == VStitch::Trim) {
        addAt(cursor, x, y, kind, 0);
        return true;
    }
    if (kind == VStitch::EndRewind) {
        changeNow();
    }
    // A control away from the last point travels there first (see addControl).
    if (x != fileX || y != fileY) {
        addAt(cursor, x, y, VStitch::Jump, 0);
    }
    if (kind == VStitch::ColorChange) {
        cursor.nextColour();
    }
    cursor.add(0, 0, kind, 0);
    return kind != VStitch::EndRewind;
}

}  // namespace draw3d

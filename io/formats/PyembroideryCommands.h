#pragma once

#include "io/Design.h"
#include "io/records/StitchCursor.h"
#include "platform/GColor.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace draw3d {

// The stitch commands of pyembroidery's designs, as its CSV and JSON writers
// name them: a name, perhaps followed by thread, needle and order arguments
// ("NEEDLE_SET n2"), at a place in tenths of a millimetre. What each draws is
// in the table of PyembroideryCommands.cpp.

// A thread's colour as pyembroidery writes it, "#rrggbb"; nothing when it is not one.
std::optional<GColor> hexThreadColour(const std::string& text);

// True when the first word of `name` is a command pyembroidery writes.
bool isPyembroideryCommand(const std::string& name);

// Stitches made from entries, in the file's axes with y running up, as the
// cursor takes them; changes of colour wait for the next stitch, so that
// changes with nothing sewn between them make one.
class PyembroideryStitches {
public:
    // Where the entry read next is, for the errors and warnings it gives: a
    // line of a text file, or an entry (counted from 1) of a list.
    void atLine(std::size_t line)
    {
        byLine_ = true;
        position_ = line;
    }
    void atEntry(std::size_t entry)
    {
        byLine_ = false;
        position_ = entry;
    }
    // The entry of a command at (x, y); false when it ends the design. An
    // unknown command or argument throws BadRecord.
    bool command(const std::string& name, long long x, long long y);
    // A stitch record of this kind at (x, y); false when it ends the design.
    bool place(unsigned kind, long long x, long long y);
    // A change still waiting for its stitch is made: the design ends here.
    void finish() { changeNow(); }
    [[noreturn]] void fail(const std::string& message) const;

    // The place of the last entry, in the file's axes.
    long long lastX() const { return cursor.x; }
    long long lastY() const { return -static_cast<long long>(cursor.y); }

    StitchCursor cursor{StitchCursor::YAxis::Up};
    // Once each: what the entries hold that is not drawn.
    std::vector<std::string> warnings;

private:
    void changeBeforeNextStitch(unsigned char colour) { changeTo_ = colour; }
    void changeNow();

    bool byLine_ = true;
    std::size_t position_ = 0;
    bool sewn_ = false;
    std::optional<unsigned char> changeTo_;
    bool inSequinRun_ = false;
    bool jumpToNextStitch_ = false;
    bool matrixIgnored_ = false;
};

}  // namespace draw3d

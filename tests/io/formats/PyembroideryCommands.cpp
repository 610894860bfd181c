/*
 * Tabulates what each stitch-list command should draw and runs a reader against that table.
 * pyembroideryCommandCases groups the commands that share a result, and expectPyembroideryCommands
 * passes them one by one to the caller's read function, then compares the stitches and the
 * warning. The caller puts the command into its own format's text, so the table itself holds
 * nothing specific to a format.
 */
#include "io/formats/PyembroideryCommands.h"

#include <gtest/gtest.h>

using namespace draw3d;

std::vector<PyembroideryCommandCase> pyembroideryCommandCases()
{
    constexpr unsigned N = VStitch::Normal;
    constexpr unsigned J = VStitch::Jump;
    constexpr unsigned C = VStitch::ColorChange;
    const ExpectedStitch first{0, 0, N, 0};
    const ExpectedStitch jumpHere{10, 20, J, 0};
    const ExpectedStitch last{30, 40, N, 0};
    const ExpectedStitch end{30, 40, VStitch::EndRewind, 0};
    // A change to colour c, made where the next stitch starts.
    const auto changed = [&](unsigned char c) {
        return std::vector<ExpectedStitch>{first, jumpHere, {10, 20, C, c}, {30, 40, N, c},
                                           {30, 40, VStitch::EndRewind, c}};
    };
    // A command that draws nothing leaves no trace of its own point (10, 20).
    const std::vector<ExpectedStitch> nothing = {first, last, end};
    // Rows that expect the first stitch alone are for commands or arguments the reader does not
    // know: reading stops there, so even the end at (30, 40) is missing.
    return {
        {{"STITCH", "SEW_TO", "NEEDLE_AT"}, {first, {10, 20, N, 0}, last, end}, ""},
        {{"JUMP"}, {first, jumpHere, last, end}, ""},
        {{"TRIM", "SEQUENCE_BREAK"}, {first, {10, 20, VStitch::Trim, 0}, last, end}, ""},
        {{"STOP"}, {first, jumpHere, {10, 20, VStitch::Stop, 0}, last, end}, ""},
        {{"END"}, {first, jumpHere, {10, 20, VStitch::EndRewind, 0}}, ""},
        {{"SEQUIN_EJECT"}, {first, {10, 20, VStitch::DropSequin, 0}, last, end}, ""},
        {{"SEQUIN_MODE"}, {first, jumpHere, {10, 20, VStitch::SequinStart, 0}, last, end}, ""},
        {{"COLOR_CHANGE", "COLOR_CHANGE t1", "COLOR_CHANGE t1 n0 o2", "NEEDLE_SET", "NEEDLE_SET n0",
          "NEEDLE_SET n2", "COLOR_BREAK"},
         changed(1), ""},
        {{"NEEDLE_SET n5"}, changed(4), ""},
        // The needle sewing already.
        {{"NEEDLE_SET n1"}, {first, jumpHere, last, end}, ""},
        {{"STITCH_BREAK"}, {first, {30, 40, J, 0}, last, end}, ""},
        {{"FRAME_EJECT"}, {first, {0, 0, VStitch::Trim, 0}, jumpHere, {10, 20, VStitch::Stop, 0}, last, end}, ""},
        {{"NO_COMMAND", "SLOW", "FAST", "TIE_ON", "TIE_OFF", "SET_CHANGE_SEQUENCE", "CONTINGENCY_TIE_ON_NONE",
          "CONTINGENCY_LONG_STITCH_SEW_TO", "OPTION_MAX_STITCH_LENGTH", "OPTION_IMPLICIT_TRIM"},
         nothing, ""},
        {{"MATRIX_TRANSLATE", "MATRIX_SCALE_ORIGIN", "MATRIX_ROTATE_ORIGIN", "MATRIX_SCALE", "MATRIX_ROTATE",
          "MATRIX_RESET"},
         nothing, "are not applied"},
        {{"HOP", "UNKNOWN 245", "CONTINGENCY_"}, {first}, "unknown stitch-list command"},
        {{"NEEDLE_SET x2", "NEEDLE_SET n", "NEEDLE_SET n-1"}, {first}, "unknown arguments"},
    };
}

void expectPyembroideryCommands(const std::function<Design(const std::string&)>& read,
                                const std::string& warningPlace)
{
    for (const PyembroideryCommandCase& c : pyembroideryCommandCases()) {
        for (const std::string& command : c.commands) {
            SCOPED_TRACE(command);
            const Design design = read(command);
            expectStitches(design, c.read);
            if (c.warning.empty()) {
                // The streamed front() is evaluated only when the check fails, which means there
                // is a warning to show.
                EXPECT_TRUE(design.warnings.empty()) << design.warnings.front();
            } else {
                // A wrong count leaves the function here, before warnings[0] is used on what may
                // be an empty list; the remaining commands are then not tried.
                ASSERT_EQ(design.warnings.size(), 1u);
                // rfind with position 0 can match only at the very start, which makes this a
                // prefix test.
                EXPECT_EQ(design.warnings[0].rfind(warningPlace, 0), 0u) << design.warnings[0];
                EXPECT_NE(design.warnings[0].find(c.warning), std::string::npos) << design.warnings[0];
            }
        }
    }
}

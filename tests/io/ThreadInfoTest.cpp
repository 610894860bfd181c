/*
 * Writes a PES, an XXX and a CSV design into a scratch folder, runs the info command on all three
 * at once and searches its output for each file's thread lines.
 */
#include "io/CommandRunner.h"
#include "io/ThreadFormatBytes.h"

#include <gtest/gtest.h>

namespace {

TEST(ThreadInfo, InfoListsTheThreadsWithTheirColourNameAndCode)
{
    ScratchFolder scratch;
    const std::vector<PesThread> listed = {{"900", 1, 2, 3, "20"}};
    // Three blocks in two colours: two changes, but index 20 comes twice and so makes one thread.
    PecBlockBytes block({20, 13, 20});
    block.stitch(10, 10).colourChange().stitch(10, 0).colourChange().stitch(0, 10).end();
    scratch.write("design.pes", pesFile("0060", pesDescription("0060", listed), block));
    scratch.write("design.xxx", XxxBytes(1).stitch(5, 5).end().colour(255, 128, 0).bytes);
    scratch.write("design.csv", std::string("$1,9,8,7,,C7\n*STITCH,1,1\n*END,1,1\n"));
    const CommandResult result = runDraw3d({"info", "design.pes", "design.xxx", "design.csv"}, scratch.folder());
    ASSERT_EQ(result.status, 0) << result.err;
    // Thread 1 takes its colour and code from the PES list and its name from the chart. Index 13
    // is not in that list, so thread 2 comes wholly from the chart, with the index as its code.
    EXPECT_NE(result.out.find("  colour changes: 2, colours used: 2, threads in the file: 2\n"
                              "  thread 1: #010203 Black, code 900\n"
                              "  thread 2: #ffff00 Yellow, code 13\n"),
              std::string::npos)
        << result.out;
    // Without a name or a code the line ends right after the colour.
    EXPECT_NE(result.out.find("threads in the file: 1\n  thread 1: #ff8000\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("threads in the file: 1\n  thread 1: #090807, code C7\n"), std::string::npos)
        << result.out;
}

}  // namespace

/*
 * Runs the draw3d command on small designs built in memory, to check that thread data survives
 * reading and conversion. One test fixes the exact lines info prints for three formats. The other
 * converts each design to stitch text, then renders and queries both the original and the text,
 * expecting identical pictures and thread lists. Designs, text and pictures pass between the steps
 * as files in a scratch folder.
 */
#include "io/ThreadFormatBytes.h"
#include "support/CommandRunner.h"

#include <gtest/gtest.h>

namespace {

TEST(ThreadInfo, InfoListsTheThreadsWithTheirColourNameAndCode)
{
    ScratchFolder scratch;
    const std::vector<PesThread> listed = {{"900", 1, 2, 3, "20"}};
    // The first and third blocks share index 20, so two colour changes give three blocks but only
    // two colours used. Index 20 is printed with the listed thread's colour and code 900, while
    // 13, which is not listed, appears as Yellow with its own number as code.
    PecBlockBytes block({20, 13, 20});
    block.stitch(10, 10).colourChange().stitch(10, 0).colourChange().stitch(0, 10).end();
    scratch.write("design.pes", pesFile("0060", pesDescription("0060", listed), block));
    scratch.write("design.xxx", XxxBytes(1).stitch(5, 5).end().colour(255, 128, 0).bytes);
    scratch.write("design.csv", std::string("$1,9,8,7,,C7\n*STITCH,1,1\n*END,1,1\n"));
    const CommandResult result = runDraw3d({"info", "design.pes", "design.xxx", "design.csv"}, scratch.folder());
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("  colour changes: 2, colours used: 2, threads in the file: 2\n"
                              "  thread 1: #010203 Black, code 900\n"
                              "  thread 2: #ffff00 Yellow, code 13\n"),
              std::string::npos)
        << result.out;
    // The line break straight after the colour is part of the match, so a name or code printed for
    // this thread would fail the test.
    EXPECT_NE(result.out.find("threads in the file: 1\n  thread 1: #ff8000\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("threads in the file: 1\n  thread 1: #090807, code C7\n"), std::string::npos)
        << result.out;
}

TEST(ThreadInfo, StitchTextKeepsTheThreadsSoItDrawsTheSamePicture)
{
    const std::vector<unsigned char> stitches = {0x0A, 0x14, 0x80, 0x03, 0xF6, 0xEC, 0x14, 0x00};
    PecBlockBytes pec({20, 13, 5});
    pec.stitch(30, 0).stitch(0, 30).colourChange().stitch(-30, 0).stitch(0, -20).colourChange().stitch(25, 25).end();
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    // Some names and codes hold quotes, a backslash, a comma or a byte outside ASCII, which must
    // not upset the thread lines when the text is read back.
    const Case cases[] = {
        {"design.pes", pesFile("0060", pesDescription("0060", {{"900", 1, 2, 3, "20"}, {"7", 250, 20, 90, "13"}}), pec)},
        {"design.pec", pecFile(pec)},
        {"design.jef", JefBytes({3, 78, 12})
                           .stitch(30, 0)
                           .stitch(0, 30)
                           .command(0x01, 0, 0)
                           .stitch(-30, 0)
                           .command(0x01, 0, 0)
                           .stitch(20, 20)
                           .end()
                           .bytes},
        {"design.vp3", Vp3Bytes(0, 0, 2)
                           .block(0, 0, 10, 120, 200, "1234", "Blue \"sky\" #2", stitches)
                           .block(3000, 1000, 200, 100, 50, "56\\78", "Cr\xe8me", stitches)
                           .bytes},
        {"design.csv", textBytes("$1,200,30,40,Rust,R1\n$2,20,30,240,Sea blue,\"B,2\"\n*STITCH,0,0\n*STITCH,3,4\n"
                                 "*COLOR,3,4\n*STITCH,6,1\n*STITCH,2,7\n*END,2,7\n")},
    };
    for (const Case& c : cases) {
        ScratchFolder scratch;
        scratch.write(c.name, c.bytes);
        // The later steps read design.txt, so a failed conversion ends the whole test, remaining
        // cases included.
        ASSERT_EQ(runDraw3d({"convert", c.name, "design.txt"}, scratch.folder()).status, 0) << c.name;
        const std::vector<std::string> size = {"--width", "120"};
        std::vector<std::string> fromFile = {"render", c.name, "-o", "file.png"};
        std::vector<std::string> fromText = {"render", "design.txt", "-o", "text.png"};
        fromFile.insert(fromFile.end(), size.begin(), size.end());
        fromText.insert(fromText.end(), size.begin(), size.end());
        ASSERT_EQ(runDraw3d(fromFile, scratch.folder()).status, 0) << c.name;
        ASSERT_EQ(runDraw3d(fromText, scratch.folder()).status, 0) << c.name;
        // Both renders get the same width, so the input is the only difference and the PNG files
        // can be compared byte for byte.
        EXPECT_EQ(readBytes(scratch.path("file.png")), readBytes(scratch.path("text.png"))) << c.name;
        const CommandResult fileInfo = runDraw3d({"info", c.name}, scratch.folder());
        const CommandResult textInfo = runDraw3d({"info", "design.txt"}, scratch.folder());
        // Only the part from the colour changes up to the extent is compared; the rest of the two
        // outputs may differ.
        const std::string threads = fileInfo.out.substr(fileInfo.out.find("  colour changes"));
        EXPECT_NE(textInfo.out.find(threads.substr(0, threads.find("  extent"))), std::string::npos)
            << c.name << ": the text lists the same threads\n"
            << fileInfo.out << textInfo.out;
    }
}

}  // namespace

#include "io/DesignBytes.h"
#include "support/CommandRunner.h"

#include <gtest/gtest.h>

namespace {

using Record = DstBytes::Record;

// Names as the file system tells them apart: on Windows letters in either
// case name one file, and the command may name it in the case it looked for.
std::string asNamed(std::string text)
{
#if defined(_WIN32)
    for (char& c : text) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
#endif
    return text;
}

// Two colour blocks, and no colours of its own.
std::vector<unsigned char> twoBlockDst()
{
    return DstBytes().add(10, 0).add(0, 0, Record::ColourChange).add(0, 10).end().bytes;
}

TEST(ThreadFileCommand, AColourFileOfTheSameNameBesideAColourlessDesignGivesItsColours)
{
    ScratchFolder scratch;
    const std::string design = scratch.write("rose.dst", twoBlockDst());
    scratch.write("rose.COL", std::string("2\r\n1,200,16,46\r\n2,31,95,191\r\n"));
    const CommandResult info = runDraw3d({"info", design}, scratch.folder());
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("thread 1: #c8102e, code 1\n  thread 2: #1f5fbf, code 2\n"), std::string::npos) << info.out;
    EXPECT_NE(asNamed(info.out).find(asNamed("colours from: " + scratch.path("rose.COL"))), std::string::npos)
        << info.out;

    // --colours names another file, which wins over the one beside the design.
    const std::string other = scratch.write("other.edr", std::vector<unsigned char>{1, 2, 3, 0, 4, 5, 6, 0});
    const CommandResult chosen = runDraw3d({"info", design, "--colours", other}, scratch.folder());
    EXPECT_EQ(chosen.status, 0) << chosen.err;
    EXPECT_NE(chosen.out.find("thread 1: #010203\n  thread 2: #040506\n"), std::string::npos) << chosen.out;
    EXPECT_NE(chosen.out.find("colours from: " + other), std::string::npos) << chosen.out;

    const CommandResult render = runDraw3d({"render", design, "-o", scratch.path("rose.png")}, scratch.folder());
    EXPECT_EQ(render.status, 0) << render.err;
    EXPECT_TRUE(fileExists(scratch.path("rose.png")));
}

TEST(ThreadFileCommand, TheColourFileBesideIsFoundWhateverTheCaseOfItsName)
{
    for (const char* side : {"geo.col", "GEO.COL", "Geo.Col", "geo.INF"}) {
        ScratchFolder scratch;
        const std::string design = scratch.write("geo.dst", twoBlockDst());
        const bool inf = std::string(side).find("INF") != std::string::npos;
        scratch.write(side, inf ? std::string("") : std::string("2\n1,200,16,46\n2,31,95,191\n"));
        const CommandResult info = runDraw3d({"info", design}, scratch.folder());
        EXPECT_EQ(info.status, 0) << info.err;
        // An empty .inf is found and passed over with a warning; a .col gives its colours.
        EXPECT_NE(asNamed(inf ? info.err : info.out).find(asNamed(scratch.path(side))), std::string::npos)
            << side << "\n" << info.out << info.err;
    }
}

TEST(ThreadFileCommand, ADesignWithItsOwnColoursKeepsThemUnlessAsked)
{
    ScratchFolder scratch;
    // A DST with thread colours in its header.
    const std::string design =
        scratch.write("own.dst", DstBytes("OWN", 0, 0, {"TC:#ff0000,Red,R1"}).add(5, 5).end().bytes);
    scratch.write("own.col", std::string("1\n1,0,0,255\n"));
    const CommandResult info = runDraw3d({"info", design}, scratch.folder());
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("#ff0000"), std::string::npos) << info.out;
    EXPECT_EQ(info.out.find("colours from"), std::string::npos) << info.out;
}

TEST(ThreadFileCommand, AColourFileThatCannotBeReadFailsWhenAskedForAndIsPassedOverBeside)
{
    ScratchFolder scratch;
    const std::string design = scratch.write("rose.dst", twoBlockDst());
    const std::string broken = scratch.write("rose.col", std::string("2\n1,300,0,0\n"));
    const CommandResult beside = runDraw3d({"info", design}, scratch.folder());
    EXPECT_EQ(beside.status, 0) << beside.err;
    EXPECT_EQ(beside.err, "draw3d: " + broken +
                              ": warning: its colours are not used: a thread line is its number, red, green and blue "
                              "(0 to 255), separated by commas (at line 2)\n");
    EXPECT_EQ(beside.out.find("colours from"), std::string::npos) << beside.out;

    const CommandResult asked = runDraw3d({"info", design, "--colours", broken}, scratch.folder());
    EXPECT_EQ(asked.status, 1);
    EXPECT_NE(asked.err.find(broken + ": a thread line is"), std::string::npos) << asked.err;
    const CommandResult notThreads = runDraw3d({"info", design, "--colours", design}, scratch.folder());
    EXPECT_EQ(notThreads.status, 1);
    EXPECT_NE(notThreads.err.find("not a thread-colour file: its name ends in none of .col, .edr, .inf"),
              std::string::npos)
        << notThreads.err;
}

}  // namespace

// A thumbnail takes the colours of the file beside a colourless design as
// render does: its pixels are those of the same design carrying the colours
// itself (which catalogues, reading the design with its side file, draw).
// A side file that cannot be read is passed over with a warning.
TEST(ThreadFileCommand, TheThumbnailTakesTheColourFileBesideAsRenderDoes)
{
    ScratchFolder scratch;
    const auto blocks = [](DstBytes bytes) {
        for (int row = 0; row < 8; ++row) {
            bytes.add(row % 2 == 0 ? 100 : -100, 0).add(0, 8);
        }
        bytes.add(0, 0, Record::ColourChange);
        for (int row = 0; row < 8; ++row) {
            bytes.add(row % 2 == 0 ? 100 : -100, 0).add(0, 8);
        }
        return bytes.end().bytes;
    };
    const std::string design = scratch.write("rose.dst", blocks(DstBytes()));
    const std::string own =
        scratch.write("own.dst", blocks(DstBytes("TEST", 0, 0, {"TC:#c8102e,Red,1", "TC:#1f5fbf,Blue,2"})));
    const auto thumbnail = [&](const std::string& input, const std::string& output) {
        const CommandResult result = runDraw3d({"thumbnail", "-s", "64", input, output}, scratch.folder());
        EXPECT_EQ(result.status, 0) << result.err;
        return result;
    };
    thumbnail(own, scratch.path("own.png"));
    thumbnail(design, scratch.path("plain.png"));
    scratch.write("rose.col", std::string("2\n1,200,16,46\n2,31,95,191\n"));
    const CommandResult beside = thumbnail(design, scratch.path("beside.png"));
    EXPECT_EQ(beside.err, "");
    EXPECT_EQ(readBytes(scratch.path("beside.png")), readBytes(scratch.path("own.png")));
    EXPECT_NE(readBytes(scratch.path("plain.png")), readBytes(scratch.path("own.png")));

    const std::string broken = scratch.write("rose.col", std::string("2\n1,300,0,0\n"));
    const CommandResult passedOver = thumbnail(design, scratch.path("broken.png"));
    EXPECT_NE(passedOver.err.find(broken + ": warning: its colours are not used"), std::string::npos)
        << passedOver.err;
    EXPECT_EQ(readBytes(scratch.path("broken.png")), readBytes(scratch.path("plain.png")));
}

// Every public operation of the installed readers, called from outside the
// shared library: each must be exported, and its exceptions must be caught
// by type here.
#include <draw3d/draw3d.h>
#include <draw3d/io/Design.h>
#include <draw3d/io/formats/TextFormat.h>
#include <draw3d/io/png/PngWriter.h>
#include <draw3d/io/threads/ColourBlocks.h>
#include <draw3d/io/threads/Palette.h>
#include <draw3d/io/threads/ThreadCharts.h>
#include <draw3d/io/threads/ThreadFiles.h>

#include <cstdio>
#include <string>

namespace {

// Takes one small text design through the library: it is parsed, written back and parsed again,
// matched to a format by its bytes and name, then given a palette and block threads, and lastly a
// small picture is encoded as PNG. The design parsed first is shared by the palette and thread
// steps. A failed check adds to the shared count instead of stopping, so one run can report
// several failures, and the exit status is 1 if the count is not zero.
int failures = 0;

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "consumer_io: %s\n", what);
        ++failures;
    }
}

}  // namespace

int main()
{
    using namespace draw3d;
    // The units line gives no stitch and the other five lines give one each, hence the 5 below.
    // The colour line splits the design into two blocks, which the palette and thread checks rely
    // on.
    const std::string text = "units=10\n0 0\n30 0\n30 30 jump\n30 30 color color=1\n0 30\n";
    Design design = readTextDesign(text);
    check(design.stitches.size() == 5 && design.unitsPerMillimetre == 10.0, "readTextDesign");
    check(readTextDesign(writeTextDesign(design)).stitches.size() == 5, "writeTextDesign");
    check(!stitchKindNames().empty(), "stitchKindNames");

    const std::vector<unsigned char> bytes(text.begin(), text.end());
    const DesignFormat* format = findDesignFormat(bytes, "square.txt");
    check(format != nullptr && std::string(format->name) == "TXT" && !designFormats().empty(), "findDesignFormat");
    try {
        readTextDesign("zero zero\n");
        // Reached only when the call did not throw, so getting here is itself the failure.
        check(false, "a bad line throws");
    } catch (const DesignError& error) {
        // Lines count from 1, and the bad line is the first.
        check(error.where() == DesignError::Where::Line && error.position() == 1, "DesignError's place");
    }

    check(parseColour("#c8102e") == GColor(0xc8, 0x10, 0x2e) && !parseColour("nothing"), "parseColour");
    check(colourText(GColor(1, 2, 3)) == "#010203", "colourText");
    check(namedColour("teal").has_value() && parseColourWithAlpha("transparent").has_value(), "named colours");
    check(parsePaletteText("#ff0000 red\n#00ff00\n").size() == 2 && parseColourList("#ff0000,#0000ff").size() == 2,
          "palettes");
    try {
        parsePaletteText("#ff0000\nnot a colour\n");
        check(false, "a bad palette line throws");
    } catch (const PaletteError& error) {
        check(error.line() == 2, "PaletteError's line");
    }
    const ThreadPalette palette = paletteFor(design.stitches, {});
    check(palette.length() >= 2 && !defaultThreads().empty(), "paletteFor");
    check(isPecChartIndex(1) && !pecChartThread(1).getName().empty(), "PEC chart");
    check(isJefChartIndex(1) && !jefChartThread(1).getName().empty() && !husChartThread(0).getName().empty(),
          "JEF and HUS charts");

    const ThreadFileFormat* threadFile = findThreadFileFormat("design.col");
    check(threadFile != nullptr && !threadFileFormats().empty(), "findThreadFileFormat");
    // The check above records a null pointer but does not stop the run, so it is tested again
    // before use.
    if (threadFile != nullptr) {
        const std::string list = "2\n1,200,16,46\n2,25,70,170\n";
        const ThreadList threads = threadFile->read(std::vector<unsigned char>(list.begin(), list.end()));
        assignBlockThreads(design, threads.threads);
        check(design.threads.size() == 2, "assignBlockThreads");
    }

    DrawBuffer picture(4, 3);
    picture.fill(_DRAWRGBAQUAD{10, 20, 30, 255});
    const std::vector<unsigned char> png = encodePng(picture, PixelsPerMetre{3937, 3937});
    // The size test comes first so that the three letters after the leading byte can be read
    // without running past the end.
    check(png.size() > 8 && png[1] == 'P' && png[2] == 'N' && png[3] == 'G', "encodePng");
    return failures == 0 ? 0 : 1;
}

/*
 * Checks how a stitch list turns into drawing calls, by comparing a text log of those calls, in
 * order, with the expected sequence. RecordingRenderer overrides the drawing slots so that they
 * write a word each, while drawStitches stays the inherited one that interprets the list. The log
 * grows over the renderer's life, so a fresh renderer is built for each expected text that starts
 * from nothing. The last tests drive Draw3DCallback directly, which translates interpreter events
 * such as threads, sequins and colour changes into the same slots.
 */
#include "platform/ThreadPalette.h"
#include "render3d/Draw3DCallback.h"
#include "render3d/StitchDraw3D.h"
#include "support/StitchRecorder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using namespace stitchkinds;

namespace {

// A renderer whose slots log their calls, one word each.
class RecordingRenderer final : public StitchDraw3D {
public:
    explicit RecordingRenderer(int numJumpsPerTrim = 3, int jumpsAsSequins = 1)
        : StitchDraw3D(2147483647, numJumpsPerTrim, jumpsAsSequins)
    {
    }
    ~RecordingRenderer() override = default;

    void setColor(unsigned long color) override { log() << "color(" << hex(color) << ')'; }
    void setMaskColor(unsigned long color) override { log() << "mask(" << hex(color) << ')'; }
    void setGhostColor(unsigned long color) override { log() << "ghost(" << hex(color) << ')'; }
    void moveTo(double x, double y) override { log() << "move(" << x << ',' << y << ')'; }
    void lineTo(double x, double y) override { log() << "line(" << x << ',' << y << ')'; }
    void drawCircle(double x, double y, double radius) override
    {
        log() << "circle(" << x << ',' << y << ',' << radius << ')';
    }
    void setMaskMode(bool on) override { log() << "maskMode(" << on << ')'; }
    void setGhostMode(bool on) override { log() << "ghostMode(" << on << ')'; }
    void reservedSlot(double, double, double, double) override { log() << "reserved"; }
    void drawSequinShape(double x, double y, double xRadius, double yRadius, int proportional, double holeRadius,
                         VGUIDWrapper* shape, double angle) override
    {
        log() << "shape(" << x << ',' << y << ',' << xRadius << ',' << yRadius << ',' << proportional << ','
              << holeRadius << ',' << testShapeName(*shape) << ',' << angle << ')';
    }
    double getThreadWidth() override
    {
        log() << "getThreadWidth";
        return 0.0;
    }
    void setThreadWidth(double width) override { log() << "setThreadWidth(" << width << ')'; }

    std::string text() const { return out.str(); }

private:
    // A colour reference holds red in its low byte, so pure red prints as 0000ff; smaller values
    // are padded to six digits.
    static std::string hex(unsigned long color)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%06lx", color);
        return text;
    }
    std::ostringstream& log()
    {
        // The separator goes before a word, and only once something has been written, so the text
        // neither starts nor ends with a blank.
        if (out.tellp() > 0) {
            out << ' ';
        }
        return out;
    }

    std::ostringstream out;
};

// Colour references of the palette entries: red, green, blue.
const ThreadPalette kPalette{GColor(255, 0, 0), GColor(0, 255, 0), GColor(0, 0, 255)};
// Entry 0 of kPalette, which is also what an index past the last entry resolves to.
const char* const kRed = "color(0000ff)";

std::vector<VStitch*> pointersTo(std::vector<VStitch>& design)
{
    std::vector<VStitch*> pointers;
    for (VStitch& s : design) {
        pointers.push_back(&s);
    }
    return pointers;
}

// Draws the design through the interface slot, as a caller of a built renderer does.
std::string drawn(std::vector<VStitch*> stitches, RecordingRenderer& renderer, const ThreadPalette* palette = &kPalette)
{
    Draw3D& slots = renderer;
    // The interface takes a non-const palette, but kPalette is a const object, so the cast is
    // valid only as long as drawing does not write to it.
    EXPECT_EQ(slots.drawStitches(stitches.data(), static_cast<int>(stitches.size()),
                                 const_cast<ThreadPalette*>(palette), 0),
              0);
    return renderer.text();
}

std::string drawn(std::vector<VStitch> design, RecordingRenderer&& renderer = RecordingRenderer())
{
    return drawn(pointersTo(design), renderer);
}

VStitch sequinAt(short x, short y, const VGUIDWrapper& shape, unsigned short xRadius, unsigned short yRadius)
{
    VStitch s(x, y, J);
    s.setSequinShape(shape);
    s.setSequinXRadius(xRadius);
    s.setSequinYRadius(yRadius);
    return s;
}

}  // namespace

TEST(DrawStitches, NothingToDraw)
{
    std::vector<VStitch> design = {stitchAt(0, 0), stitchAt(10, 0)};
    // With no stitches not even the first colour is set, hence the empty log.
    for (int count : {0, -1}) {
        RecordingRenderer renderer;
        Draw3D& slots = renderer;
        EXPECT_EQ(slots.drawStitches(pointersTo(design).data(), count, const_cast<ThreadPalette*>(&kPalette), 0), 0);
        EXPECT_EQ(renderer.text(), "") << count;
    }
    RecordingRenderer renderer;
    Draw3D& slots = renderer;
    EXPECT_EQ(slots.drawStitches(nullptr, 2, const_cast<ThreadPalette*>(&kPalette), 0), 0);
    EXPECT_EQ(renderer.text(), "");
}

TEST(DrawStitches, FirstColour)
{
    // Each design is a single stitch, so the colour is the only call logged. kPalette has three
    // entries: index 2 is the last valid one, 3 and 255 fall back to entry 0, and an empty or null
    // palette gives black.
    const ThreadPalette empty;
    const struct {
        const char* name;
        unsigned kinds;
        unsigned char color;
        const ThreadPalette* palette;
        const char* log;
    } rows[] = {
        {"entry of the first stitch", N, 2, &kPalette, "color(ff0000)"},
        {"whatever kind the first stitch is", J, 1, &kPalette, "color(00ff00)"},
        {"index just beyond the palette", N, 3, &kPalette, kRed},
        {"largest index", T, 255, &kPalette, kRed},
        {"empty palette", N, 1, &empty, "color(000000)"},
        {"no palette", N, 0, nullptr, "color(000000)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<VStitch> design = {stitchAt(0, 0, row.kinds, row.color)};
        RecordingRenderer renderer;
        EXPECT_EQ(drawn(pointersTo(design), renderer, row.palette), row.log);
    }

    std::vector<VStitch> design = {stitchAt(0, 0), stitchAt(10, 0, N, 2), stitchAt(20, 0)};
    std::vector<VStitch*> stitches = pointersTo(design);
    // The null is skipped and the thread starts at the next stitch. The first colour is then entry
    // 0, not entry 2 of the first stitch that is present.
    stitches[0] = nullptr;
    RecordingRenderer renderer;
    EXPECT_EQ(drawn(stitches, renderer), "color(0000ff) move(10,0) line(20,0)");
}

// The stitch with the colour change still ends a thread of the old colour: the line to (20,0)
// comes before color(00ff00), and the new thread starts at (30,0). Colour 7 at the second change
// lies past the palette and gives entry 0.
TEST(DrawStitches, RefusedStitchesAreFedAgain)
{
    // Every normal stitch and the colour change are refused once; none may be lost.
    EXPECT_EQ(drawn({stitchAt(0, 0), stitchAt(10, 0), stitchAt(20, 0, CC, 1), stitchAt(30, 0, N, 1),
                     stitchAt(40, 5, N, 1), stitchAt(50, 5, CC, 7), stitchAt(60, 5), stitchAt(70, 5)}),
              "color(0000ff) move(0,0) line(10,0) move(10,0) line(20,0) color(00ff00) move(30,0) line(40,5) "
              "move(40,5) line(50,5) color(0000ff) move(60,5) line(70,5)");
}

TEST(DrawStitches, OnlySewnThreadIsDrawn)
{
    // Two jumps lie between (0,0) and (30,0). At a limit of 3 they are too few to cut the thread,
    // at 2 or 1 they cut it, and 0 turns cutting by jumps off. The trim at (50,0) cuts in every
    // row, so (60,0) stands alone and draws nothing.
    std::vector<VStitch> design = {stitchAt(0, 0), stitchAt(10, 0, J), stitchAt(20, 0, J), stitchAt(30, 0),
                                   stitchAt(40, 0), stitchAt(50, 0, T), stitchAt(60, 0), stitchAt(70, 0, E)};
    const struct {
        int numJumpsPerTrim;
        const char* log;
    } rows[] = {
        // Untrimmed jumps are drawn as thread from the anchor.
        {3, "color(0000ff) move(0,0) line(30,0) move(30,0) line(40,0)"},
        {2, "color(0000ff) move(30,0) line(40,0)"},
        {1, "color(0000ff) move(30,0) line(40,0)"},
        {0, "color(0000ff) move(0,0) line(30,0) move(30,0) line(40,0)"},
        // Narrowed to 16 bits: 65538 is 2, 65536 is 0.
        {65538, "color(0000ff) move(30,0) line(40,0)"},
        {65536, "color(0000ff) move(0,0) line(30,0) move(30,0) line(40,0)"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(drawn(design, RecordingRenderer(row.numJumpsPerTrim)), row.log) << row.numJumpsPerTrim;
    }
}

// Chain and moss stitches give the same move and line pair as normal ones, and their data values 5
// and 6 leave no trace in the log.
TEST(DrawStitches, ChainAndMossAsPlainThread)
{
    VStitch chain = stitchAt(0, 0, N | CH);
    chain.setData(5);
    VStitch moss = stitchAt(20, 0, N | MO);
    moss.setData(6);
    EXPECT_EQ(drawn({chain, stitchAt(10, 0), moss, stitchAt(30, 0)}),
              "color(0000ff) move(0,0) line(10,0) move(10,0) line(20,0) move(20,0) line(30,0)");
}

TEST(DrawStitches, SequinsByShape)
{
    VStitch shaped = sequinAt(9, 12, testShapeA(), 0, 0);
    shaped.setSequinAngle(30);
    shaped.setSequinHoleRadius(2);
    shaped.setSequinIsProportionalResize(0);
    shaped.setSequinNeedle(4);
    shaped.setSequinBorderRadius(3);
    // Zero radii take the size in force: the first sequin gets 5, the shaped one 7 and 9 from the
    // sequin before it. Each sequin is logged before the thread that reaches it. Needle 4 and
    // border radius 3 do not appear, as drawSequinShape has no parameter for them. With sequins
    // off, the three jumps reach the limit of 3 and cut the thread.
    const std::vector<VStitch> design = {stitchAt(0, 0, N | SS), sequinAt(3, 4, VGUIDWrapper(0), 0, 0),
                                         sequinAt(6, 8, VGUIDWrapper::roundShape(), 7, 9), shaped,
                                         stitchAt(20, 12, N | SE)};
    // No shape, then the round shape, draw circles of the x radius; other shapes their outline.
    EXPECT_EQ(drawn(design),
              "color(0000ff) circle(3,4,5) move(0,0) line(3,4) circle(6,8,7) move(3,4) line(6,8) "
              "shape(9,12,7,9,0,2,A,30) move(6,8) line(9,12) move(9,12) line(20,12)");
    // Jumps as sequins off: the jumps travel and the run drops nothing.
    EXPECT_EQ(drawn(design, RecordingRenderer(3, 0)), "color(0000ff)");
}

TEST(Draw3DCallback, Slots)
{
    std::vector<VStitch> design = {stitchAt(1, 2), stitchAt(-3, 4)};
    RecordingRenderer renderer;
    ThreadPalette palette = kPalette;
    Draw3DCallback adapter(&renderer, &palette);
    StitchDrawState::Callback& slots = adapter;
    // These flags draw nothing, while the same two stitches with flag 0 give a move and a line
    // further down.
    for (int flag : {1, -1, 2}) {
        slots.drawStitch(&design[0], &design[1], flag);
    }
    slots.drawMarker(VCoord<short>(1, 2), 3);
    slots.drawNeedlePoint(VCoord<short>(1, 2));
    slots.drawBadLengthPoint(VCoord<short>(1, 2));
    EXPECT_EQ(renderer.text(), "");

    slots.drawStitch(&design[0], &design[1], 0);
    slots.drawChain(&design[1], &design[0], 9);
    slots.drawMoss(&design[0], &design[1], 9);
    slots.changeColor(1);
    slots.changeColor(3);
    VGUIDWrapper round = VGUIDWrapper::roundShape();
    VGUIDWrapper shape = testShapeB();
    // The round shape becomes a circle of the x radius 7. The other shape keeps both radii; of the
    // remaining numbers 1 is the proportional flag, 2 the hole radius and 45 the angle, while 3
    // and 4 are dropped.
    slots.drawSequin(VCoord<short>(-5, 6), 7, 8, 1, 2, 3, &round, 45, 4);
    slots.drawSequin(VCoord<short>(-5, 6), 7, 8, 1, 2, 3, &shape, 45, 4);
    EXPECT_EQ(renderer.text(), "move(1,2) line(-3,4) move(-3,4) line(1,2) move(1,2) line(-3,4) color(00ff00) "
                               "color(0000ff) circle(-5,6,7) shape(-5,6,7,8,1,2,B,45)");

    const ThreadPalette empty;
    EXPECT_EQ(Draw3DCallback::paletteColor(&empty, 0), 0UL);
    EXPECT_EQ(Draw3DCallback::paletteColor(nullptr, 0), 0UL);
}

// Settings above 32767 are capped, but low ones are simply narrowed to 16 bits: -40000 + 65536 =
// 25536.
TEST(Draw3DCallback, MaxStitchLengthHandedToTheInterpreter)
{
    const struct {
        int setting;
        short handed;
    } rows[] = {{2147483647, 32767}, {32768, 32767}, {32767, 32767}, {100, 100},
                {0, 0},              {-1, -1},       {-40000, 25536}};
    for (const auto& row : rows) {
        EXPECT_EQ(interpreterMaxStitchLength(row.setting), row.handed) << row.setting;
    }
}

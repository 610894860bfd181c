/*
 * Checks what StitchDrawState reports while a design is inside a sequin run: which stitches drop a
 * sequin, with which settings, and in what order relative to the thread. Designs are built with
 * the Sequin helper, fed through an interpreter, and compared with the recorder's text log. In
 * that log =0 is a refused stitch that is fed again and =1 a consumed one; S holds two stitch
 * indices and 0 for thread or 1 for travel; Q holds position, both radii, proportional flag, hole,
 * needle, shape, angle and border. Settings persist from sequin to sequin, so the order of
 * stitches within a case matters.
 */
#include "support/StitchDrawStateView.h"
#include "support/StitchRecorder.h"

#include <gtest/gtest.h>

#include <vector>

using namespace stitchkinds;

namespace {

// A stitch with the sequin settings it gives; everything left out is "not given".
struct Sequin {
    Sequin(short x, short y, unsigned kinds = J) : stitch(x, y, kinds) {}

    // Zero means "not given" for either axis separately, so radii(30, 0) fixes X and leaves Y to
    // the held radius or, failing that, the spacing.
    Sequin& radii(unsigned short x, unsigned short y)
    {
        stitch.setSequinXRadius(x);
        stitch.setSequinYRadius(y);
        return *this;
    }
    // Zero is a real setting here, unlike for the radii; 0xFFFF is the value that counts as not
    // given.
    Sequin& proportional(unsigned short value)
    {
        stitch.setSequinIsProportionalResize(value);
        return *this;
    }
    Sequin& hole(unsigned short radius)
    {
        stitch.setSequinHoleRadius(radius);
        return *this;
    }
    // Counted from 1, with 0 for "not given"; the log shows the number less one, so needle(3)
    // appears as 2.
    Sequin& needle(unsigned short needle)
    {
        stitch.setSequinNeedle(needle);
        return *this;
    }
    Sequin& color(unsigned char color)
    {
        stitch.setColor(color);
        return *this;
    }
    Sequin& shape(const VGUIDWrapper& shape)
    {
        stitch.setSequinShape(shape);
        return *this;
    }
    Sequin& angle(unsigned short degrees)
    {
        stitch.setSequinAngle(degrees);
        return *this;
    }
    Sequin& border(unsigned short radius)
    {
        stitch.setSequinBorderRadius(radius);
        return *this;
    }
    // Lets a chain of setters stand directly in a braced list of VStitch, next to plain stitches.
    operator VStitch() const { return stitch; }

    VStitch stitch;
};

struct RunCase {
    const char* name;
    std::vector<VStitch> design;
    InterpreterSettings settings;
    // The complete expected log. The comparison is exact, so an extra callback or a changed order
    // fails the case just as a wrong value does.
    const char* log;
};

// Each case gets an interpreter of its own, so held settings and maxima cannot leak from one case
// to the next.
void checkCases(const std::vector<RunCase>& cases)
{
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        InterpreterRun run(c.design, c.settings);
        EXPECT_EQ(run.recorder.text(), c.log);
    }
}

const InterpreterSettings kDefaults;
// With jumps as sequins off, a jump inside a run travels and a drop stitch still drops, which lets
// a case put distance between the anchor and the drop.
const InterpreterSettings kDropsOnly = InterpreterSettings().sequinJumps(0);

// Every run below starts with a normal sequin-start stitch at the origin: "=0 =1".
const VStitch kRunStart = stitchAt(0, 0, N | SS);

}  // namespace

// A radius neither given nor held is the distance from the previous stitch: (3,4) from the origin
// gives 5, and (3,3) gives 4.24, cut to 4. From (-32768,0) to (32767,32767) the distance is 73270,
// which leaves 7734 in 16 bits. In the last case (30,40) to (33,44) gives 5, where the anchor at
// the origin would give 55.
TEST(SequinRun, Radii)
{
    checkCases({
        {"no radii given: the spacing from the previous stitch, then held",
         {kRunStart, Sequin(3, 4), Sequin(13, 4), Sequin(20, 4, N | SE)},
         kDefaults,
         "=0 =1 Q(3,4,5,5,1,5,0,none,90,0) S(0,1,0) =1 Q(13,4,5,5,1,5,0,none,90,0) S(1,2,0) =1 S(2,3,0) N(20,4) =0 =1"},
        {"X given, Y from the spacing",
         {kRunStart, Sequin(3, 4).radii(30, 0)},
         kDefaults,
         "=0 =1 Q(3,4,30,5,1,5,0,none,90,0) S(0,1,0) =1"},
        {"a given radius replaces the held one",
         {kRunStart, Sequin(3, 4), Sequin(6, 8).radii(0, 9)},
         kDefaults,
         "=0 =1 Q(3,4,5,5,1,5,0,none,90,0) S(0,1,0) =1 Q(6,8,5,9,1,5,0,none,90,0) S(1,2,0) =1"},
        {"the spacing is truncated", {kRunStart, Sequin(3, 3)}, kDefaults, "=0 =1 Q(3,3,4,4,1,5,0,none,90,0) S(0,1,0) =1"},
        {"the spacing is kept in 16 bits",
         {stitchAt(-32768, 0, N | SS), Sequin(32767, 32767)},
         kDefaults,
         "=0 =1 Q(32767,32767,7734,7734,1,5,0,none,90,0) S(0,1,0) =1"},
        {"the spacing is from the previous stitch, not the anchor",
         {kRunStart, stitchAt(30, 40, J), Sequin(33, 44, D)},
         kDropsOnly,
         "=0 =1 S(0,1,1) N(30,40) =1 S(1,2,1) S(0,2,0) Q(33,44,5,5,1,5,0,none,90,0) =1"},
    });
}

// Each setting has its own mark for "not given", so a value that looks empty may be a real one:
// angle 0 and proportional 0 are both taken. Starting a new run puts proportional back to 1, hole
// to 5 and border to 0, and drops the held radii and needle, but leaves shape and angle alone.
TEST(SequinRun, CarriedSettings)
{
    // A wrapper built from 0 serves as the invalid shape, which must not displace a valid one
    // already held.
    const VGUIDWrapper none(0);
    checkCases({
        {"every setting given, then held by a stitch that gives none",
         {kRunStart, Sequin(3, 4).radii(7, 8).proportional(0).hole(2).needle(3).shape(testShapeA()).angle(45).border(6),
          Sequin(13, 4)},
         kDefaults,
         "=0 =1 Q(3,4,7,8,0,2,2,A,45,6) S(0,1,0) =1 Q(13,4,7,8,0,2,2,A,45,6) S(1,2,0) =1"},
        {"proportional: not given keeps 1, then 0 is taken and held, then 1",
         {kRunStart, Sequin(1, 0).proportional(0xFFFF), Sequin(2, 0).proportional(0), Sequin(3, 0),
          Sequin(4, 0).proportional(1)},
         kDefaults,
         "=0 =1 Q(1,0,1,1,1,5,0,none,90,0) S(0,1,0) =1 Q(2,0,1,1,0,5,0,none,90,0) S(1,2,0) =1 "
         "Q(3,0,1,1,0,5,0,none,90,0) S(2,3,0) =1 Q(4,0,1,1,1,5,0,none,90,0) S(3,4,0) =1"},
        {"angle: above 360 is not given",
         {kRunStart, Sequin(1, 0).angle(361), Sequin(2, 0).angle(360), Sequin(3, 0).angle(0), Sequin(4, 0).angle(65535)},
         kDefaults,
         "=0 =1 Q(1,0,1,1,1,5,0,none,90,0) S(0,1,0) =1 Q(2,0,1,1,1,5,0,none,360,0) S(1,2,0) =1 "
         "Q(3,0,1,1,1,5,0,none,0,0) S(2,3,0) =1 Q(4,0,1,1,1,5,0,none,0,0) S(3,4,0) =1"},
        {"hole and border: 0 is not given",
         {kRunStart, Sequin(1, 0).hole(8).border(3), Sequin(2, 0)},
         kDefaults,
         "=0 =1 Q(1,0,1,1,1,8,0,none,90,3) S(0,1,0) =1 Q(2,0,1,1,1,8,0,none,90,3) S(1,2,0) =1"},
        {"shape: an invalid one keeps the run's shape",
         {kRunStart, Sequin(1, 0).shape(testShapeA()), Sequin(2, 0).shape(none), Sequin(3, 0).shape(testShapeB())},
         kDefaults,
         "=0 =1 Q(1,0,1,1,1,5,0,A,90,0) S(0,1,0) =1 Q(2,0,1,1,1,5,0,A,90,0) S(1,2,0) =1 "
         "Q(3,0,1,1,1,5,0,B,90,0) S(2,3,0) =1"},
        {"shape and angle carry into the next run; the rest is cleared",
         {kRunStart, Sequin(1, 0).radii(20, 21).proportional(0).hole(9).needle(3).shape(testShapeB()).angle(30).border(4),
          stitchAt(2, 0, N | SE), stitchAt(3, 0, N | SS), Sequin(6, 4)},
         kDefaults,
         "=0 =1 Q(1,0,20,21,0,9,2,B,30,4) S(0,1,0) =1 S(1,2,0) N(2,0) =0 =1 S(2,3,0) N(3,0) =0 =1 "
         "Q(6,4,5,5,1,5,0,B,30,0) S(3,4,0) =1"},
    });
}

// The held needle is one signed byte counted from 1, and 0 in it means none is held yet. A colour
// fills that gap as colour + 1, so 4 is held as 5 and reported as 4, while 255 wraps to 0 and
// reports -1. Needle 0x0100 also leaves 0, which is why the next sequin's colour 2 is taken.
// Needle 200 is held as -56 and reported as -57.
TEST(SequinRun, Needle)
{
    checkCases({
        {"a given needle is reported counted from 0", {kRunStart, Sequin(1, 0).needle(3)}, kDefaults,
         "=0 =1 Q(1,0,1,1,1,5,2,none,90,0) S(0,1,0) =1"},
        {"no needle: the first sequin's colour holds until a needle is given",
         {kRunStart, Sequin(1, 0).color(4), Sequin(2, 0).color(6), Sequin(3, 0).needle(7), Sequin(4, 0).color(9)},
         kDefaults,
         "=0 =1 Q(1,0,1,1,1,5,4,none,90,0) S(0,1,0) =1 Q(2,0,1,1,1,5,4,none,90,0) S(1,2,0) =1 "
         "Q(3,0,1,1,1,5,6,none,90,0) S(2,3,0) =1 Q(4,0,1,1,1,5,6,none,90,0) S(3,4,0) =1"},
        {"only the low byte of a needle is kept",
         {kRunStart, Sequin(1, 0).needle(0x0105), Sequin(2, 0).needle(0x0100), Sequin(3, 0).color(2)},
         kDefaults,
         "=0 =1 Q(1,0,1,1,1,5,4,none,90,0) S(0,1,0) =1 Q(2,0,1,1,1,5,-1,none,90,0) S(1,2,0) =1 "
         "Q(3,0,1,1,1,5,2,none,90,0) S(2,3,0) =1"},
        {"colour 255 wraps to no needle", {kRunStart, Sequin(1, 0).color(255)}, kDefaults,
         "=0 =1 Q(1,0,1,1,1,5,-1,none,90,0) S(0,1,0) =1"},
        {"a needle above 127 is a negative char", {kRunStart, Sequin(1, 0).needle(200)}, kDefaults,
         "=0 =1 Q(1,0,1,1,1,5,-57,none,90,0) S(0,1,0) =1"},
    });
}

// Run boundaries are settled before the stitch is drawn, so a jump that opens a run already drops
// and one that closes it already travels. Precedence is start, end, change-over. Change-over is a
// toggle, so a refused stitch that is fed again flips it twice and ends where it began; start and
// end survive the second reading unchanged.
TEST(SequinRun, Boundaries)
{
    checkCases({
        {"a sequin-start jump is itself a drop", {stitchAt(0, 0), Sequin(3, 4, J | SS)}, kDefaults,
         "=0 =1 Q(3,4,5,5,1,5,0,none,90,0) S(0,1,0) =1"},
        {"a sequin-end jump travels", {kRunStart, Sequin(3, 4, J | SE)}, kDefaults, "=0 =1 S(0,1,1) N(3,4) =1"},
        {"change-over jumps toggle the run",
         {stitchAt(0, 0), Sequin(3, 4, J | CO), Sequin(6, 8, J | CO), Sequin(9, 12, J | CO)},
         kDefaults,
         "=0 =1 Q(3,4,5,5,1,5,0,none,90,0) S(0,1,0) =1 S(1,2,1) N(6,8) =1 S(2,3,1) S(1,3,0) "
         "Q(9,12,5,5,1,5,0,none,90,0) =1"},
        {"a normal change-over stitch is read twice and toggles back",
         {stitchAt(0, 0), stitchAt(3, 4, N | CO), Sequin(6, 8)},
         kDefaults,
         "=0 =1 S(0,1,0) N(3,4) =0 =1 S(1,2,1) N(6,8) =1"},
        {"start wins over end", {stitchAt(0, 0), Sequin(3, 4, J | SS | SE)}, kDefaults,
         "=0 =1 Q(3,4,5,5,1,5,0,none,90,0) S(0,1,0) =1"},
        {"start wins over change-over inside a run", {kRunStart, Sequin(3, 4, J | SS | CO)}, kDefaults,
         "=0 =1 Q(3,4,5,5,1,5,0,none,90,0) S(0,1,0) =1"},
        {"end wins over change-over", {stitchAt(0, 0), Sequin(3, 4, J | SE | CO)}, kDefaults,
         "=0 =1 S(0,1,1) N(3,4) =1"},
        {"a new run clears the radii",
         {kRunStart, Sequin(3, 4).radii(20, 20), Sequin(6, 8, J | SS)},
         kDefaults,
         "=0 =1 Q(3,4,20,20,1,5,0,none,90,0) S(0,1,0) =1 Q(6,8,5,5,1,5,0,none,90,0) S(1,2,0) =1"},
    });
}

// While sewing, the sequin is reported before the thread that reaches it. After a jump or a trim
// the travel from the previous stitch and the thread from the anchor come first. With no anchor
// there is no thread to draw, so only the travel precedes the sequin.
TEST(SequinRun, Drops)
{
    checkCases({
        {"jumps as sequins off: a jump in a run travels, a drop stitch drops",
         {kRunStart, Sequin(3, 4), Sequin(6, 8, D)},
         kDropsOnly,
         "=0 =1 S(0,1,1) N(3,4) =1 S(1,2,1) S(0,2,0) Q(6,8,5,5,1,5,0,none,90,0) =1"},
        {"needle up drops like a jump", {kRunStart, Sequin(3, 4, U)}, kDefaults,
         "=0 =1 Q(3,4,5,5,1,5,0,none,90,0) S(0,1,0) =1"},
        {"drop stitch in a run, sewing: sequin first", {kRunStart, Sequin(3, 4, D)}, kDropsOnly,
         "=0 =1 Q(3,4,5,5,1,5,0,none,90,0) S(0,1,0) =1"},
        {"drop after a trim: thread from the anchor, then the sequin",
         {kRunStart, stitchAt(10, 0, T), Sequin(13, 4)},
         kDefaults,
         "=0 =1 S(0,1,1) M(0,0,3) =1 S(1,2,1) S(0,2,0) Q(13,4,5,5,1,5,0,none,90,0) =1"},
        {"drop while moving cut",
         {kRunStart, stitchAt(30, 40, J), Sequin(33, 44, D)},
         InterpreterSettings().sequinJumps(0).trimAfter(1),
         "=0 =1 S(0,1,1) M(0,0,3) N(30,40) =1 S(1,2,1) S(0,2,0) Q(33,44,5,5,1,5,0,none,90,0) =1"},
        {"drop with no anchor yet",
         {stitchAt(0, 0, CC | SS), Sequin(3, 4, D)},
         kDefaults,
         "=0 M(0,0,2) C(0) =1 S(0,1,1) Q(3,4,5,5,1,5,0,none,90,0) =1"},
        {"a trim inside a run is still a trim", {kRunStart, Sequin(3, 4, T)}, kDefaults, "=0 =1 S(0,1,1) M(0,0,3) =1"},
    });

    // Outside a run the same stitch is sewn as plain thread, and its radii must not count towards
    // the maxima.
    InterpreterRun outside({stitchAt(0, 0), Sequin(3, 4, D).radii(9, 9)}, kDefaults);
    EXPECT_EQ(outside.recorder.text(), "=0 =1 S(0,1,0) =1");
    EXPECT_EQ(outside.interpreter.getMaxSequinXRadius(), 0);
    EXPECT_EQ(outside.interpreter.getMaxSequinYRadius(), 0);
}

TEST(SequinRun, ShapeArgumentIsTheInterpretersOwn)
{
    InterpreterRun run({kRunStart, Sequin(3, 4).shape(testShapeA())}, kDefaults);
    // The callback receives the address of the interpreter's own field, not of the stitch's shape.
    // A later sequin can overwrite what it points to, so a receiver that wants to keep the shape
    // has to copy it.
    EXPECT_EQ(run.recorder.lastShape, &fieldsOf(run.interpreter).sequinShape);
    EXPECT_EQ(fieldsOf(run.interpreter).sequinShape, testShapeA());
}

// The maxima are tracked per axis and across runs: (20,3) and (12,9) leave 20 and 9, a pair that
// no single sequin had. The start of a new run clears the held radii but not these; reset does.
TEST(SequinRun, MaximaGrowUntilReset)
{
    std::vector<VStitch> design = {kRunStart,
                                   Sequin(1, 0).radii(20, 3),
                                   stitchAt(2, 0, N | SE),
                                   stitchAt(3, 0, N | SS),
                                   Sequin(4, 0).radii(12, 9).shape(testShapeA()).angle(15)};
    StitchRecorder recorder(&design);
    StitchDrawState interpreter(&recorder, 1);
    feedDesign(interpreter, recorder, design);
    EXPECT_EQ(interpreter.getMaxSequinXRadius(), 20);
    EXPECT_EQ(interpreter.getMaxSequinYRadius(), 9);

    interpreter.reset();
    EXPECT_EQ(interpreter.getMaxSequinXRadius(), 0);
    EXPECT_EQ(interpreter.getMaxSequinYRadius(), 0);

    // The next pass starts with the shape and angle the last run left.
    std::vector<VStitch> next = {kRunStart, Sequin(3, 4)};
    StitchRecorder nextRecorder(&next);
    // The recorder is tied to the vector it was built with, so each new design needs its own
    // recorder, attached before feeding starts.
    interpreter.setCallBack(&nextRecorder);
    feedDesign(interpreter, nextRecorder, next);
    EXPECT_EQ(nextRecorder.text(), "=0 =1 Q(3,4,5,5,1,5,0,A,15,0) S(0,1,0) =1");
    EXPECT_EQ(interpreter.getMaxSequinXRadius(), 5);

    std::vector<VStitch> wide = {kRunStart, Sequin(3, 4).radii(65535, 65535)};
    StitchRecorder wideRecorder(&wide);
    interpreter.setCallBack(&wideRecorder);
    // Also lets go of the stitches of the earlier design, so the first stitch of this one is taken
    // as a start and not as a continuation.
    interpreter.reset();
    feedDesign(interpreter, wideRecorder, wide);
    // The full unsigned 16-bit range must survive; held in a signed short, 65535 would come back
    // as -1.
    EXPECT_EQ(interpreter.getMaxSequinXRadius(), 65535);
    EXPECT_EQ(interpreter.getMaxSequinYRadius(), 65535);
}

/*
 * Checks the StitchDrawState machine stitch by stitch: the callbacks each state makes, the state
 * it moves to, and how its settings and copies behave. The interpreter tracks the previous stitch,
 * from which travel is drawn, and the anchor, from which thread is drawn; most of the expected
 * logs follow from how far those two have drifted apart. A stitch answered with 0 has to be fed
 * again, because a pending state such as NeedleDown finishes the work on the second call. Table
 * tests run whole designs or one stitch after a fixed prefix, and later tests reach into the
 * fields directly.
 */
#include "support/StitchDrawStateView.h"
#include "support/StitchRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace stitchkinds;

namespace {

// Stitch k of a table design sits at (10k, 0).
VStitch at(int k, unsigned kinds)
{
    return stitchAt(static_cast<short>(10 * k), 0, kinds);
}

// A chenille or "other" stitch whose marker and colour can be told apart.
VStitch flagged(int k, unsigned kinds, unsigned char flags, unsigned char displayColor = 0)
{
    return withDisplayColor(withFlags(at(k, kinds), flags), displayColor);
}

const InterpreterSettings kDefaults;

// The final state is checked beside the log because two states can produce the same text for a
// stitch and differ only in how they treat the following one.
struct StateCase {
    const char* name;
    std::vector<VStitch> design;
    InterpreterSettings settings;
    const char* log;
    int finalState;
};

void checkCases(const std::vector<StateCase>& cases)
{
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        InterpreterRun run(c.design, c.settings);
        EXPECT_EQ(run.recorder.text(), c.log);
        EXPECT_EQ(fieldsOf(run.interpreter).state, c.finalState);
    }
}

// One stitch fed after a design that leaves the machine in the state under test.
struct NextCase {
    const char* name;
    VStitch next;
    const char* log;
    int finalState;
    // Set for the few cases that need other settings. They are in force for the whole design,
    // prefix included, so the prefix log must hold under them too.
    InterpreterSettings settings = kDefaults;
};

// Feeds the prefix and one more stitch to a fresh interpreter. The expected text is the shared
// prefix log plus the case's own part, so a change in the prefix behaviour fails every case of the
// table.
void checkNext(const std::vector<VStitch>& prefix, const std::string& prefixLog, const std::vector<NextCase>& cases)
{
    for (const NextCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<VStitch> design = prefix;
        design.push_back(c.next);
        InterpreterRun run(design, c.settings);
        EXPECT_EQ(run.recorder.text(), prefixLog + " " + c.log);
        EXPECT_EQ(fieldsOf(run.interpreter).state, c.finalState);
    }
}

}  // namespace

// Before the first stitch there is nothing to draw from, so no S appears. A normal stitch is
// refused once, which moves the machine to NeedleDown, and the second call anchors it. Later
// normal stitches follow the same pair of calls: draw and answer 0, then anchor and answer 1.
// Trims and stops met here carry their own flags byte in the marker, not the fixed numbers used
// while sewing.
TEST(StitchDrawStateMachine, Start)
{
    checkCases({
        {"first normal: refused, then anchored, nothing drawn", {at(0, N)}, kDefaults, "=0 =1", StitchDrawState::Sewing},
        {"second normal draws from the first",
         {at(0, N), at(1, N)},
         kDefaults,
         "=0 =1 S(0,1,0) N(10,0) =0 =1",
         StitchDrawState::Sewing},
        {"colour change", {flagged(0, CC, 0, 4)}, kDefaults, "=0 M(0,0,2) C(4) =1", StitchDrawState::ThreadCut},
        {"jump", {at(0, J)}, kDefaults, "N(0,0) =1", StitchDrawState::ThreadCut},
        {"needle up", {at(0, U)}, kDefaults, "N(0,0) =1", StitchDrawState::ThreadCut},
        {"a jump in a sequin run is still a move here", {at(0, J | SS)}, kDefaults, "N(0,0) =1",
         StitchDrawState::ThreadCut},
        {"trim", {flagged(0, T, 5)}, kDefaults, "M(0,0,5) =1", StitchDrawState::ThreadCut},
        {"stop", {flagged(0, ST, 9)}, kDefaults, "M(0,0,9) =1", StitchDrawState::ThreadCut},
        {"drop sequin", {flagged(0, D, 0x21)}, kDefaults, "M(0,0,33) =1", StitchDrawState::ThreadCut},
        {"flags byte reaches the marker zero-extended", {flagged(0, 0, 0xFF)}, kDefaults, "M(0,0,255) =1",
         StitchDrawState::ThreadCut},
    });
}

// A trim is marked at the anchor, (0,0), where the thread ends, whereas a colour change is first
// sewn up to its own position and marked there, at (10,0). A stop is sewn like a normal stitch and
// gets marker 6 whatever its flags hold. Where kinds are combined, travel is tested before trim,
// and trim before colour change.
TEST(StitchDrawStateMachine, Sewing)
{
    checkNext({at(0, N)}, "=0 =1",
              {
                  {"stop is sewn and marked", flagged(1, ST, 9), "S(0,1,0) M(10,0,6) =0 =1", StitchDrawState::Sewing},
                  {"normal stop", at(1, N | ST), "S(0,1,0) M(10,0,6) =0 =1", StitchDrawState::Sewing},
                  {"stop of bad length gets both points", at(1, ST), "S(0,1,0) B(10,0) M(10,0,6) =0 =1",
                   StitchDrawState::Sewing, InterpreterSettings().lengths(0, 5)},
                  {"travel", at(1, J), "S(0,1,1) N(10,0) =1", StitchDrawState::Jumping},
                  {"needle up travels", at(1, U), "S(0,1,1) N(10,0) =1", StitchDrawState::Jumping},
                  {"travel that is also a trim", at(1, J | T), "S(0,1,1) N(10,0) =1", StitchDrawState::Jumping},
                  {"travel with one jump per trim", at(1, J), "S(0,1,1) M(0,0,3) N(10,0) =1",
                   StitchDrawState::CutJumping, InterpreterSettings().trimAfter(1)},
                  {"trim", at(1, T), "S(0,1,1) M(0,0,3) =1", StitchDrawState::ThreadCut},
                  {"jump trim", at(1, JT), "S(0,1,1) M(0,0,3) =1", StitchDrawState::ThreadCut},
                  {"upper trim", at(1, UT), "S(0,1,1) M(0,0,3) =1", StitchDrawState::ThreadCut},
                  {"trim wins over colour change", at(1, T | CC), "S(0,1,1) M(0,0,3) =1", StitchDrawState::ThreadCut},
                  {"colour change sews up to it, then changes", flagged(1, CC, 0, 4), "S(0,1,0) =0 M(10,0,2) C(4) =1",
                   StitchDrawState::ThreadCut},
                  {"end", at(1, E), "S(0,1,1) M(10,0,7) =1", StitchDrawState::ThreadCut},
                  {"chain", flagged(1, CH, 8, 3), "S(0,1,1) C(3) M(10,0,8) =1", StitchDrawState::Jumping},
                  {"moss", flagged(1, MO, 8, 3), "S(0,1,1) C(3) M(10,0,8) =1", StitchDrawState::Jumping},
                  {"other", flagged(1, 0, 12), "S(0,1,1) M(10,0,12) =1", StitchDrawState::Jumping},
                  {"drop sequin outside a run is a sewn stitch", at(1, D), "S(0,1,0) =1", StitchDrawState::Sewing},
              });
    // A drop sequin is consumed in one call, with neither a needle point nor a refusal, yet the
    // next thread starts from it: S(1,2,0), not S(0,2,0).
    checkCases({
        {"the drop sequin becomes the anchor",
         {at(0, N), at(1, D), at(2, N)},
         kDefaults,
         "=0 =1 S(0,1,0) =1 S(1,2,0) N(20,0) =0 =1",
         StitchDrawState::Sewing},
    });
}

// A chenille stitch sets the mode before its own segment is drawn, so the segment that ends at the
// moss stitch is already Mo(0,1,2). A colour change clears the mode equally early, which is why
// the segment leading up to it is plain S(1,2,0). Thread laid across a jump ignores the mode.
TEST(StitchDrawStateMachine, ChenilleSegments)
{
    checkCases({
        {"chain data", {withData(at(0, N | CH), 77), at(1, N)}, kDefaults, "=0 =1 Ch(0,1,77) N(10,0) =0 =1",
         StitchDrawState::Sewing},
        {"moss data", {withData(at(0, N | MO), 5), at(1, N)}, kDefaults, "=0 =1 Mo(0,1,5) N(10,0) =0 =1",
         StitchDrawState::Sewing},
        {"data is zero-extended", {withData(at(0, N | CH), 0xFFFF), at(1, N)}, kDefaults,
         "=0 =1 Ch(0,1,65535) N(10,0) =0 =1", StitchDrawState::Sewing},
        {"the latest chenille stitch sets the mode",
         {withData(at(0, N | CH), 1), withData(at(1, N | MO), 2), at(2, N)},
         kDefaults,
         "=0 =1 Mo(0,1,2) N(10,0) =0 =1 Mo(1,2,2) N(20,0) =0 =1",
         StitchDrawState::Sewing},
        {"chain holds until a colour change",
         {withData(at(0, N | CH), 77), at(1, N), at(2, CC), at(3, N), at(4, N)},
         kDefaults,
         "=0 =1 Ch(0,1,77) N(10,0) =0 =1 S(1,2,0) =0 M(20,0,2) C(0) =1 S(2,3,1) N(30,0) =0 =1 S(3,4,0) N(40,0) =0 =1",
         StitchDrawState::Sewing},
        {"untrimmed jumps are plain thread whatever the mode",
         {withData(at(0, N | CH), 7), at(1, J), at(2, N)},
         kDefaults,
         "=0 =1 S(0,1,1) N(10,0) =1 S(1,2,1) S(0,2,0) N(20,0) =0 =1",
         StitchDrawState::Sewing},
    });
}

// Stitch 0 is still the anchor while stitch 1 is the previous one. When the needle comes down, the
// last hop is reported as travel, S(1,2,1), and the uncut thread as S(0,2,0) over the whole
// distance. Turning untrimmed jumps off removes the second call only.
TEST(StitchDrawStateMachine, Jumping)
{
    checkNext({at(0, N), at(1, J)}, "=0 =1 S(0,1,1) N(10,0) =1",
              {
                  {"needle down draws the thread across the jump", at(2, N), "S(1,2,1) S(0,2,0) N(20,0) =0 =1",
                   StitchDrawState::Sewing},
                  {"needle down without untrimmed jumps drawn", at(2, N), "S(1,2,1) N(20,0) =0 =1",
                   StitchDrawState::Sewing, InterpreterSettings().untrimmed(0)},
                  {"stop after a jump", at(2, ST), "S(1,2,1) S(0,2,0) M(20,0,6) =0 =1", StitchDrawState::Sewing},
                  {"length is checked from the anchor even when no thread is drawn", at(2, N),
                   "S(1,2,1) B(20,0) =0 =1", StitchDrawState::Sewing,
                   InterpreterSettings().untrimmed(0).lengths(0, 15)},
                  {"trim", at(2, T), "S(1,2,1) N(20,0) M(0,0,3) =1", StitchDrawState::ThreadCut},
                  {"colour change", flagged(2, CC, 0, 6), "S(1,2,1) =0 M(20,0,2) C(6) =1", StitchDrawState::ThreadCut},
                  {"end", at(2, E), "S(1,2,1) M(20,0,7) =1", StitchDrawState::ThreadCut},
                  {"chenille", flagged(2, CH, 8, 3), "S(1,2,1) C(3) M(20,0,8) =1", StitchDrawState::Jumping},
                  {"other", flagged(2, 0, 12), "S(1,2,1) M(20,0,12) =1", StitchDrawState::Jumping},
                  {"drop sequin outside a run", at(2, D), "S(1,2,1) S(0,2,0) =1", StitchDrawState::Sewing},
              });

    // Four jumps in a row are one more than the default of three per trim, so a zero or negative
    // setting that failed to disable the trim would show up as a marker.
    const std::vector<VStitch> fourJumps = {at(0, N), at(1, J), at(2, J), at(3, J), at(4, J), at(5, N)};
    const char* const neverTrimmed = "=0 =1 S(0,1,1) N(10,0) =1 S(1,2,1) N(20,0) =1 S(2,3,1) N(30,0) =1 "
                                     "S(3,4,1) N(40,0) =1 S(4,5,1) S(0,5,0) N(50,0) =0 =1";
    // The jump that reaches the limit reports its travel, then the trim at the anchor, then its
    // own needle point. From there on the thread is cut: further jumps add no second trim, and the
    // next normal stitch draws no thread from the anchor. In the last case two jumps, a normal
    // stitch and two more jumps stay below three because the count starts again.
    checkCases({
        {"three jumps per trim: the third trims at the anchor",
         {at(0, N), at(1, J), at(2, J), at(3, J), at(4, N)},
         kDefaults,
         "=0 =1 S(0,1,1) N(10,0) =1 S(1,2,1) N(20,0) =1 S(2,3,1) M(0,0,3) N(30,0) =1 S(3,4,1) N(40,0) =0 =1",
         StitchDrawState::Sewing},
        {"two jumps per trim: later jumps move with the thread cut",
         {at(0, N), at(1, J), at(2, J), at(3, J)},
         InterpreterSettings().trimAfter(2),
         "=0 =1 S(0,1,1) N(10,0) =1 S(1,2,1) M(0,0,3) N(20,0) =1 S(2,3,1) N(30,0) =1",
         StitchDrawState::CutJumping},
        {"zero jumps per trim: never a trim", fourJumps, InterpreterSettings().trimAfter(0), neverTrimmed,
         StitchDrawState::Sewing},
        {"negative jumps per trim: never a trim", fourJumps, InterpreterSettings().trimAfter(-1), neverTrimmed,
         StitchDrawState::Sewing},
        {"the count restarts when the needle comes down",
         {at(0, N), at(1, J), at(2, J), at(3, N), at(4, J), at(5, J)},
         kDefaults,
         "=0 =1 S(0,1,1) N(10,0) =1 S(1,2,1) N(20,0) =1 S(2,3,1) S(0,3,0) N(30,0) =0 =1 S(3,4,1) N(40,0) =1 "
         "S(4,5,1) N(50,0) =1",
         StitchDrawState::Jumping},
    });
}

// With the thread cut, a normal stitch gets travel but no thread, and a second trim has nothing
// left to mark. A stop keeps its own flags here, since no seam is being closed. The drop sequin is
// the exception: it draws S(0,2,0) from the anchor that the trim left in place.
TEST(StitchDrawStateMachine, ThreadCut)
{
    // The trim leaves the anchor at stitch 0.
    checkNext({at(0, N), at(1, T)}, "=0 =1 S(0,1,1) M(0,0,3) =1",
              {
                  {"normal", at(2, N), "S(1,2,1) N(20,0) =0 =1", StitchDrawState::Sewing},
                  {"normal stop counts as normal", at(2, N | ST), "S(1,2,1) N(20,0) =0 =1", StitchDrawState::Sewing},
                  {"stop alone is marked with its own flags", flagged(2, ST, 9), "S(1,2,1) M(20,0,9) =1",
                   StitchDrawState::CutJumping},
                  {"travel", at(2, J), "S(1,2,1) N(20,0) =1", StitchDrawState::CutJumping},
                  {"trim", at(2, T), "S(1,2,1) N(20,0) =1", StitchDrawState::ThreadCut},
                  {"colour change", flagged(2, CC, 0, 6), "S(1,2,1) =0 M(20,0,2) C(6) =1", StitchDrawState::ThreadCut},
                  {"end", at(2, E), "S(1,2,1) M(20,0,7) =1", StitchDrawState::ThreadCut},
                  {"chenille", flagged(2, MO, 8, 3), "S(1,2,1) C(3) M(20,0,8) =1", StitchDrawState::ThreadCut},
                  {"other", flagged(2, 0, 12), "S(1,2,1) M(20,0,12) =1", StitchDrawState::CutJumping},
                  {"drop sequin sews from the old anchor", at(2, D), "S(1,2,1) S(0,2,0) =1", StitchDrawState::Sewing},
              });
    // A design that opens with a colour change has a previous stitch but no anchor, so the drop
    // sequin reports its travel and skips the thread.
    checkNext({at(0, CC)}, "=0 M(0,0,2) C(0) =1",
              {{"drop sequin with no anchor yet", at(1, D), "S(0,1,1) =1", StitchDrawState::Sewing}});
}

// The callbacks match those of ThreadCut; what differs is the state afterwards. Trim, end and
// chenille stay in CutJumping here, where ThreadCut would stay in ThreadCut, and a colour change
// leaves for ThreadCut from both.
TEST(StitchDrawStateMachine, CutJumping)
{
    // One jump per trim: stitch 1 cuts the thread, the anchor stays at stitch 0.
    const InterpreterSettings cut = InterpreterSettings().trimAfter(1);
    checkNext({at(0, N), at(1, J)}, "=0 =1 S(0,1,1) M(0,0,3) N(10,0) =1",
              {
                  {"normal", at(2, N), "S(1,2,1) N(20,0) =0 =1", StitchDrawState::Sewing, cut},
                  {"travel", at(2, J), "S(1,2,1) N(20,0) =1", StitchDrawState::CutJumping, cut},
                  {"trim", at(2, T), "S(1,2,1) N(20,0) =1", StitchDrawState::CutJumping, cut},
                  {"colour change", flagged(2, CC, 0, 6), "S(1,2,1) =0 M(20,0,2) C(6) =1", StitchDrawState::ThreadCut,
                   cut},
                  {"end", at(2, E), "S(1,2,1) M(20,0,7) =1", StitchDrawState::CutJumping, cut},
                  {"chenille", flagged(2, CH, 8, 3), "S(1,2,1) C(3) M(20,0,8) =1", StitchDrawState::CutJumping, cut},
                  {"stop alone", flagged(2, ST, 9), "S(1,2,1) M(20,0,9) =1", StitchDrawState::CutJumping, cut},
                  {"drop sequin", at(2, D), "S(1,2,1) S(0,2,0) =1", StitchDrawState::Sewing, cut},
              });
}

// Such a stitch is consumed with a bare =1 and leaves no trace, whatever other kinds it carries.
// The next segment therefore spans it, S(0,2,0), and chain data on it does not turn that segment
// into Ch.
TEST(StitchDrawStateMachine, AutoCleanedStitchesChangeNothing)
{
    checkCases({
        {"between two normals", {at(0, N), at(1, AC), at(2, N)}, kDefaults, "=0 =1 =1 S(0,2,0) N(20,0) =0 =1",
         StitchDrawState::Sewing},
        {"settings are not read", {at(0, N), withData(at(1, AC | N | CH), 9), at(2, N)}, kDefaults,
         "=0 =1 =1 S(0,2,0) N(20,0) =0 =1", StitchDrawState::Sewing},
        {"first stitch", {at(0, AC | CC), at(1, N)}, kDefaults, "=1 =0 =1", StitchDrawState::Sewing},
    });
    InterpreterRun run({at(0, N), at(1, N), at(2, AC | SS)}, kDefaults);
    // The interpreter keeps pointers to the caller's stitches, not copies, so they can be compared
    // with addresses in the design. This also means the design must stay in place while the
    // interpreter is in use.
    EXPECT_EQ(fieldsOf(run.interpreter).previousStitch, &run.design[1]);
    EXPECT_EQ(fieldsOf(run.interpreter).anchorStitch, &run.design[1]);
    EXPECT_EQ(fieldsOf(run.interpreter).inSequinRun, 0);
}

// With no callback, or no stitch, the answer is 1, so a feeding loop moves on and does not offer
// the same input forever. Nothing else changes.
TEST(StitchDrawStateMachine, NullCallbackOrStitchIsConsumedSilently)
{
    VStitch stitch = at(0, N);
    StitchDrawState silent(nullptr, 1);
    EXPECT_EQ(silent.execute(&stitch), 1);
    EXPECT_EQ(fieldsOf(silent).state, StitchDrawState::Start);
    EXPECT_EQ(fieldsOf(silent).previousStitch, nullptr);

    StitchRecorder recorder;
    StitchDrawState interpreter(&recorder, 1);
    EXPECT_EQ(interpreter.execute(nullptr), 1);
    // The refusal moves the machine to NeedleDown but does not yet record the stitch as previous;
    // that waits for the second call. The null in between must not use up the pending step.
    EXPECT_EQ(interpreter.execute(&stitch), 0);
    EXPECT_EQ(interpreter.execute(nullptr), 1);
    EXPECT_EQ(fieldsOf(interpreter).state, StitchDrawState::NeedleDown);
    EXPECT_EQ(fieldsOf(interpreter).previousStitch, nullptr);

    interpreter.setCallBack(nullptr);
    EXPECT_EQ(interpreter.execute(&stitch), 1);
    EXPECT_EQ(fieldsOf(interpreter).state, StitchDrawState::NeedleDown);
    // The text is empty because the stitch was refused before anything was drawn. The =0 and =1
    // entries of other logs come from the feeding helper, not from execute.
    EXPECT_EQ(recorder.text(), "");
}

// A caller that does not resubmit a refused stitch: the pending state acts on whatever comes next.
TEST(StitchDrawStateMachine, PendingStatesTakeTheNextStitch)
{
    std::vector<VStitch> design = {at(0, N), flagged(1, CC, 0, 5), flagged(2, CC, 0, 9)};
    StitchRecorder recorder(&design);
    StitchDrawState interpreter(&recorder, 1);
    EXPECT_EQ(interpreter.execute(&design[0]), 0);
    EXPECT_EQ(interpreter.execute(&design[1]), 1);  // NeedleDown anchors the colour change
    EXPECT_EQ(fieldsOf(interpreter).anchorStitch, &design[1]);
    EXPECT_EQ(fieldsOf(interpreter).state, StitchDrawState::Sewing);
    EXPECT_EQ(interpreter.execute(&design[1]), 0);  // sewn onto itself, colour change due
    EXPECT_EQ(interpreter.execute(&design[2]), 1);
    EXPECT_EQ(recorder.text(), "S(1,1,0) M(20,0,2) C(9)");
    EXPECT_EQ(fieldsOf(interpreter).previousStitch, &design[2]);
}

// Lengths are compared as squares, so no root is taken: (6,8) gives 100 and meets a minimum of 10,
// (6,7) gives 85 and falls short, and (6,9) gives 117 and exceeds a maximum of 10. The sign of a
// limit disappears in the squaring, so -10 acts as 10. With both limits at 0, a stitch onto the
// same point is the one that passes.
TEST(StitchDrawStateLength, LimitsAreInclusiveAndWide)
{
    const struct {
        short min;
        short max;
        short x0, y0, x1, y1;
        bool bad;
    } rows[] = {
        {0, 32767, 0, 0, 32767, 0, false},
        {0, 32767, 0, 0, -32768, 0, true},
        {0, 32767, -32768, 0, 32767, 0, true},  // squared length beyond 32 bits
        {0, 32767, -32768, -32768, 32767, 32767, true},
        {0, 32767, 5, 5, 5, 5, false},
        {10, 32767, 0, 0, 9, 0, true},
        {10, 32767, 0, 0, 10, 0, false},
        {10, 32767, 0, 0, 11, 0, false},
        {10, 32767, 0, 0, 6, 8, false},
        {10, 32767, 0, 0, 6, 7, true},
        {-3, 32767, 0, 0, 2, 0, true},
        {-3, 32767, 0, 0, 3, 0, false},
        {0, 10, 0, 0, 10, 0, false},
        {0, 10, 0, 0, 11, 0, true},
        {0, 10, 0, 0, 6, 9, true},
        {0, -10, 0, 0, 10, 0, false},
        {0, -10, 0, 0, 0, -11, true},
        {0, 0, 3, 3, 3, 3, false},
        {0, 0, 3, 3, 3, 4, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "min " << row.min << " max " << row.max << " from (" << row.x0 << ','
                                        << row.y0 << ") to (" << row.x1 << ',' << row.y1 << ')');
        InterpreterRun run({stitchAt(row.x0, row.y0), stitchAt(row.x1, row.y1)},
                           InterpreterSettings().lengths(row.min, row.max));
        const std::string point = "(" + std::to_string(row.x1) + "," + std::to_string(row.y1) + ")";
        // A bad length changes the callback from N to B and nothing else: the thread is still
        // drawn and the stitch is still anchored.
        EXPECT_EQ(run.recorder.text(), "=0 =1 S(0,1,0) " + std::string(row.bad ? "B" : "N") + point + " =0 =1");
    }
}

// The fields that construction and reset both give their start-of-design values.
void expectStartOfDesign(StitchDrawState& s)
{
    EXPECT_EQ(fieldsOf(s).jumpCount, 0);
    EXPECT_EQ(fieldsOf(s).inSequinRun, 0);
    EXPECT_EQ(fieldsOf(s).sequinXRadius, 0);
    EXPECT_EQ(fieldsOf(s).sequinYRadius, 0);
    EXPECT_EQ(fieldsOf(s).sequinProportionalResize, 1);
    EXPECT_EQ(s.getMaxSequinXRadius(), 0);
    EXPECT_EQ(s.getMaxSequinYRadius(), 0);
    EXPECT_EQ(fieldsOf(s).sequinNeedle, 0);
    EXPECT_EQ(fieldsOf(s).sequinHoleRadius, 5);
    EXPECT_EQ(fieldsOf(s).sequinBorderRadius, 0);
    EXPECT_EQ(fieldsOf(s).previousStitch, nullptr);
    EXPECT_EQ(fieldsOf(s).anchorStitch, nullptr);
    EXPECT_EQ(fieldsOf(s).state, StitchDrawState::Start);
    EXPECT_EQ(fieldsOf(s).chenilleMode, 0);
    EXPECT_EQ(fieldsOf(s).chenilleData, 0);
}

// The third-party state of a fresh object matters to callers that set nothing: three jumps per
// trim, sequin jumps on, no minimum, and a maximum of 32767 squared.
TEST(StitchDrawStateSetup, ConstructorValues)
{
    StitchRecorder recorder;
    StitchDrawState s(&recorder, 7);
    expectStartOfDesign(s);
    EXPECT_EQ(fieldsOf(s).numJumpsPerTrim, 3);
    EXPECT_FALSE(fieldsOf(s).sequinShape.isValid());
    EXPECT_EQ(fieldsOf(s).sequinAngle, 90);
    EXPECT_EQ(fieldsOf(s).jumpsAsSequins, 1);
    EXPECT_EQ(fieldsOf(s).minStitchLengthSquared, 0);
    EXPECT_EQ(fieldsOf(s).maxStitchLengthSquared, 1073676289);
    EXPECT_EQ(fieldsOf(s).callback, &recorder);
    // The constructor argument is stored as given; 7 is not reduced to 1.
    EXPECT_EQ(fieldsOf(s).drawUntrimmedJumps, 7);
}

TEST(StitchDrawStateSetup, Setters)
{
    StitchDrawState s(nullptr, 1);
    const struct {
        // The square of -32768 is 1073741824, which fits an int although 32768 itself does not fit
        // a short. A setter that negated within 16 bits before squaring would be caught by this
        // row.
        short length;
        int squared;
    } lengths[] = {{3, 9}, {-3, 9}, {0, 0}, {32767, 1073676289}, {-32768, 1073741824}};
    for (const auto& row : lengths) {
        s.setMinStitchLength(row.length);
        s.setMaxStitchLength(row.length);
        EXPECT_EQ(fieldsOf(s).minStitchLengthSquared, row.squared) << row.length;
        EXPECT_EQ(fieldsOf(s).maxStitchLengthSquared, row.squared) << row.length;
    }
    s.setNumJumpsPerTrim(-5);
    EXPECT_EQ(fieldsOf(s).numJumpsPerTrim, -5);
    s.setJumpsAsSequins(7);
    EXPECT_EQ(fieldsOf(s).jumpsAsSequins, 7);

    const struct {
        int mode;
        int data;
        int expectedMode;
        // The rows share one object, so their order matters. Modes outside 0 to 2 are ignored
        // together with their data, which leaves the 2 and 4 of the first row in place; mode 0 is
        // valid and does store its data.
        int expectedData;
    } chenille[] = {{2, 4, 2, 4}, {3, 7, 2, 4}, {-1, 7, 2, 4}, {0, 7, 0, 7}, {1, -9, 1, -9}};
    for (const auto& row : chenille) {
        s.setChenilleMode(row.mode, row.data);
        EXPECT_EQ(fieldsOf(s).chenilleMode, row.expectedMode) << row.mode;
        EXPECT_EQ(fieldsOf(s).chenilleData, row.expectedData) << row.mode;
    }
}

// Mode 2 draws moss. A value set before feeding holds from the first segment on, because plain
// normal stitches do not touch the mode.
TEST(StitchDrawStateSetup, ChenilleModeSetDirectlyShapesTheNextSegment)
{
    std::vector<VStitch> design = {at(0, N), at(1, N)};
    StitchRecorder recorder(&design);
    StitchDrawState interpreter(&recorder, 1);
    interpreter.setChenilleMode(2, 41);
    feedDesign(interpreter, recorder, design);
    EXPECT_EQ(recorder.text(), "=0 =1 Mo(0,1,41) N(10,0) =0 =1");
}

// Each field is first given a value that differs from its starting one, so a field that reset
// forgot would be noticed. What describes the progress of a design goes; limits, jump settings,
// callback, shape and angle stay.
TEST(StitchDrawStateSetup, ResetClearsTheDesignAndKeepsTheConfiguration)
{
    StitchRecorder recorder;
    StitchDrawState s(&recorder, 0);
    s.setNumJumpsPerTrim(4);
    s.setJumpsAsSequins(0);
    s.setMinStitchLength(2);
    s.setMaxStitchLength(50);
    VStitch stitch = at(0, N);
    fieldsOf(s).jumpCount = 2;
    fieldsOf(s).inSequinRun = 1;
    fieldsOf(s).sequinXRadius = 11;
    fieldsOf(s).sequinYRadius = 12;
    fieldsOf(s).sequinProportionalResize = 0;
    fieldsOf(s).maxSequinXRadius = 13;
    fieldsOf(s).maxSequinYRadius = 14;
    fieldsOf(s).sequinNeedle = 3;
    fieldsOf(s).sequinShape = testShapeA();
    fieldsOf(s).sequinHoleRadius = 9;
    fieldsOf(s).sequinAngle = 45;
    fieldsOf(s).sequinBorderRadius = 2;
    // Stands in for stitches of a finished design. Reset has to drop both pointers, since the
    // design they point into may be gone before the next one is fed.
    fieldsOf(s).previousStitch = &stitch;
    fieldsOf(s).anchorStitch = &stitch;
    fieldsOf(s).state = StitchDrawState::Jumping;
    fieldsOf(s).chenilleMode = 1;
    fieldsOf(s).chenilleData = 6;

    s.reset();
    expectStartOfDesign(s);
    // Kept:
    EXPECT_EQ(fieldsOf(s).sequinShape, testShapeA());
    EXPECT_EQ(fieldsOf(s).sequinAngle, 45);
    EXPECT_EQ(fieldsOf(s).numJumpsPerTrim, 4);
    EXPECT_EQ(fieldsOf(s).jumpsAsSequins, 0);
    EXPECT_EQ(fieldsOf(s).minStitchLengthSquared, 4);
    EXPECT_EQ(fieldsOf(s).maxStitchLengthSquared, 2500);
    EXPECT_EQ(fieldsOf(s).callback, &recorder);
    EXPECT_EQ(fieldsOf(s).drawUntrimmedJumps, 0);
}

// The state is copied in the middle of a jump, where every carried item matters: anchor 0,
// previous 1, a jump count of 1 and the chenille data. Copies share the callback and the stitches
// by pointer, so recorder and design must outlive all three objects.
TEST(StitchDrawStateSetup, CopiesContinueFromTheSameState)
{
    std::vector<VStitch> design = {at(0, N), at(1, J), at(2, N)};
    StitchRecorder recorder(&design);
    StitchDrawState source(&recorder, 1);
    source.setChenilleMode(1, 3);
    fieldsOf(source).sequinShape = testShapeB();
    EXPECT_EQ(source.execute(&design[0]), 0);
    EXPECT_EQ(source.execute(&design[0]), 1);
    EXPECT_EQ(source.execute(&design[1]), 1);

    StitchDrawState copied(source);
    // Built with no callback and with untrimmed jumps off, so that both must come from the
    // assignment for the checks below to pass.
    StitchDrawState assigned(nullptr, 0);
    assigned = source;
    for (StitchDrawState* s : {&copied, &assigned}) {
        EXPECT_EQ(fieldsOf(*s).state, StitchDrawState::Jumping);
        EXPECT_EQ(fieldsOf(*s).anchorStitch, &design[0]);
        EXPECT_EQ(fieldsOf(*s).previousStitch, &design[1]);
        EXPECT_EQ(fieldsOf(*s).jumpCount, 1);
        EXPECT_EQ(fieldsOf(*s).chenilleData, 3);
        EXPECT_EQ(fieldsOf(*s).sequinShape, testShapeB());
        EXPECT_EQ(fieldsOf(*s).callback, &recorder);
        EXPECT_EQ(fieldsOf(*s).drawUntrimmedJumps, 1);
    }
    const std::string before = recorder.text();
    EXPECT_EQ(assigned.execute(&design[2]), 0);
    // The thread S(0,2,0) appears only if anchor, state and the untrimmed setting all arrived in
    // the copy. Chain mode is active but does not apply to thread across a jump.
    EXPECT_EQ(recorder.text(), before + " S(1,2,1) S(0,2,0) N(20,0)");
}

// A callback class that does not handle chain and moss still receives each segment once, as S with
// 0, and the data values 5 and 6 are dropped.
TEST(StitchDrawStateCallback, ChainAndMossDefaultToPlainThread)
{
    std::vector<VStitch> design = {withData(at(0, N | CH), 5), at(1, N), withData(at(2, N | MO), 6), at(3, N)};
    StitchRecorder recorder(&design);
    // Makes the recorder fall back to the inherited chain and moss handlers; with its own it would
    // log Ch and Mo.
    recorder.chenilleDefaults = true;
    StitchDrawState interpreter(&recorder, 1);
    feedDesign(interpreter, recorder, design);
    EXPECT_EQ(recorder.text(), "=0 =1 S(0,1,0) N(10,0) =0 =1 S(1,2,0) N(20,0) =0 =1 S(2,3,0) N(30,0) =0 =1");
}

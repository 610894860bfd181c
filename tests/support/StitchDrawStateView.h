/*
 * Opens an interpreter's internal state to tests through a struct of references, each bound in the
 * constructor to the field of the same name. No value is copied: a test can preset a field through
 * the view, call the interpreter, and read the new value through the same view. The view owns
 * nothing, so the interpreter has to outlive it.
 */
#pragma once

#include "stitchstate/StitchDrawState.h"

// Every field of an interpreter by reference, in declaration order, for tests
// that set up a state or look at one.
struct StitchDrawStateView {
    // References are bound in the order of the declarations below, whatever the order written
    // here, so a new field goes at the same place in both lists. Leaving one out here does not
    // compile, since a reference member must be bound.
    explicit StitchDrawStateView(StitchDrawState& s)
        : jumpCount(s.jumpCount),
          numJumpsPerTrim(s.numJumpsPerTrim),
          inSequinRun(s.inSequinRun),
          sequinXRadius(s.sequinXRadius),
          sequinYRadius(s.sequinYRadius),
          sequinProportionalResize(s.sequinProportionalResize),
          maxSequinXRadius(s.maxSequinXRadius),
          maxSequinYRadius(s.maxSequinYRadius),
          sequinNeedle(s.sequinNeedle),
          sequinShape(s.sequinShape),
          sequinHoleRadius(s.sequinHoleRadius),
          sequinAngle(s.sequinAngle),
          sequinBorderRadius(s.sequinBorderRadius),
          jumpsAsSequins(s.jumpsAsSequins),
          previousStitch(s.previousStitch),
          anchorStitch(s.anchorStitch),
          minStitchLengthSquared(s.minStitchLengthSquared),
          maxStitchLengthSquared(s.maxStitchLengthSquared),
          callback(s.callback),
          drawUntrimmedJumps(s.drawUntrimmedJumps),
          state(s.state),
          chenilleMode(s.chenilleMode),
          chenilleData(s.chenilleData)
    {
    }

    int& jumpCount;
    int& numJumpsPerTrim;
    int& inSequinRun;
    unsigned short& sequinXRadius;
    unsigned short& sequinYRadius;
    int& sequinProportionalResize;
    unsigned short& maxSequinXRadius;
    unsigned short& maxSequinYRadius;
    unsigned char& sequinNeedle;
    VGUIDWrapper& sequinShape;
    unsigned short& sequinHoleRadius;
    unsigned short& sequinAngle;
    unsigned short& sequinBorderRadius;
    int& jumpsAsSequins;
    // A reference to the pointer itself, so a test can make the interpreter point at another
    // stitch as well as look at the present one.
    VStitch*& previousStitch;
    VStitch*& anchorStitch;
    int& minStitchLengthSquared;
    int& maxStitchLengthSquared;
    StitchDrawState::Callback*& callback;
    int& drawUntrimmedJumps;
    int& state;
    int& chenilleMode;
    int& chenilleData;
};

// Takes a non-const reference, so a temporary interpreter, which would leave the view dangling, is
// not accepted.
inline StitchDrawStateView fieldsOf(StitchDrawState& interpreter)
{
    return StitchDrawStateView(interpreter);
}

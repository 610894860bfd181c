#pragma once

#include "platform/Export.h"
#include "platform/VCoord.h"
#include "platform/VGUIDWrapper.h"

class VStitch;

// Interprets a design's stitches one at a time and reports what is to be
// drawn through a Callback: sewn segments, movements, markers, needle points,
// bad-length points, colour changes and sequins. It draws nothing itself.
// Lengths are in design units (the stitches' coordinates). It owns neither
// the stitches nor the callback, and keeps pointers to the last stitches it
// consumed, which must stay valid until the next reset. One object must not
// be used from two threads at once.
class DRAW3D_API StitchDrawState {
public:
    // Receives the drawing events of the interpreter. Points live only for the call.
    class DRAW3D_API Callback {
    public:
        Callback() = default;
        Callback(const Callback&) {}
        Callback& operator=(const Callback&) { return *this; }

        // flag 0: sewn thread from `from` to `to`; 1: a movement with no thread laid.
        virtual void drawStitch(VStitch* from, VStitch* to, int flag) = 0;
        // The stitch's display colour, a palette index.
        virtual void changeColor(unsigned char color) = 0;
        // kind: 2 colour change, 3 trim, 6 stop, 7 end, or the stitch's own flags byte.
        virtual void drawMarker(const VCoord<short>& point, int kind) = 0;
        virtual void drawNeedlePoint(const VCoord<short>& point) = 0;
        virtual void drawBadLengthPoint(const VCoord<short>& point) = 0;
        // shape points at the interpreter's own run shape and is valid only during the call.
        virtual void drawSequin(const VCoord<short>& point, double xRadius, double yRadius, int proportional,
                                double holeRadius, char needle, VGUIDWrapper* shape, double angle,
                                double borderRadius) = 0;
        // Chenille segments; by default drawn as plain sewn thread.
        virtual void drawChain(VStitch* from, VStitch* to, int data);
        virtual void drawMoss(VStitch* from, VStitch* to, int data);

    protected:
        // Not virtual: the interpreter never owns or deletes its callback.
        ~Callback() = default;
    };

    // An interpreter at the start of a design, reporting to the callback (null
    // allowed: execute then does nothing). With drawUntrimmedJumps non-zero,
    // thread left by jumps that did not amount to a trim is reported as sewn
    // from where it was anchored. Defaults: 3 jumps make a trim, jumps in a
    // sequin run drop sequins, every stitch length from 0 to 32767 is good.
    StitchDrawState(Callback* callback, int drawUntrimmedJumps);
    // A copy continues from the same state, sharing the stitches and the callback.
    StitchDrawState(const StitchDrawState& other);
    StitchDrawState& operator=(const StitchDrawState& other);
    virtual ~StitchDrawState();

    // Back to the start of a design: no thread anchored, no sequin run, the
    // largest sequin radii 0. The settings, the callback, and the shape and
    // angle of the last sequin run are kept.
    void reset();

    // Stitches shorter than the least or longer than the greatest length are
    // reported through drawBadLengthPoint as well. A negative length counts
    // as its absolute value; 0 as the greatest makes every stitch of some
    // length bad.
    void setMinStitchLength(short length);
    void setMaxStitchLength(short length);
    // How many jumps in a row count as a trim (the thread is cut); 0 or
    // less: never.
    void setNumJumpsPerTrim(short count);
    // Non-zero: inside a sequin run, jump and needle-up stitches drop sequins
    // instead of travelling.
    void setJumpsAsSequins(int enable);
    // mode 0 plain, 1 chain, 2 moss, with the data word passed to drawChain
    // or drawMoss; any other mode is ignored.
    void setChenilleMode(int mode, int data);
    // Replaces the callback; null makes execute do nothing.
    void setCallBack(Callback* callback);

    // The largest sequin radii met since the last reset, design units: how
    // far sequins reach beyond the stitch points.
    unsigned short getMaxSequinXRadius() const;
    unsigned short getMaxSequinYRadius() const;

    // Interprets one stitch and reports what it draws. Returns 1 when the
    // stitch was consumed, 0 when it must be submitted again at once (after
    // a state change); every stitch is consumed within a few submissions. A
    // null stitch, and a stitch marked auto-cleaned, is consumed and draws
    // nothing. The stitch must stay valid until the next reset.
    int execute(VStitch* stitch);

    // Whether this interpreter, handed the same stitches from here on,
    // reports exactly what `other` reports (the largest sequin radii aside,
    // which it only records): the fields the stitches to come read are
    // equal, those they overwrite before reading may differ.
    bool continuesAs(const StitchDrawState& other) const;

    // Interpreter states; the value of `state`.
    enum State {
        Start = 0,
        NeedleDown = 1,
        Sewing = 2,
        Jumping = 3,
        ColorChange = 4,
        ThreadCut = 5,
        CutJumping = 6,
    };

private:
    // Reads and sets the fields for tests that look inside; not installed.
    friend struct StitchDrawStateView;

    // Fields in declaration order.
    int jumpCount;
    int numJumpsPerTrim;
    int inSequinRun;
    unsigned short sequinXRadius;
    unsigned short sequinYRadius;
    int sequinProportionalResize;
    unsigned short maxSequinXRadius;
    unsigned short maxSequinYRadius;
    unsigned char sequinNeedle;
    VGUIDWrapper sequinShape;
    unsigned short sequinHoleRadius;
    unsigned short sequinAngle;
    unsigned short sequinBorderRadius;
    int jumpsAsSequins;
    VStitch* previousStitch;
    VStitch* anchorStitch;
    int minStitchLengthSquared;
    int maxStitchLengthSquared;
    Callback* callback;
    int drawUntrimmedJumps;
    int state;
    int chenilleMode;
    int chenilleData;

    // What the stitch of one execute call is, read once per call.
    struct Terms;

    void applySettings(const VStitch& stitch, const Terms& terms);
    void clearRunSettings();
    int executeStart(VStitch* current, const Terms& terms);
    int executeSewing(VStitch* current, const Terms& terms);
    int executeJumping(VStitch* current, const Terms& terms);
    int executeColorChange(VStitch* current);
    int executeCut(VStitch* current, const Terms& terms);
    int sewThenDropSequin(VStitch* current);
    void drawSewnSegment(VStitch* current);
    void checkLength(VStitch* current, const Terms& terms);
    void dropSequin(VStitch* current);
};

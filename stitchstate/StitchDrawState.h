#pragma once

#include "platform/Export.h"
#include "platform/VCoord.h"
#include "platform/VGUIDWrapper.h"

class VStitch;

// Interprets a design's stitches one at a time and reports what is to be
// drawn through a Callback: sewn segments, movements, markers, needle points,
// bad-length points, colour changes and sequins. It draws nothing itself.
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

    StitchDrawState(Callback* callback, int drawUntrimmedJumps);
    StitchDrawState(const StitchDrawState& other);
    StitchDrawState& operator=(const StitchDrawState& other);
    virtual ~StitchDrawState();

    void reset();

    void setMinStitchLength(short length);
    void setMaxStitchLength(short length);
    void setNumJumpsPerTrim(short count);
    void setJumpsAsSequins(int enable);
    void setChenilleMode(int mode, int data);
    void setCallBack(Callback* callback);

    unsigned short getMaxSequinXRadius() const;
    unsigned short getMaxSequinYRadius() const;

    // Returns 1 when the stitch was consumed, 0 when it must be submitted again at once.
    int execute(VStitch* stitch);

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

// The stitch interpreter: any stitch sequence, with any kinds, flags, sequin
// settings and configuration, through StitchDrawState with a checking
// callback, and through drawStitches into a renderer. Every stitch must be
// accepted within two submissions.

#include "fuzz/FuzzDesign.h"
#include "fuzz/FuzzInput.h"
#include "platform/DrawBuffer.h"
#include "render3d/Draw3D.h"
#include "stitchstate/StitchDrawState.h"

#include <algorithm>
#include <memory>

namespace {

// Hands the renderer back through Draw3D::Destroy instead of delete, as the partner of
// Draw3D::Build.
struct RendererDeleter {
    void operator()(Draw3D* renderer) const { Draw3D::Destroy(renderer); }
};

// Checks that every stitch the interpreter reports is one of the design's,
// and reads every point and shape it is handed while the call lasts.
class CheckingCallback : public StitchDrawState::Callback {
public:
    // Keeps a reference only, so the design has to outlive the callback.
    explicit CheckingCallback(const FuzzDesign& design) : design_(design) {}

    void drawStitch(VStitch* from, VStitch* to, int flag) override
    {
        // Ownership is checked before the stitches are read, so a stray pointer stops the run with
        // a message and is not followed.
        fuzzCheck(design_.owns(from) && design_.owns(to), "drawStitch reports the design's stitches");
        touch(from->xval() + to->yval() + flag);
    }
    void changeColor(unsigned char color) override { touch(color); }
    void drawMarker(const VCoord<short>& point, int kind) override { touch(point.xval() + point.yval() + kind); }
    void drawNeedlePoint(const VCoord<short>& point) override { touch(point.xval() + point.yval()); }
    void drawBadLengthPoint(const VCoord<short>& point) override { touch(point.xval() + point.yval()); }
    void drawSequin(const VCoord<short>& point, double xRadius, double yRadius, int proportional, double holeRadius,
                    char needle, VGUIDWrapper* shape, double angle, double borderRadius) override
    {
        // Recorded for interpret, which compares them with the interpreter's own maxima after each
        // stitch.
        largestXRadius = std::max(largestXRadius, xRadius);
        largestYRadius = std::max(largestYRadius, yRadius);
        fuzzCheck(shape != nullptr, "drawSequin is handed a shape");
        // A NaN fails as well, because every comparison with it is false.
        fuzzCheck(xRadius >= 0 && xRadius <= 65535 && yRadius >= 0 && yRadius <= 65535 && holeRadius >= 0 &&
                      holeRadius <= 65535 && angle >= 0 && angle <= 360 && borderRadius >= 0 && borderRadius <= 65535,
                  "drawSequin reports 16-bit settings, the angle within 0..360");
        touch(point.xval() + point.yval() + proportional + needle + (shape->isValid() ? 1 : 0));
    }
    void drawChain(VStitch* from, VStitch* to, int data) override
    {
        fuzzCheck(design_.owns(from) && design_.owns(to), "drawChain reports the design's stitches");
        // The base class's handling still runs after the check; the same goes for drawMoss.
        Callback::drawChain(from, to, data);
    }
    void drawMoss(VStitch* from, VStitch* to, int data) override
    {
        fuzzCheck(design_.owns(from) && design_.owns(to), "drawMoss reports the design's stitches");
        Callback::drawMoss(from, to, data);
    }

    // The largest radii reported since the interpreter was last reset.
    double largestXRadius = 0.0;
    double largestYRadius = 0.0;

private:
    void touch(long value) { sum_ = sum_ + value; }

    const FuzzDesign& design_;
    // Volatile, so that the reads that feed it are made.
    volatile long sum_ = 0;
};

void interpret(FuzzInput& in, FuzzDesign& design)
{
    // Declared before the state that points to it, so it is destroyed after it.
    CheckingCallback callback(design);
    StitchDrawState state(&callback, in.raw<int>());
    state.setMinStitchLength(in.raw<short>());
    // Without the flag the limit is 32767, the largest a short can hold.
    state.setMaxStitchLength(in.flag() ? in.raw<short>() : 32767);
    state.setNumJumpsPerTrim(in.raw<short>());
    state.setJumpsAsSequins(in.raw<int>());
    state.setChenilleMode(in.byte() % 4, in.raw<int>());

    // One byte before each entry picks what happens first; 5 and above change nothing. Once the
    // input has run out the byte is 0, so each remaining stitch follows a reset. Null entries of
    // the list are submitted like the others.
    for (VStitch* stitch : design.pointers) {
        switch (in.byte()) {
        case 0:
            state.reset();
            // The callback's record has to start again together with the interpreter's, or the
            // comparison below would hold a fresh state to radii from before the reset.
            callback.largestXRadius = 0.0;
            callback.largestYRadius = 0.0;
            break;
        case 1:
            state.setChenilleMode(in.byte() % 4, in.raw<int>());
            break;
        case 2: {
            // A copy carries on from the same state.
            const StitchDrawState copy(state);
            // Goes through the copy constructor and then the assignment, so a member that either
            // one forgets can show in the stitches that follow.
            state = copy;
            break;
        }
        case 3:
            fuzzCheck(state.execute(nullptr) == 1, "a null stitch is consumed");
            break;
        case 4:
            // The callback must be put back before the stitch is submitted again below, or nothing
            // more would be checked.
            state.setCallBack(nullptr);
            fuzzCheck(state.execute(stitch) == 1, "without a callback every stitch is consumed");
            state.setCallBack(&callback);
            break;
        default:
            break;
        }
        // The second call is made only when the first returns 0, which asks for the same stitch
        // again. A stitch refused twice breaks the property, as a caller that repeats until
        // acceptance might never finish.
        const bool accepted = state.execute(stitch) != 0 || state.execute(stitch) != 0;
        fuzzCheck(accepted, "every stitch is accepted within two submissions");
        // One-sided: the interpreter may hold a larger radius than was reported, but not a smaller
        // one.
        fuzzCheck(state.getMaxSequinXRadius() >= callback.largestXRadius &&
                      state.getMaxSequinYRadius() >= callback.largestYRadius,
                  "the largest sequin radii cover every sequin reported");
    }
}

// Takes the record by value, so that the pointer to the local buffer does not get into the
// caller's copy.
void drawThroughRenderer(_DRAW3DPARAM param, FuzzDesign& design)
{
    // Stands before the renderer, so that the renderer, destroyed first, does not outlive the
    // buffer it draws into.
    DrawBuffer buffer(64, 64);
    param.buffer = &buffer;
    std::unique_ptr<Draw3D, RendererDeleter> renderer(Draw3D::Build(&param));
    // An empty design arrives as a null list with a count of 0, and the palette may be null as
    // well.
    fuzzCheck(renderer->drawStitches(design.list(), design.count(), design.paletteOrNull(), 0) == 0,
              "drawStitches returns 0");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    FuzzDesign design(in, 1024);
    // Read before interpret, which uses a varying number of bytes; read after it, the record would
    // shift with each choice made there. Drawing needs no input, so interpret can use up the rest.
    const _DRAW3DPARAM param = fuzzRecord(in);
    interpret(in, design);
    drawThroughRenderer(param, design);
    return 0;
}

/*
 * Turns a list of embroidery stitches into drawing events by running a state machine over them.
 * Each call of execute reads the stitch's flags into a Terms, applies the settings the stitch
 * carries, and passes it to the handler for the current state. A handler reports its events and
 * either consumes the stitch or picks a new state and returns 0, so that the same stitch comes in
 * again and the new state finishes it. Two pointers link the calls: previousStitch is the stitch
 * consumed last, and anchorStitch is the one that sewn thread is drawn from and lengths are
 * measured from. Sequin and chenille values stay in the fields from stitch to stitch until
 * something replaces or clears them.
 */
#include "stitchstate/StitchDrawState.h"

#include "platform/VStitch.h"

#include <cstdint>

namespace {

// Marker kinds with a fixed meaning; other markers carry the stitch's own flags byte.
constexpr int kColorChangeMarker = 2;
constexpr int kTrimMarker = 3;
constexpr int kStopMarker = 6;
constexpr int kEndMarker = 7;

// Values of chenilleMode; drawSewnSegment picks the callback method by them.
constexpr int kPlainThread = 0;
constexpr int kChainThread = 1;
constexpr int kMossThread = 2;

// Values of the flag argument of drawStitch.
constexpr int kSewn = 0;
constexpr int kMovement = 1;

// A stitch angle above this counts as not given and leaves the current angle in force; 360 itself
// is still accepted.
constexpr unsigned short kLargestAngle = 360;
// The hole radius a run starts with, used until a stitch brings one that is not 0.
constexpr unsigned short kRunHoleRadius = 5;

}  // namespace

// The flags are filled independently, so several can be true for one stitch. The order in which
// the handlers test them therefore decides what the stitch is taken for.
struct StitchDrawState::Terms {
    explicit Terms(const VStitch& s)
        : normal(s.isNormal() != 0),
          stop(s.isStop() != 0),
          move(s.isJump() != 0 || s.isNeedleUp() != 0),
          trim(s.isTrim() != 0 || s.isJumpTrim() != 0 || s.isUpperTrim() != 0),
          colorChange(s.isColorChange() != 0),
          end(s.isEndRewind() != 0),
          chain(s.isChain() != 0),
          moss(s.isMoss() != 0),
          drop(s.isDropSequin() != 0),
          sequinStart(s.isSequinStart() != 0),
          sequinEnd(s.isSequinEnd() != 0),
          changeOver(s.isChangeOver() != 0)
    {
    }

    bool chenille() const { return chain || moss; }
    // Tested after the more specific flags. What gets past it in a handler is a sequin drop, or a
    // move that drops sequins because it lies inside a run.
    bool other() const { return !drop && !move; }

    bool normal;
    bool stop;
    bool move;
    bool trim;
    bool colorChange;
    bool end;
    bool chain;
    bool moss;
    bool drop;
    bool sequinStart;
    bool sequinEnd;
    bool changeOver;
    // Depends on the sequin run, so it is set after the settings step.
    bool travel = false;
};

void StitchDrawState::Callback::drawChain(VStitch* from, VStitch* to, int)
{
    drawStitch(from, to, kSewn);
}

void StitchDrawState::Callback::drawMoss(VStitch* from, VStitch* to, int)
{
    drawStitch(from, to, kSewn);
}

// The list also sets what reset leaves alone: the jump and length settings, the shape and the
// angle of 90. The greatest squared length, 32767 * 32767 = 1073676289, still fits an int.
StitchDrawState::StitchDrawState(Callback* callback, int drawUntrimmedJumps)
    : jumpCount(0),
      numJumpsPerTrim(3),
      inSequinRun(0),
      sequinXRadius(0),
      sequinYRadius(0),
      sequinProportionalResize(1),
      maxSequinXRadius(0),
      maxSequinYRadius(0),
      sequinNeedle(0),
      sequinShape(0),
      sequinHoleRadius(kRunHoleRadius),
      sequinAngle(90),
      sequinBorderRadius(0),
      jumpsAsSequins(1),
      previousStitch(nullptr),
      anchorStitch(nullptr),
      minStitchLengthSquared(0),
      maxStitchLengthSquared(32767 * 32767),
      callback(callback),
      drawUntrimmedJumps(drawUntrimmedJumps),
      state(Start),
      chenilleMode(kPlainThread),
      chenilleData(0)
{
    reset();
}

StitchDrawState::StitchDrawState(const StitchDrawState& other) = default;

StitchDrawState& StitchDrawState::operator=(const StitchDrawState& other) = default;

StitchDrawState::~StitchDrawState()
{
    previousStitch = nullptr;
    anchorStitch = nullptr;
    callback = nullptr;
}

void StitchDrawState::reset()
{
    sequinProportionalResize = 1;
    state = Start;
    // The thread goes back to plain even if the mode came from setChenilleMode, so a caller that
    // wants another mode must set it after the reset.
    chenilleMode = kPlainThread;
    chenilleData = 0;
    previousStitch = nullptr;
    anchorStitch = nullptr;
    jumpCount = 0;
    inSequinRun = 0;
    sequinXRadius = 0;
    sequinYRadius = 0;
    sequinBorderRadius = 0;
    maxSequinXRadius = 0;
    maxSequinYRadius = 0;
    sequinNeedle = 0;
    sequinHoleRadius = kRunHoleRadius;
}

// The square is stored so that checkLength can compare without a square root: a length of 10 is
// kept as 100. Even -32768 squared, 1073741824, fits an int.
void StitchDrawState::setMinStitchLength(short length)
{
    minStitchLengthSquared = length * length;
}

void StitchDrawState::setMaxStitchLength(short length)
{
    maxStitchLengthSquared = length * length;
}

void StitchDrawState::setNumJumpsPerTrim(short count)
{
    numJumpsPerTrim = count;
}

void StitchDrawState::setJumpsAsSequins(int enable)
{
    jumpsAsSequins = enable;
}

// The mode holds only until a chain, moss or colour change stitch sets another. When the mode is
// refused, the data word is left unchanged too.
void StitchDrawState::setChenilleMode(int mode, int data)
{
    if (mode == kPlainThread || mode == kChainThread || mode == kMossThread) {
        chenilleMode = mode;
        chenilleData = data;
    }
}

void StitchDrawState::setCallBack(Callback* newCallback)
{
    callback = newCallback;
}

unsigned short StitchDrawState::getMaxSequinXRadius() const
{
    return maxSequinXRadius;
}

unsigned short StitchDrawState::getMaxSequinYRadius() const
{
    return maxSequinYRadius;
}

bool StitchDrawState::continuesAs(const StitchDrawState& other) const
{
    const StitchDrawState& o = other;
    const bool settings = numJumpsPerTrim == o.numJumpsPerTrim && jumpsAsSequins == o.jumpsAsSequins &&
                          minStitchLengthSquared == o.minStitchLengthSquared &&
                          maxStitchLengthSquared == o.maxStitchLengthSquared &&
                          drawUntrimmedJumps == o.drawUntrimmedJumps;
    // The jump count is read only while jumping, and set on the way in.
    const bool jumps = state != Jumping || jumpCount == o.jumpCount;
    // A run's own settings are cleared whenever a run starts or ends; the
    // shape and the angle go on from run to run.
    const bool run = inSequinRun == o.inSequinRun &&
                     (inSequinRun == 0 ||
                      (sequinXRadius == o.sequinXRadius && sequinYRadius == o.sequinYRadius &&
                       sequinProportionalResize == o.sequinProportionalResize &&
                       sequinHoleRadius == o.sequinHoleRadius && sequinNeedle == o.sequinNeedle &&
                       sequinBorderRadius == o.sequinBorderRadius)) &&
                     sequinShape == o.sequinShape && sequinAngle == o.sequinAngle;
    // The stitches are compared by address, so equal designs held in different memory do not
    // match. The callback is not compared.
    return settings && jumps && run && state == o.state && previousStitch == o.previousStitch &&
           anchorStitch == o.anchorStitch && chenilleMode == o.chenilleMode && chenilleData == o.chenilleData;
}

// Two normal stitches A and B show the cycle. A moves Start to NeedleDown and returns 0; submitted
// again, it becomes the anchor. B then draws the segment from A in Sewing and returns 0; submitted
// again, it becomes the anchor in its turn.
int StitchDrawState::execute(VStitch* stitch)
{
    if (callback == nullptr || stitch == nullptr) {
        return 1;
    }
    // This returns before previousStitch moves on, so the next movement or sequin spacing is taken
    // from the stitch before the skipped one.
    if (stitch->isAutoCleaned()) {
        return 1;
    }
    Terms terms(*stitch);
    // Settings come before the handler, so they already hold for the segment that ends at this
    // stitch: a normal stitch with the chain flag is reached by a chain segment.
    applySettings(*stitch, terms);
    // Inside a sequin run with jumpsAsSequins set, a jump is not travel and falls through the
    // handlers to the sequin drop at their end.
    terms.travel = terms.move && !(inSequinRun != 0 && jumpsAsSequins != 0);

    int consumed = 1;
    switch (state) {
    case Start:
        consumed = executeStart(stitch, terms);
        break;
    // Each handler that enters this state returns 0, so the stitch seen here is the one just drawn
    // to. If the caller passed the next stitch instead, that one would become the anchor with
    // nothing drawn to it.
    case NeedleDown:
        anchorStitch = stitch;
        state = Sewing;
        break;
    case Sewing:
        consumed = executeSewing(stitch, terms);
        break;
    case Jumping:
        consumed = executeJumping(stitch, terms);
        break;
    case ColorChange:
        consumed = executeColorChange(stitch);
        break;
    case ThreadCut:
    case CutJumping:
        consumed = executeCut(stitch, terms);
        break;
    default:
        // Only a caller writing the public state field gets here; consuming
        // the stitch keeps a driver that resubmits on 0 from spinning.
        return 1;
    }
    // A stitch handed back with 0 must not become its own predecessor.
    if (consumed != 0) {
        previousStitch = stitch;
    }
    return consumed;
}

// At most one setting is taken from a stitch, the first that matches: a stitch with both a sequin
// start and a chain flag only starts the run.
void StitchDrawState::applySettings(const VStitch& stitch, const Terms& terms)
{
    if (terms.sequinStart) {
        inSequinRun = 1;
        clearRunSettings();
    } else if (terms.sequinEnd) {
        inSequinRun = 0;
        clearRunSettings();
    } else if (terms.changeOver) {
        inSequinRun = inSequinRun == 0 ? 1 : 0;
        clearRunSettings();
    } else if (terms.chain) {
        chenilleMode = kChainThread;
        chenilleData = stitch.getData();
    } else if (terms.moss) {
        chenilleMode = kMossThread;
        chenilleData = stitch.getData();
    } else if (terms.colorChange) {
        chenilleMode = kPlainThread;
        chenilleData = 0;
    }
}

// The shape and the angle are left alone: a run inherits them from the run before.
void StitchDrawState::clearRunSettings()
{
    // A radius of 0 means none given yet, which lets the first drop of the run fall back on the
    // stitch spacing. The largest radii are not cleared, since they cover all runs since the
    // reset.
    sequinXRadius = 0;
    sequinYRadius = 0;
    sequinProportionalResize = 1;
    sequinHoleRadius = kRunHoleRadius;
    sequinNeedle = 0;
    sequinBorderRadius = 0;
}

int StitchDrawState::executeStart(VStitch* current, const Terms& terms)
{
    if (terms.normal) {
        state = NeedleDown;
        return 0;
    }
    if (terms.colorChange) {
        state = ColorChange;
        return 0;
    }
    // This tests move and not travel, so an opening jump gives a needle point even inside a sequin
    // run. An opening sequin drop gets only a marker: there is no earlier stitch to take a spacing
    // from.
    if (terms.move) {
        callback->drawNeedlePoint(current->getPoint());
    } else {
        callback->drawMarker(current->getPoint(), current->getFlags());
    }
    // If a sequin drop follows, sewThenDropSequin lays thread from this stitch; a normal stitch
    // would take its place as anchor.
    anchorStitch = current;
    state = ThreadCut;
    return 1;
}

// Needs an anchor. Sewing is entered only from NeedleDown or after a sequin drop, and both set
// one.
int StitchDrawState::executeSewing(VStitch* current, const Terms& terms)
{
    if (terms.normal || terms.stop) {
        drawSewnSegment(current);
        checkLength(current, terms);
        state = NeedleDown;
        return 0;
    }
    // Tested before trim, so a stitch that is both a jump and a trim counts as a jump.
    if (terms.travel) {
        callback->drawStitch(anchorStitch, current, kMovement);
        if (numJumpsPerTrim == 1) {
            // The trim marker goes where the thread was held, not where the jump lands.
            callback->drawMarker(anchorStitch->getPoint(), kTrimMarker);
            jumpCount = 0;
            state = CutJumping;
        } else {
            // This jump is the first of the row. With a limit of 3, executeJumping counts the next
            // two as 2 and 3 and reports the trim at the third.
            jumpCount = 1;
            state = Jumping;
        }
        callback->drawNeedlePoint(current->getPoint());
        return 1;
    }
    if (terms.trim) {
        callback->drawStitch(anchorStitch, current, kMovement);
        callback->drawMarker(anchorStitch->getPoint(), kTrimMarker);
        state = ThreadCut;
        return 1;
    }
    if (terms.colorChange) {
        // The thread up to this stitch keeps the old colour, because changeColor is called only
        // when the stitch is submitted again.
        callback->drawStitch(anchorStitch, current, kSewn);
        state = ColorChange;
        return 0;
    }
    if (terms.end) {
        callback->drawStitch(anchorStitch, current, kMovement);
        callback->drawMarker(current->getPoint(), kEndMarker);
        state = ThreadCut;
        return 1;
    }
    if (terms.chenille() || terms.other()) {
        callback->drawStitch(anchorStitch, current, kMovement);
        if (terms.chenille()) {
            callback->changeColor(current->getDisplayColor());
        }
        callback->drawMarker(current->getPoint(), current->getFlags());
        // This stitch is not counted as a jump, so a limit of 3 needs three more jumps from here.
        jumpCount = 0;
        state = Jumping;
        return 1;
    }
    // The sequin is reported before the thread leading to it, the reverse of sewThenDropSequin.
    // Outside a run a drop gives only the thread.
    if (inSequinRun != 0) {
        dropSequin(current);
    }
    callback->drawStitch(anchorStitch, current, kSewn);
    anchorStitch = current;
    state = Sewing;
    return 1;
}

int StitchDrawState::executeJumping(VStitch* current, const Terms& terms)
{
    callback->drawStitch(previousStitch, current, kMovement);
    if (terms.normal || terms.stop) {
        // Only the thread depends on the setting; the needle always comes down checked.
        if (drawUntrimmedJumps != 0) {
            callback->drawStitch(anchorStitch, current, kSewn);
        }
        // The length is taken from the anchor straight across all the jumps, not from the last
        // jump.
        checkLength(current, terms);
        jumpCount = 0;
        state = NeedleDown;
        return 0;
    }
    if (terms.travel) {
        jumpCount += 1;
        // The test is >= because the limit can be lowered while jumps are being counted: with 3
        // counted and a new limit of 2, the next jump makes 4 and still trims.
        if (jumpCount >= numJumpsPerTrim && numJumpsPerTrim > 0) {
            jumpCount = 0;
            callback->drawMarker(anchorStitch->getPoint(), kTrimMarker);
            state = CutJumping;
        }
        callback->drawNeedlePoint(current->getPoint());
        return 1;
    }
    if (terms.trim) {
        callback->drawNeedlePoint(current->getPoint());
        callback->drawMarker(anchorStitch->getPoint(), kTrimMarker);
        jumpCount = 0;
        state = ThreadCut;
        return 1;
    }
    if (terms.colorChange) {
        jumpCount = 0;
        state = ColorChange;
        return 0;
    }
    if (terms.end) {
        callback->drawMarker(current->getPoint(), kEndMarker);
        jumpCount = 0;
        state = ThreadCut;
        return 1;
    }
    if (terms.chenille() || terms.other()) {
        if (terms.chenille()) {
            callback->changeColor(current->getDisplayColor());
        }
        callback->drawMarker(current->getPoint(), current->getFlags());
        jumpCount = 0;
        return 1;
    }
    return sewThenDropSequin(current);
}

// Draws no line, because the state that passed the stitch on has already drawn the one leading to
// it; Start has none to draw.
int StitchDrawState::executeColorChange(VStitch* current)
{
    callback->drawMarker(current->getPoint(), kColorChangeMarker);
    callback->changeColor(current->getDisplayColor());
    state = ThreadCut;
    return 1;
}

// ThreadCut and CutJumping behave alike; they differ only in where a
// trim, an end or a chenille stitch leaves the machine.
int StitchDrawState::executeCut(VStitch* current, const Terms& terms)
{
    callback->drawStitch(previousStitch, current, kMovement);
    if (terms.normal) {
        // The length is not checked here, since no sewn segment leads to this stitch.
        callback->drawNeedlePoint(current->getPoint());
        state = NeedleDown;
        return 0;
    }
    if (terms.travel) {
        callback->drawNeedlePoint(current->getPoint());
        // Jumps after a cut are not counted, so they bring no second trim marker.
        state = CutJumping;
        return 1;
    }
    if (terms.trim) {
        callback->drawNeedlePoint(current->getPoint());
        return 1;
    }
    if (terms.colorChange) {
        state = ColorChange;
        return 0;
    }
    if (terms.end) {
        callback->drawMarker(current->getPoint(), kEndMarker);
        return 1;
    }
    if (terms.chenille()) {
        callback->changeColor(current->getDisplayColor());
        callback->drawMarker(current->getPoint(), current->getFlags());
        return 1;
    }
    if (terms.other()) {
        callback->drawMarker(current->getPoint(), current->getFlags());
        state = CutJumping;
        return 1;
    }
    return sewThenDropSequin(current);
}

// The sequin-drop row of Jumping and of the cut states: the thread first, then the sequin.
int StitchDrawState::sewThenDropSequin(VStitch* current)
{
    // A design that begins with a colour change has no anchor yet.
    if (anchorStitch != nullptr) {
        callback->drawStitch(anchorStitch, current, kSewn);
    }
    if (inSequinRun != 0) {
        dropSequin(current);
    }
    // The thread is held here now, so the next segment starts from this stitch.
    anchorStitch = current;
    state = Sewing;
    return 1;
}

// Only segments sewn from the Sewing state to a normal or stop stitch come through here. Thread
// left by jumps and thread to sequins goes to drawStitch whatever the mode.
void StitchDrawState::drawSewnSegment(VStitch* current)
{
    if (chenilleMode == kChainThread) {
        callback->drawChain(anchorStitch, current, chenilleData);
    } else if (chenilleMode == kMossThread) {
        callback->drawMoss(anchorStitch, current, chenilleData);
    } else {
        callback->drawStitch(anchorStitch, current, kSewn);
    }
}

void StitchDrawState::checkLength(VStitch* current, const Terms& terms)
{
    // 64 bits: two points of 16-bit coordinates can be up to 2 * 65535^2 apart, squared.
    const auto squared = static_cast<std::int64_t>(anchorStitch->getPoint().squaredDistance(current->getPoint()));
    // Both limits are themselves good lengths. With a least length of 10, kept as 100, a stitch of
    // (6, 8) gives 100 and passes, while (7, 7) gives 98 and is bad.
    if (squared > maxStitchLengthSquared || squared < minStitchLengthSquared) {
        callback->drawBadLengthPoint(current->getPoint());
        if (terms.stop) {
            callback->drawMarker(current->getPoint(), kStopMarker);
        }
    } else if (terms.stop) {
        // For a stop the marker takes the place of the needle point; a stop of bad length gets
        // both the bad-length point and the marker.
        callback->drawMarker(current->getPoint(), kStopMarker);
    } else {
        callback->drawNeedlePoint(current->getPoint());
    }
}

// Values a stitch gives replace those of the run and stay for later drops. Needs previousStitch,
// which is set once the first stitch has been consumed.
void StitchDrawState::dropSequin(VStitch* current)
{
    // Until a stitch gives a radius, the spacing from the stitch before stands in for it.
    const double spacing = previousStitch->getPoint().distance(current->getPoint());
    // The fraction is cut off, so a spacing of 12.7 gives a radius of 12.
    const auto fallbackRadius = static_cast<unsigned short>(static_cast<int>(spacing));

    // A drop with radius 8 followed by one with 0 draws both at 8. The fallback serves only while
    // the run has no radius.
    if (current->getSequinXRadius() != 0) {
        sequinXRadius = current->getSequinXRadius();
    } else if (sequinXRadius == 0) {
        sequinXRadius = fallbackRadius;
    }
    if (sequinXRadius > maxSequinXRadius) {
        maxSequinXRadius = sequinXRadius;
    }
    if (current->getSequinYRadius() != 0) {
        sequinYRadius = current->getSequinYRadius();
    } else if (sequinYRadius == 0) {
        sequinYRadius = fallbackRadius;
    }
    if (sequinYRadius > maxSequinYRadius) {
        maxSequinYRadius = sequinYRadius;
    }
    if (current->getSequinIsProportionalResize() != VStitch::NoProportional) {
        sequinProportionalResize = current->getSequinIsProportionalResize();
    }
    if (current->getSequinHoleRadius() != 0) {
        sequinHoleRadius = current->getSequinHoleRadius();
    }
    // Stored counted from 1 so that 0 can mean "no needle yet".
    if (current->getSequinNeedle() != 0) {
        sequinNeedle = static_cast<unsigned char>(current->getSequinNeedle());
    } else if (sequinNeedle == 0) {
        // The colour of the first drop without a needle fixes the needle for the run: colour 2 is
        // stored as 3 and reported as 2. Later drops of another colour do not change it.
        sequinNeedle = static_cast<unsigned char>(current->getColor() + 1);
    }
    const VGUIDWrapper shape = current->getSequinShape();
    if (shape.isValid()) {
        sequinShape = shape;
    }
    // 0 is a real angle, so it cannot mark a missing value as it does for the radii.
    if (current->getSequinAngle() <= kLargestAngle) {
        sequinAngle = current->getSequinAngle();
    }
    if (current->getSequinBorderRadius() != 0) {
        sequinBorderRadius = current->getSequinBorderRadius();
    }
    callback->drawSequin(current->getPoint(), sequinXRadius, sequinYRadius, sequinProportionalResize,
                         sequinHoleRadius, static_cast<char>(sequinNeedle - 1), &sequinShape, sequinAngle,
                         sequinBorderRadius);
}

/*
 * Checks how a thread's lightness is varied from stitch to stitch, working up from plain
 * arithmetic to segment set-up. The first two tests give the free functions a lightness, a pattern
 * number and a value r. The next two cover the source of r: the stitch coordinates in the
 * renderer's state, or std::rand. The remaining tests fix r through that state and check which
 * pattern and variant variedColor picks, first directly and then through setUpSegment, so the
 * state must be filled in before either call.
 */
#include "support/ShadingTestRenderer.h"
#include "shading/LightnessVariation.h"

#include <climits>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

struct VaryCase {
    // Narrowed to unsigned char at the call, so a case must stay within 0 to 255.
    int l;
    int pattern;
    int r;
    int expected;
};

}  // namespace

TEST(LightnessVariation, VaryLightness)
{
    // The step is a whole-number division that drops the fraction, so 450 / 20 adds 22, not 22.5.
    // Pattern 1 can go either way because its multiplier is 5 - |r| mod 10. INT_MIN is included
    // because its magnitude does not fit in an int, so plain negation would overflow.
    const std::vector<VaryCase> cases = {
        {20, 0, 7, 54},       // raised to 40 first: 40 + 7 x 40 / 20
        {50, 0, 9, 72},       // 50 + 450 / 20
        {50, 0, -7, 67},      // |r|
        {50, 0, 17, 67},      // |r| mod 10
        {100, 0, INT_MIN, 140},  // |r| mod 10 = 8 for the most negative r
        {200, 0, 9, 240},     // held at 240
        {100, 1, 9, 90},      // 100 + (-4 x 100 / 40)
        {100, 1, 2, 107},     // 100 + 300 / 40
        {50, 1, 8, 47},       // -150 / 40 rounds toward zero to -3
        {150, 2, 7, 140},     // |r| mod 5 = 2: -(300 / 30)
        {200, 3, 4, 160},     // -(800 / 20)
        {240, 4, 3, 216},     // -(720 / 30)
        {100, 5, 7, 100},     // no such pattern: no step
        {100, -1, 7, 100},
        {20, 7, 3, 40},       // still raised
    };
    for (const VaryCase& c : cases) {
        EXPECT_EQ(varyLightness(static_cast<unsigned char>(c.l), c.pattern, c.r), c.expected)
            << c.l << " " << c.pattern << " " << c.r;
    }
}

TEST(LightnessVariation, VaryLightnessStrong)
{
    struct StrongCase {
        VaryCase vary;
        bool flatSegment;
    };
    // Divisors here are half those of the ordinary variation for patterns 0 to 2, which doubles
    // the step before truncation. Pattern 3 differs in kind: its multiplier is 2 - |r| mod 5, so
    // it can lighten as well as darken.
    const std::vector<StrongCase> cases = {
        {{20, 0, 7, 68}, false},     // 40 + 7 x 40 / 10
        {{50, 0, 9, 95}, false},
        {{100, 1, 9, 80}, false},    // (5 - 9) x 100 / 20
        {{100, 1, 0, 125}, false},
        {{150, 2, 4, 110}, false},   // -(600 / 15)
        {{239, 3, 0, 240}, false},   // 239 + 2 x 239 / 15, held at 240
        {{200, 3, 1, 213}, false},   // 200 / 15 = 13
        {{200, 3, 4, 174}, false},   // -400 / 15 rounds toward zero to -26
        {{240, 4, 9, 132}, true},    // flat: |r| mod 10, -(9 x 240 / 20)
        {{240, 4, 9, 176}, false},   // as pattern 2: -(4 x 240 / 15)
        {{100, 2, 9, 74}, true},     // flatness matters for pattern 4 only
        {{100, 5, 9, 100}, true},
    };
    for (const StrongCase& c : cases) {
        const VaryCase& v = c.vary;
        EXPECT_EQ(varyLightnessStrong(static_cast<unsigned char>(v.l), v.pattern, v.r, c.flatSegment), v.expected)
            << v.l << " " << v.pattern << " " << v.r << " " << c.flatSegment;
    }
}

namespace {

struct ValueCase {
    std::string name;
    double fromX, fromY, toX, toY;
    int expected;
};

}  // namespace

TEST(LightnessVariation, RepeatableValueComesFromTheStitchCoordinates)
{
    // NaN fails every ordered comparison, and converting it to int is undefined in C++, so it
    // needs a defined result of its own.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The value is the magnitude of fromX + fromY + fromX x fromY + toX + toY + toX x toY. For 2,
    // 3, 4, 5 that is 5 + 6 + 9 + 20 = 40. Magnitudes from 1e-6 up to and including 10 are
    // multiplied by ten until they exceed 10, then truncated: -3 + 2 - 6 gives 7, then 70.
    const std::vector<ValueCase> cases = {
        {"all zero", 0, 0, 0, 0, 0},
        {"one half: multiplied twice", 0, 0, 0.5, 0, 50},
        {"ten is multiplied once more", 0, 0, 10, 0, 100},
        {"above ten: truncated", 0, 0, 10.5, 0, 10},
        {"below 1e-6: left as it is", 0, 0, 1e-7, 0, 0},
        {"1e-6 is scaled up", 0, 0, 1e-6, 0, 100},
        {"products of each point's coordinates", 2, 3, 4, 5, 40},
        {"magnitude of a negative sum", -3, 2, 0, 0, 70},
        {"beyond 32 bits: the largest int", 40000, 40000, 40000, 40000, INT_MAX},
        {"not a number: the largest int", nan, 0, 0, 0, INT_MAX},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        ShadingTestRenderer renderer;
        renderer->state.fromX = c.fromX;
        renderer->state.fromY = c.fromY;
        renderer->state.toX = c.toX;
        renderer->state.toY = c.toY;
        EXPECT_EQ(renderer->variationValue(), c.expected);
    }
}

TEST(LightnessVariation, EachSetUpTakesOneRandomValueWhenNotRepeatable)
{
    RendererSetup setup;
    setup.repeatableVariation = false;
    ShadingTestRenderer renderer(setup);
    // Records the sequence for this seed. The renderer already exists, so nothing its construction
    // might draw can shift the count.
    std::srand(1234);
    const int first = std::rand();
    std::rand();
    std::rand();
    const int fourth = std::rand();

    std::srand(1234);
    EXPECT_EQ(renderer->variationValue(), first);
    renderer->setUpSegment(0, 0, 10, 0);
    renderer->setUpSegment(0, 0, 10, 10);
    // One direct call and two set-ups must have used exactly three values. An extra or missing
    // draw in setUpSegment would leave another number next in line.
    EXPECT_EQ(std::rand(), fourth);
}

namespace {

struct PatternCase {
    std::string name;
    unsigned long colorRef;  // red in the low byte
    // Passed to variedColor apart from the colour, so it need not be the colour's own lightness.
    int lightness;
    int expected;
};

}  // namespace

// With toY = 13 and the other coordinates 0 the variation value is 13:
// k = 3 for both |r| mod 10 and |r| mod 5.
TEST(LightnessVariation, VariedColourChoosesThePattern)
{
    // With k = 3 the steps are 3 x 59 / 20 = 8 up for pattern 0, 2 x 60 / 40 = 3 up for pattern 1,
    // 3 x 120 / 30 = 12 down for pattern 2 and 3 x 180 / 20 = 27 down for pattern 3.
    const std::vector<PatternCase> cases = {
        {"below 60: pattern 0", 0x646464, 59, 67},
        {"60: pattern 1", 0x646464, 60, 63},
        {"119: pattern 1", 0x646464, 119, 124},
        {"120: pattern 2", 0x646464, 120, 108},
        {"179: pattern 2", 0x646464, 179, 162},
        {"180: pattern 3", 0x646464, 180, 153},
        {"239: pattern 3", 0x646464, 239, 204},
        {"240: pattern 4", 0x646464, 240, 216},
        {"near white: pattern 4 whatever the lightness", 0xFAFAFA, 100, 90},
        {"light yellow: pattern 3", 0x0AFAFA, 100, 85},
        {"red and blue bright: by lightness", 0xFA0AFA, 100, 105},
        {"blue not above 192: light yellow", 0xC0FAFA, 100, 85},
        {"red not above 192: by lightness", 0xFAFAC0, 100, 105},
    };
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(c.name);
        ShadingTestRenderer renderer;
        renderer->setColor(c.colorRef);
        renderer->state.toY = 13.0;
        // Hue and saturation get distinct values so that a change to either, or a swap, would
        // show.
        const _DRAWHLSAQUAD hls{17, static_cast<unsigned char>(c.lightness), 201, 255};
        const _DRAWHLSAQUAD varied = renderer->variedColor(hls);
        EXPECT_EQ(varied.lightness, c.expected);
        EXPECT_EQ(varied.hue, 17);
        EXPECT_EQ(varied.saturation, 201);
        EXPECT_EQ(varied.alpha, 255);
    }
}

namespace {

struct StrongUseCase {
    std::string name;
    bool flatWhenThin;
    double threadWidth;  // pixels; flat up to 9 when flatWhenThin is set
    bool joined;
    int expected;
};

}  // namespace

// A near-white thread of lightness 240 with variation value 13.
TEST(LightnessVariation, StrongVariantForFlatWhenThin)
{
    // The setting alone selects the strong variant, even for a thread too wide to be flat. From
    // 240 the steps are 3 x 240 / 30 = 24 for ordinary, 3 x 240 / 20 = 36 for strong and flat, and
    // 3 x 240 / 15 = 48 for strong and not flat.
    const std::vector<StrongUseCase> cases = {
        {"ordinary variation", false, 8.0, false, 216},
        {"strong, flat segment", true, 8.0, false, 204},
        {"strong, thread too wide to be flat", true, 10.0, false, 192},
        {"strong, flat but its end joined", true, 8.0, true, 192},
    };
    for (const StrongUseCase& c : cases) {
        SCOPED_TRACE(c.name);
        RendererSetup setup;
        setup.threadWidth = c.threadWidth;
        setup.flatWhenThin = c.flatWhenThin;
        ShadingTestRenderer renderer(setup);
        renderer->setColor(0xFFFFFF);
        ASSERT_EQ(renderer->state.shading.colorHLS.lightness, 240);
        renderer->state.toY = 13.0;
        // Set by hand because no segment is set up here to run the joint test.
        renderer->state.shading.endJoined = c.joined;
        EXPECT_EQ(renderer->variedColor(renderer->state.shading.colorHLS).lightness, c.expected);
    }
}

// setUpSegment finds the joint before it varies the lightness, so a joined
// flat segment takes the non-flat step.
TEST(LightnessVariation, SetUpVariesAfterTheJointTest)
{
    RendererSetup setup;
    setup.threadWidth = 8.0;
    setup.flatWhenThin = true;
    for (const bool alongside : {false, true}) {
        ShadingTestRenderer renderer(setup);
        renderer->setColor(0xFFFFFF);
        // A stitch one pixel off the line, parallel to it or steeply crossing it.
        renderer->rememberPoint(2.0, 12.0);
        // The steep pair rises 8 over 18 pixels, a slope of about 0.44, well past the 0.08 the
        // joint test allows.
        renderer->rememberPoint(20.0, alongside ? 12.0 : 20.0);
        // E = (10, 13), so the variation value is 13 + 10 + 130 = 153: k = 3.
        renderer->state.toX = 10.0;
        renderer->state.toY = 13.0;
        // The joint test and the variation value read the stitch end from the state, not from
        // these arguments, so both must name the same point.
        renderer->setUpSegment(0, 13, 10, 13);
        EXPECT_EQ(renderer->state.shading.endJoined, alongside);
        // Varying before the joint test would give both cases the same lightness.
        EXPECT_EQ(renderer->state.shading.segmentHLS.lightness, alongside ? 192 : 204);
    }
}

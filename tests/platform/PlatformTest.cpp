/*
 * Checks the colour conversions, thread palettes, shape identifiers, stitch records and pixel
 * surfaces that drawing rests on. The tests share no state: each builds its own objects, and those
 * that need a pixel from plain numbers use rgb. The surface tests go from the simple to the
 * composed: a DrawBuffer holds pixels, a CDC adds an origin and a scale, and a CDCBuffer takes a
 * copy of one logical rectangle of a CDC. Changes to that copy reach the CDC only through blit,
 * whose result is 0 on success and -1 on refusal.
 */
#include "platform/DrawBuffer.h"
#include "platform/GColor.h"
#include "platform/PixelFormat.h"
#include "platform/ThreadPalette.h"
#include "platform/VGUIDWrapper.h"
#include "platform/VStitch.h"

#include <gtest/gtest.h>

#include <limits>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// Takes red first, while the pixel's own fields start with blue; a bare initializer in the usual
// order would swap the two.
_DRAWRGBAQUAD rgb(unsigned char r, unsigned char g, unsigned char b, unsigned char a = 255)
{
    return _DRAWRGBAQUAD{b, g, r, a};
}

}  // namespace

// A colour and the values expected for it, where 240 is full lightness, full saturation and the
// whole hue circle.
struct HlsCase {
    _DRAWRGBAQUAD in;
    int hue, lightness, saturation;
};

TEST(PixelFormat, RgbToHlsOnTheScaleOf240)
{
    // The brown (20, 10, 5) has highest + lowest = 25 and a spread of 15: lightness 25 * 240 / 510
    // = 12, saturation 15 * 240 / 25 = 144. The cream is above the middle lightness of 120, so its
    // spread of 20 is divided by 510 - 480 = 30 instead: 20 * 240 / 30 = 160. Blue has hue 160 as
    // well, so it is the saturation of 0 that marks a grey.
    const std::vector<HlsCase> cases = {
        {rgb(0, 0, 0), 160, 0, 0},          // black: grey, hue parked at 160
        {rgb(255, 255, 255), 160, 240, 0},  // white
        {rgb(128, 128, 128), 160, 120, 0},  // medium grey
        {rgb(255, 0, 0), 0, 120, 240},      // red
        {rgb(0, 255, 0), 80, 120, 240},     // green
        {rgb(0, 0, 255), 160, 120, 240},    // blue
        {rgb(255, 255, 0), 40, 120, 240},   // yellow
        {rgb(20, 10, 5), 13, 12, 144},      // dark brown: the dark-side saturation
        {rgb(250, 240, 230), 20, 226, 160}, // cream: the light-side saturation
    };
    for (const HlsCase& c : cases) {
        const _DRAWHLSAQUAD hls = RGBtoHLS(c.in);
        EXPECT_EQ(hls.hue, c.hue) << int(c.in.red) << "," << int(c.in.green) << "," << int(c.in.blue);
        EXPECT_EQ(hls.lightness, c.lightness) << int(c.in.red) << "," << int(c.in.green) << "," << int(c.in.blue);
        EXPECT_EQ(hls.saturation, c.saturation) << int(c.in.red) << "," << int(c.in.green) << "," << int(c.in.blue);
    }
}

TEST(PixelFormat, AlphaIsCarriedThroughBothWays)
{
    // The alpha values 77 and 13 differ from the other channels of their inputs, so a mixed-up
    // channel would show.
    EXPECT_EQ(RGBtoHLS(rgb(10, 200, 30, 77)).alpha, 77);
    EXPECT_EQ(HLStoRGB(_DRAWHLSAQUAD{40, 100, 200, 13}).alpha, 13);
}

TEST(PixelFormat, GreyRoundTripsExactly)
{
    for (int v = 0; v <= 255; ++v) {
        const unsigned char c = static_cast<unsigned char>(v);
        const _DRAWRGBAQUAD back = HLStoRGB(RGBtoHLS(rgb(c, c, c)));
        // 240 steps cannot name 256 greys; each comes back within one step.
        EXPECT_NEAR(back.red, v, 1) << v;
        // The value may be one step off, but the three channels have to agree, or a grey would
        // come back tinted.
        EXPECT_EQ(back.red, back.green);
        EXPECT_EQ(back.green, back.blue);
    }
}

TEST(PixelFormat, ColoursRoundTripWithinTheScaleStep)
{
    // The largest error of one channel over 18 * 16 * 20 = 5760 colours; a single bound then
    // covers them all.
    int worst = 0;
    for (int r = 0; r <= 255; r += 15) {
        for (int g = 0; g <= 255; g += 17) {
            for (int b = 0; b <= 255; b += 13) {
                const _DRAWRGBAQUAD in = rgb(static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                                             static_cast<unsigned char>(b));
                const _DRAWRGBAQUAD out = HLStoRGB(RGBtoHLS(in));
                worst = std::max({worst, std::abs(out.red - r), std::abs(out.green - g), std::abs(out.blue - b)});
            }
        }
    }
    EXPECT_LE(worst, 8);
}

TEST(PixelFormat, HlsToRgbOfPureHues)
{
    const _DRAWRGBAQUAD red = HLStoRGB(_DRAWHLSAQUAD{0, 120, 240, 255});
    EXPECT_EQ(red.red, 255);
    EXPECT_EQ(red.green, 0);
    EXPECT_EQ(red.blue, 0);
    // Hue 120 is half way round the circle of 240, opposite red, so red is the one channel that is
    // empty.
    const _DRAWRGBAQUAD cyan = HLStoRGB(_DRAWHLSAQUAD{120, 120, 240, 255});
    EXPECT_EQ(cyan.red, 0);
    EXPECT_EQ(cyan.green, 255);
    EXPECT_EQ(cyan.blue, 255);
    // At full lightness the result is white, although hue 0 and saturation 240 ask for pure red.
    const _DRAWRGBAQUAD lightest = HLStoRGB(_DRAWHLSAQUAD{0, 240, 240, 255});
    EXPECT_EQ(lightest.red, 255);
    EXPECT_EQ(lightest.green, 255);
    EXPECT_EQ(lightest.blue, 255);
}

TEST(GColor, ColourReferenceOrder)
{
    const GColor c(0x12, 0x34, 0x56);
    // Red is in the lowest byte and blue in the third, so 0x12, 0x34, 0x56 reads backwards as
    // 0x563412.
    EXPECT_EQ(static_cast<unsigned long>(c), 0x563412UL);
    EXPECT_EQ(GColor(0xFF563412UL), c);  // the high byte is ignored
    EXPECT_EQ(static_cast<unsigned long>(GColor::White), 0xFFFFFFUL);
    EXPECT_EQ(static_cast<unsigned long>(GColor::MediumGrey), 0x808080UL);
}

TEST(ThreadPalette, BuiltFromThreadsOrColours)
{
    const ThreadPalette colours{GColor(1, 2, 3), GColor(4, 5, 6)};
    EXPECT_EQ(colours.length(), 2);
    EXPECT_EQ(colours[1].getColour(), GColor(4, 5, 6));

    // A palette made from threads keeps their names and codes, not just the colours.
    const ThreadPalette threads(std::vector<ThreadProperty>{ThreadProperty(GColor(9, 9, 9), "Slate", "1234")});
    EXPECT_EQ(threads.length(), 1);
    EXPECT_EQ(threads[0].getName(), "Slate");
    EXPECT_EQ(threads[0].getCode(), "1234");
    EXPECT_EQ(ThreadPalette().length(), 0);
}

TEST(VGUIDWrapper, TextFormAndValidity)
{
    // Zero gives an identifier that is not valid, whereas 1 is refused with an exception.
    EXPECT_FALSE(VGUIDWrapper(0).isValid());
    EXPECT_FALSE(VGUIDWrapper().isCircle());
    EXPECT_THROW(VGUIDWrapper(1), std::invalid_argument);

    const VGUIDWrapper id("0123ABCD-4567-89ab-cdef-0011223344FF");
    EXPECT_TRUE(id.isValid());
    EXPECT_FALSE(id.isCircle());
    // Capital hex digits are accepted but printed small, so the text can differ from the input
    // while reading it back still gives an equal identifier.
    EXPECT_EQ(id.toString(), "0123abcd-4567-89ab-cdef-0011223344ff");
    EXPECT_EQ(VGUIDWrapper(id.toString()), id);

    const VGUIDWrapper round = VGUIDWrapper::roundShape();
    EXPECT_TRUE(round.isValid());
    EXPECT_TRUE(round.isCircle());
    VGUIDWrapper copy(0);
    copy = round;
    EXPECT_TRUE(copy.isCircle());

    // In turn: empty, one digit short, one digit too many, a plus in place of the first hyphen,
    // and a g among the hex digits. fromString answers these with an empty optional instead of
    // throwing.
    for (const char* bad : {"", "0123abcd-4567-89ab-cdef-0011223344f", "0123abcd-4567-89ab-cdef-0011223344fff",
                            "0123abcd+4567-89ab-cdef-0011223344ff", "0123abcg-4567-89ab-cdef-0011223344ff"}) {
        EXPECT_FALSE(VGUIDWrapper::fromString(bad).has_value()) << bad;
    }
}

TEST(VStitch, DefaultsAndKinds)
{
    const VStitch plain(3, -4);
    EXPECT_EQ(plain.xval(), 3);
    EXPECT_EQ(plain.yval(), -4);
    EXPECT_TRUE(plain.isNormal());
    EXPECT_FALSE(plain.isJump());
    EXPECT_EQ(plain.getColor(), 0);
    EXPECT_EQ(plain.getFlags(), 0);
    EXPECT_EQ(plain.getData(), 0);
    EXPECT_EQ(plain.getSequinXRadius(), 0);
    EXPECT_EQ(plain.getSequinYRadius(), 0);
    EXPECT_EQ(plain.getSequinHoleRadius(), 0);
    EXPECT_EQ(plain.getSequinBorderRadius(), 0);
    EXPECT_EQ(plain.getSequinNeedle(), 0);
    // These two start at 0xFFFF, unlike the radii and the needle, which start at 0.
    EXPECT_EQ(plain.getSequinIsProportionalResize(), 0xFFFF);
    EXPECT_EQ(plain.getSequinAngle(), 0xFFFF);
    EXPECT_FALSE(plain.getSequinShape().isValid());

    // Kinds are bits that can be combined: the stitch answers to each of the three given, and it
    // is no longer normal.
    const VStitch coloured(0, 0, VStitch::Jump | VStitch::SequinStart | VStitch::Stop, 7);
    EXPECT_EQ(coloured.getColor(), 7);
    EXPECT_EQ(coloured.getDisplayColor(), 7);
    EXPECT_FALSE(coloured.isNormal());
    EXPECT_TRUE(coloured.isJump());
    EXPECT_TRUE(coloured.isSequinStart());
    EXPECT_TRUE(coloured.isStop());
    EXPECT_FALSE(coloured.isSequinEnd());
}

TEST(VStitch, EveryKindAnswersItsOwnPredicateOnly)
{
    using Predicate = int (VStitch::*)() const;
    // All 16 kinds are asked all 16 questions. JumpTrim has to be a kind of its own: built from
    // Jump and Trim together, it would answer isJump and isTrim as well.
    const std::vector<std::pair<unsigned, Predicate>> kinds = {
        {VStitch::Normal, &VStitch::isNormal},       {VStitch::Jump, &VStitch::isJump},
        {VStitch::NeedleUp, &VStitch::isNeedleUp},   {VStitch::Trim, &VStitch::isTrim},
        {VStitch::JumpTrim, &VStitch::isJumpTrim},   {VStitch::UpperTrim, &VStitch::isUpperTrim},
        {VStitch::ColorChange, &VStitch::isColorChange}, {VStitch::EndRewind, &VStitch::isEndRewind},
        {VStitch::AutoCleaned, &VStitch::isAutoCleaned}, {VStitch::Chain, &VStitch::isChain},
        {VStitch::Moss, &VStitch::isMoss},           {VStitch::Stop, &VStitch::isStop},
        {VStitch::DropSequin, &VStitch::isDropSequin}, {VStitch::SequinStart, &VStitch::isSequinStart},
        {VStitch::SequinEnd, &VStitch::isSequinEnd}, {VStitch::ChangeOver, &VStitch::isChangeOver},
    };
    for (const auto& [kind, predicate] : kinds) {
        const VStitch stitch(0, 0, kind);
        for (const auto& [other, otherPredicate] : kinds) {
            EXPECT_EQ((stitch.*otherPredicate)() != 0, other == kind) << kind << " asked " << other;
        }
    }
}

TEST(DrawBuffer, SizesAndStartingPixels)
{
    DrawBuffer buffer(3, 2);
    EXPECT_EQ(buffer.getWidth(), 3);
    EXPECT_EQ(buffer.getHeight(), 2);
    for (std::size_t i = 0; i < buffer.pixelCount(); ++i) {
        const _DRAWRGBAQUAD p = buffer.getPixels()[i];
        // The channels are joined with OR, so the result is 0 only if all four are: a new buffer
        // is transparent black.
        EXPECT_EQ(p.blue | p.green | p.red | p.alpha, 0);
    }
    // One side of zero or less empties the whole buffer: even (0, 5) reports a height of 0, so the
    // sizes never promise rows that have no pixels.
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{0, 5}, {5, 0}, {-1, 5}, {5, -3}}) {
        const DrawBuffer empty(w, h);
        EXPECT_EQ(empty.getWidth(), 0);
        EXPECT_EQ(empty.getHeight(), 0);
        EXPECT_EQ(empty.getPixels(), nullptr);
    }
}

TEST(DrawBuffer, AMovedFromBufferIsEmpty)
{
    DrawBuffer source(3, 2);
    DrawBuffer moved(std::move(source));
    DrawBuffer assigned(1, 1);
    assigned = std::move(moved);
    EXPECT_EQ(assigned.getWidth(), 3);
    EXPECT_EQ(assigned.pixelCount(), 6u);
    // Reading the moved-from buffers is intended: a move has to reset their sizes along with the
    // pixels, or loops over the old sizes would run through a null pointer.
    for (DrawBuffer* empty : {&source, &moved}) {
        EXPECT_EQ(empty->getWidth(), 0);
        EXPECT_EQ(empty->getHeight(), 0);
        EXPECT_EQ(empty->pixelCount(), 0u);
        EXPECT_EQ(empty->getPixels(), nullptr);
        // Filling an empty buffer has to do nothing, not write through the null pointer.
        empty->fill(_DRAWRGBAQUAD{1, 2, 3, 4});
    }
}

TEST(DrawBuffer, UnholdableSizeFailsAsOutOfMemory)
{
    // With a 32-bit int this is about 4.6e18 pixels. The type of the exception matters: a
    // std::vector, for one, refuses such a length with std::length_error, which is not a
    // std::bad_alloc.
    const int most = std::numeric_limits<int>::max();
    EXPECT_THROW(DrawBuffer(most, most), std::bad_alloc);
}

TEST(CDC, OriginAndScaleAreChecked)
{
    CDC dc(4, 4);
    EXPECT_THROW(dc.setScale(0.0, 1.0), std::invalid_argument);
    EXPECT_THROW(dc.setScale(1.0, -2.0), std::invalid_argument);
    // NaN needs a case of its own, as it compares false with everything and would slip past a test
    // such as scale <= 0.
    EXPECT_THROW(dc.setScale(std::numeric_limits<double>::quiet_NaN(), 1.0), std::invalid_argument);
    EXPECT_THROW(dc.setOrigin(std::numeric_limits<double>::infinity(), 0.0), std::invalid_argument);
    // Reading outside the surface gives a transparent pixel; on a width of 4, x = 4 is the first
    // column past the edge.
    EXPECT_EQ(dc.getPixel(-1, 0).alpha, 0);
    EXPECT_EQ(dc.getPixel(4, 0).alpha, 0);
}

TEST(CDCBuffer, CoversTheLogicalRectangleAndBlitsBack)
{
    CDC dc(10, 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 10; ++x) {
            // Each pixel stores its own x in red and y in green, so a copied pixel tells where it
            // came from.
            dc.getPixels()[y * 10 + x] = rgb(static_cast<unsigned char>(x), static_cast<unsigned char>(y), 0);
        }
    }
    dc.setOrigin(1.0, 2.0);
    dc.setScale(2.0, 1.0);

    // Logical (2, 3) is device ((2 - 1) * 2, (3 - 2) * 1) = (2, 1); 3 x 4 logical units are 6 x 4 pixels.
    CDCBuffer buffer(&dc, 2, 3, 3, 4);
    DrawBuffer* pixels = buffer.getBuffer();
    ASSERT_EQ(pixels->getWidth(), 6);
    ASSERT_EQ(pixels->getHeight(), 4);
    EXPECT_EQ(pixels->getPixels()[0].red, 2);
    EXPECT_EQ(pixels->getPixels()[0].green, 1);
    // The last pixel of the copy, (5, 3), comes from device (2 + 5, 1 + 3) = (7, 4).
    EXPECT_EQ(pixels->getPixels()[3 * 6 + 5].red, 7);
    EXPECT_EQ(pixels->getPixels()[3 * 6 + 5].green, 4);

    pixels->fill(rgb(200, 201, 202));
    EXPECT_EQ(buffer.blit(0), 0);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 10; ++x) {
            // The 6 x 4 pixels from (2, 1) cover x from 2 to 7 and y from 1 to 4; outside them red
            // must still be the x stored above.
            const bool inside = x >= 2 && x < 8 && y >= 1 && y < 5;
            EXPECT_EQ(dc.getPixel(x, y).red, inside ? 200 : x) << x << "," << y;
        }
    }
}

TEST(CDCBuffer, RectangleOffTheSurfaceStartsAtZeroAndIsClipped)
{
    CDC dc(4, 4);
    dc.fill(rgb(9, 9, 9));
    // Origin and scale are left alone, so logical and device units agree: the rectangle runs from
    // (-2, -2) to (1, 1), and just its lower right quarter lies on the surface.
    CDCBuffer buffer(&dc, -2, -2, 4, 4);
    DrawBuffer* pixels = buffer.getBuffer();
    ASSERT_EQ(pixels->getWidth(), 4);
    EXPECT_EQ(pixels->getPixels()[0].alpha, 0);          // off the surface
    EXPECT_EQ(pixels->getPixels()[2 * 4 + 2].red, 9);    // device (0, 0)
    pixels->fill(rgb(1, 1, 1));
    EXPECT_EQ(buffer.blit(0), 0);
    // (1, 1) is the last pixel the rectangle covers; (2, 2) is just outside it and keeps its 9.
    EXPECT_EQ(dc.getPixel(1, 1).red, 1);
    EXPECT_EQ(dc.getPixel(2, 2).red, 9);
}

TEST(CDCBuffer, BlitCombinesWithTheSurfaceByTheRasterOperation)
{
    struct Case {
        const char* name;
        int mode;
        // Works out one channel of the result; a plain function pointer is enough because the
        // lambdas capture nothing.
        unsigned char (*expected)(unsigned char source, unsigned char destination);
    };
    const Case cases[] = {
        {"0", 0, [](unsigned char s, unsigned char) { return s; }},
        {"SRCCOPY", 0x00CC0020, [](unsigned char s, unsigned char) { return s; }},
        {"SRCINVERT", 0x00660046, [](unsigned char s, unsigned char d) { return static_cast<unsigned char>(s ^ d); }},
        {"SRCAND", 0x008800C6, [](unsigned char s, unsigned char d) { return static_cast<unsigned char>(s & d); }},
        {"SRCPAINT", 0x00EE0086, [](unsigned char s, unsigned char d) { return static_cast<unsigned char>(s | d); }},
        {"SRCERASE", 0x00440328, [](unsigned char s, unsigned char d) { return static_cast<unsigned char>(s & ~d); }},
        {"NOTSRCCOPY", 0x00330008, [](unsigned char s, unsigned char) { return static_cast<unsigned char>(~s); }},
        {"DSTINVERT", 0x00550009, [](unsigned char, unsigned char d) { return static_cast<unsigned char>(~d); }},
        {"BLACKNESS", 0x00000042, [](unsigned char, unsigned char) { return static_cast<unsigned char>(0); }},
    };
    // Green alone tells the operations apart: 0x3C and 0x66 give 0x24 for SRCAND, 0x7E for
    // SRCPAINT, 0x5A for SRCINVERT and 0x18 for SRCERASE. Only mode 0 and SRCCOPY agree, both
    // being plain copies.
    const _DRAWRGBAQUAD source = rgb(0xF0, 0x3C, 0x55, 0xA5);
    const _DRAWRGBAQUAD destination = rgb(0x0F, 0x66, 0xFF, 0x81);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDC dc(3, 2);
        dc.fill(destination);
        // Covers columns 1 and 2 of the three, so (2, 1) shows the combined pixel and column 0
        // must keep the destination.
        CDCBuffer buffer(&dc, 1, 0, 2, 2);
        buffer.getBuffer()->fill(source);
        EXPECT_EQ(buffer.blit(c.mode), 0);
        const _DRAWRGBAQUAD inside = dc.getPixel(2, 1);
        EXPECT_EQ(inside.blue, c.expected(source.blue, destination.blue));
        EXPECT_EQ(inside.green, c.expected(source.green, destination.green));
        EXPECT_EQ(inside.red, c.expected(source.red, destination.red));
        // Alpha goes through the operation like a colour: SRCAND gives 0xA5 & 0x81 = 0x81.
        EXPECT_EQ(inside.alpha, c.expected(source.alpha, destination.alpha));
        EXPECT_EQ(dc.getPixel(0, 1).red, destination.red);
    }
}

TEST(CDCBuffer, RasterOperationsWithAPatternLeaveTheSurfaceInMemoryAlone)
{
    CDC dc(2, 2);
    dc.fill(rgb(5, 6, 7));
    CDCBuffer buffer(&dc, 0, 0, 2, 2);
    buffer.getBuffer()->fill(rgb(200, 200, 200));
    EXPECT_EQ(buffer.blit(0x00F00021), -1);  // PATCOPY
    EXPECT_EQ(buffer.blit(0x005A0049), -1);  // PATINVERT
    // A refused blit must not have written anything, so the 5 from the fill is still there and not
    // the 200 of the buffer.
    EXPECT_EQ(dc.getPixel(1, 1).red, 5);
}

TEST(CDCBuffer, NoDeviceContext)
{
    // Without a surface there is no scale, so a logical unit is one pixel; the buffer can be used,
    // but blit has no target and returns -1.
    CDCBuffer buffer(nullptr, 0, 0, 5, 3);
    EXPECT_EQ(buffer.getBuffer()->getWidth(), 5);
    EXPECT_EQ(buffer.getBuffer()->getHeight(), 3);
    EXPECT_EQ(buffer.blit(0), -1);
}

// The device context over a real GDI device: memory DCs with DIB sections,
// painted through draw3DOnCDC and read back with GetDIBits, against the
// in-memory device context given the same pixels and mapping.
#include "draw3d.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

// Width and height differ, so a mix-up of the two axes would show in the comparison.
constexpr int kWidth = 96;
constexpr int kHeight = 72;

// A running stitch, a satin zigzag in a second colour and a round sequin.
struct Design {
    // pointers holds addresses into stitches, so a copied Design would still point at the stitches
    // of the one it was copied from.
    std::vector<VStitch> stitches;
    std::vector<VStitch*> pointers;
    ThreadPalette palette{GColor(200, 40, 40), GColor(30, 90, 220)};

    Design(int dx, int dy)
    {
        // Shifts each point by the offset given to the constructor, so one design can be placed to
        // suit the mapping under test.
        const auto at = [&](int x, int y, unsigned kinds = VStitch::Normal, unsigned char colour = 0) {
            stitches.emplace_back(static_cast<short>(x + dx), static_cast<short>(y + dy), kinds, colour);
        };
        at(4, 6);
        at(30, 6);
        at(44, 20);
        at(44, 20, VStitch::ColorChange, 1);
        // Steps 4 to the right each time while y alternates: (10, 30), (14, 42), (18, 30) and so
        // on to (38, 42).
        for (int i = 0; i < 8; ++i) {
            at(10 + 4 * i, i % 2 == 0 ? 30 : 42, VStitch::Normal, 1);
        }
        at(52, 44, VStitch::SequinStart, 1);
        // Built by hand because the radii have to be set before the stitch is copied into the
        // list.
        VStitch sequin(static_cast<short>(56 + dx), static_cast<short>(48 + dy), VStitch::DropSequin, 1);
        sequin.setSequinXRadius(6);
        sequin.setSequinYRadius(6);
        stitches.push_back(sequin);
        at(56, 48, VStitch::SequinEnd, 1);
        // Done last, because adding a stitch can move the vector's storage and leave earlier
        // addresses dangling.
        for (VStitch& stitch : stitches) {
            pointers.push_back(&stitch);
        }
    }

    // Uses a new parameter record for each call, so nothing carries over from one painting to the
    // next except the pixels in the DC. The tests take 0 as success.
    int paint(CDC& dc, int blitMode)
    {
        _DRAW3DPARAM param;
        return draw3DOnCDC(&dc, &param, pointers.data(), static_cast<int>(pointers.size()), &palette, blitMode);
    }
};

// Every byte of the surface, alpha included, from a fixed sequence.
std::vector<_DRAWRGBAQUAD> startingPixels()
{
    std::vector<_DRAWRGBAQUAD> pixels(static_cast<std::size_t>(kWidth) * kHeight);
    unsigned state = 12345;
    for (_DRAWRGBAQUAD& p : pixels) {
        // Unsigned arithmetic wraps, so the sequence is the same on each call, and both surfaces
        // can be filled from it separately. The first pixel gets the values 22, 220, 211 and 130.
        state = state * 1103515245u + 12345u;
        const unsigned bits = state >> 8;
        // The shift by 8 leaves 24 bits, enough for three channels; the fourth takes bits already
        // used, at another offset.
        p = _DRAWRGBAQUAD{static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
                          static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 3)};
    }
    return pixels;
}

// A memory DC with a top-down 32-bit DIB section of kWidth x kHeight selected.
class DibSurface {
public:
    DibSurface()
    {
        BITMAPINFO info = bitmapInfo();
        dc_ = CreateCompatibleDC(nullptr);
        // GDI allocates the pixels and stores their address in bits_. They belong to the bitmap
        // and go with it.
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
        if (dc_ == nullptr || bitmap_ == nullptr) {
            throw std::runtime_error("no DIB section");
        }
        // Selecting returns the bitmap the DC held before, which the destructor has to put back.
        previous_ = SelectObject(dc_, bitmap_);
        const std::vector<_DRAWRGBAQUAD> start = startingPixels();
        // One copy is enough because 32-bit rows have no padding and row 0 comes first, as in the
        // vector.
        std::memcpy(bits_, start.data(), start.size() * sizeof(_DRAWRGBAQUAD));
    }
    DibSurface(const DibSurface&) = delete;
    DibSurface& operator=(const DibSurface&) = delete;
    ~DibSurface()
    {
        // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back
        // first and the DC is deleted last.
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }

    HDC dc() const { return dc_; }

    // The surface as GetDIBits gives it, row 0 at the top.
    std::vector<_DRAWRGBAQUAD> readBack() const
    {
        // GDI may batch drawing calls; the flush completes them before the pixels are read.
        GdiFlush();
        std::vector<_DRAWRGBAQUAD> pixels(static_cast<std::size_t>(kWidth) * kHeight);
        BITMAPINFO info = bitmapInfo();
        HDC screen = GetDC(nullptr);
        const int rows = GetDIBits(screen, bitmap_, 0, kHeight, pixels.data(), &info, DIB_RGB_COLORS);
        ReleaseDC(nullptr, screen);
        // GetDIBits returns the number of rows it copied, so a failed read shows here as 0.
        EXPECT_EQ(rows, kHeight);
        return pixels;
    }

private:
    // Used both to create the bitmap and to read it back, so the two layouts agree and no pixel
    // format is converted.
    static BITMAPINFO bitmapInfo()
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = kWidth;
        // A negative height means rows run from the top down, so pixel (x, y) is at index y *
        // kWidth + x. A positive one would store the bottom row first.
        info.bmiHeader.biHeight = -kHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        return info;
    }

    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    void* bits_ = nullptr;
};

// The in-memory device context with the same starting pixels.
CDC standIn()
{
    CDC dc(kWidth, kHeight);
    const std::vector<_DRAWRGBAQUAD> start = startingPixels();
    std::memcpy(dc.getPixels(), start.data(), start.size() * sizeof(_DRAWRGBAQUAD));
    return dc;
}

std::vector<_DRAWRGBAQUAD> pixelsOf(const CDC& dc)
{
    return std::vector<_DRAWRGBAQUAD>(dc.getPixels(), dc.getPixels() + dc.getWidth() * dc.getHeight());
}

::testing::AssertionResult samePixels(const std::vector<_DRAWRGBAQUAD>& device,
                                      const std::vector<_DRAWRGBAQUAD>& expected)
{
    // expected is indexed by the length of device, so it must be at least as long.
    std::size_t differing = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < device.size(); ++i) {
        if (std::memcmp(&device[i], &expected[i], sizeof(_DRAWRGBAQUAD)) != 0) {
            // Keeps the index of the first difference; later ones just raise the count.
            first = differing == 0 ? i : first;
            ++differing;
        }
    }
    if (differing == 0) {
        return ::testing::AssertionSuccess();
    }
    const _DRAWRGBAQUAD& d = device[first];
    const _DRAWRGBAQUAD& e = expected[first];
    // The position comes from the index: 200 gives 200 % 96 = 8 and 200 / 96 = 2, so (8, 2). This
    // holds for surfaces kWidth wide.
    return ::testing::AssertionFailure()
           << differing << " pixels differ, the first at (" << first % kWidth << ", " << first / kWidth
           << "): device bgra " << int(d.blue) << "," << int(d.green) << "," << int(d.red) << "," << int(d.alpha)
           << ", expected " << int(e.blue) << "," << int(e.green) << "," << int(e.red) << "," << int(e.alpha);
}

// Guards the comparisons: two surfaces that were both left unpainted would match as well. The
// pixels must be in the order of startingPixels.
std::size_t changedFromStart(const std::vector<_DRAWRGBAQUAD>& pixels)
{
    const std::vector<_DRAWRGBAQUAD> start = startingPixels();
    std::size_t changed = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        changed += std::memcmp(&pixels[i], &start[i], sizeof(_DRAWRGBAQUAD)) != 0 ? 1 : 0;
    }
    return changed;
}

// What the mapping of a DC is, to see that painting leaves it alone.
struct MappingState {
    int mode;
    int graphicsMode;
    POINT windowOrigin;
    POINT viewportOrigin;
    SIZE windowExtent;
    SIZE viewportExtent;
    XFORM world;

    // The structures start at zero, so a query that fails leaves known values and not random ones
    // to compare.
    explicit MappingState(HDC dc)
        : mode(GetMapMode(dc)), graphicsMode(GetGraphicsMode(dc)), windowOrigin{}, viewportOrigin{},
          windowExtent{}, viewportExtent{}, world{}
    {
        GetWindowOrgEx(dc, &windowOrigin);
        GetViewportOrgEx(dc, &viewportOrigin);
        GetWindowExtEx(dc, &windowExtent);
        GetViewportExtEx(dc, &viewportExtent);
        GetWorldTransform(dc, &world);
    }

    bool operator==(const MappingState& o) const
    {
        // The world transform is six floats without padding, so comparing bytes works and demands
        // exactly the same bits, without a tolerance.
        return mode == o.mode && graphicsMode == o.graphicsMode && windowOrigin.x == o.windowOrigin.x &&
               windowOrigin.y == o.windowOrigin.y && viewportOrigin.x == o.viewportOrigin.x &&
               viewportOrigin.y == o.viewportOrigin.y && windowExtent.cx == o.windowExtent.cx &&
               windowExtent.cy == o.windowExtent.cy && viewportExtent.cx == o.viewportExtent.cx &&
               viewportExtent.cy == o.viewportExtent.cy && std::memcmp(&world, &o.world, sizeof world) == 0;
    }
};

}  // namespace

TEST(GdiDeviceContext, EachRasterOperationGivesTheInMemoryPixels)
{
    struct Case {
        const char* name;
        int blitMode;
    };
    const Case cases[] = {
        {"0", 0},
        {"SRCCOPY", static_cast<int>(SRCCOPY)},
        {"SRCINVERT", static_cast<int>(SRCINVERT)},
        {"SRCAND", static_cast<int>(SRCAND)},
        {"SRCPAINT", static_cast<int>(SRCPAINT)},
        {"SRCERASE", static_cast<int>(SRCERASE)},
        {"NOTSRCCOPY", static_cast<int>(NOTSRCCOPY)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Design design(20, 10);
        // A new surface for each case, because operations such as SRCINVERT mix the picture with
        // the pixels already there, and a leftover picture would change the result.
        DibSurface surface;
        CDC device(surface.dc());
        CDC memory = standIn();
        ASSERT_EQ(design.paint(device, c.blitMode), 0);
        ASSERT_EQ(design.paint(memory, c.blitMode), 0);
        const std::vector<_DRAWRGBAQUAD> painted = surface.readBack();
        // More than 300 of the 6912 pixels must have changed, so the match below cannot come from
        // two surfaces that were hardly painted.
        EXPECT_GT(changedFromStart(painted), 300u);
        EXPECT_TRUE(samePixels(painted, pixelsOf(memory)));
    }
}

TEST(GdiDeviceContext, TheDeviceMappingPlacesThePictureAndIsLeftAsItWas)
{
    struct Case {
        const char* name;
        std::function<void(HDC)> map;
        // The origin is the logical point that falls on device position 0, and the scale is device
        // pixels per logical unit. With the viewport shifted by (7, -5), device 0 is at logical
        // (-7, 5).
        double originX;
        double originY;
        double scale;
        int designX;
        int designY;
    };
    const Case cases[] = {
        {"text, viewport shifted", [](HDC dc) { SetViewportOrgEx(dc, 7, -5, nullptr); }, -7.0, 5.0, 1.0, 10, 12},
        {"anisotropic, scaled and shifted",
         [](HDC dc) {
             // The mode is set first, since the fixed modes ignore calls that set extents. Here
             // the device x is (x - 10) * 3 / 2 + 6, which is 0 at x = 10 - 4 = 6; for y the same
             // sum gives 20 + 2 = 22.
             SetMapMode(dc, MM_ANISOTROPIC);
             SetWindowExtEx(dc, 2, 4, nullptr);
             SetViewportExtEx(dc, 3, 6, nullptr);
             SetWindowOrgEx(dc, 10, 20, nullptr);
             SetViewportOrgEx(dc, 6, -3, nullptr);
         },
         10.0 - 6.0 / 1.5, 20.0 + 3.0 / 1.5, 1.5, 5, 20},
        {"isotropic, halved",
         [](HDC dc) {
             // The extents ask for 2 / 4 = 0.5 across and 3 / 4 = 0.75 down. Isotropic mode
             // shrinks the larger to keep both axes equal, so 0.5 is expected. It needs the window
             // extent set before the viewport extent.
             SetMapMode(dc, MM_ISOTROPIC);
             SetWindowExtEx(dc, 4, 4, nullptr);
             SetViewportExtEx(dc, 2, 3, nullptr);
         },
         0.0, 0.0, 0.5, 30, 20},
        {"world transform, doubled and moved",
         [](HDC dc) {
             // SetWorldTransform fails unless the DC is in advanced mode. The device x is 2x - 8
             // and the device y is 2y + 6, which are 0 at x = 4 and y = -3.
             SetGraphicsMode(dc, GM_ADVANCED);
             const XFORM world{2.0f, 0.0f, 0.0f, 2.0f, -8.0f, 6.0f};
             SetWorldTransform(dc, &world);
         },
         4.0, -3.0, 2.0, 0, 0},
        {"partly off the surface, every side", [](HDC dc) { SetViewportOrgEx(dc, -30, -25, nullptr); }, 30.0, 25.0,
         1.0, 0, 0},
        {"partly off the surface, right and bottom",
         [](HDC dc) {
             // Doubled, the first stitch at (24, 21) lands on (48, 42), inside the surface, while
             // the sequin at (76, 63) lands on (152, 126), outside it.
             SetMapMode(dc, MM_ANISOTROPIC);
             SetWindowExtEx(dc, 1, 1, nullptr);
             SetViewportExtEx(dc, 2, 2, nullptr);
         },
         0.0, 0.0, 2.0, 20, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DibSurface surface;
        c.map(surface.dc());
        // Taken before the CDC is made, so the check at the end covers its constructor as well as
        // the painting.
        const MappingState before(surface.dc());
        CDC device(surface.dc());
        // The tolerance allows for rounding, as fractions can arise when the origin and scale are
        // derived.
        EXPECT_NEAR(device.getOriginX(), c.originX, 1e-9);
        EXPECT_NEAR(device.getOriginY(), c.originY, 1e-9);
        EXPECT_NEAR(device.getScaleX(), c.scale, 1e-12);
        EXPECT_NEAR(device.getScaleY(), c.scale, 1e-12);

        // GDI's own mapping puts a logical point where the buffer says.
        POINT corner{c.designX + 4, c.designY + 6};
        // LPtoDP overwrites the point with its device position. In the first case, the design's
        // first stitch (14, 18) becomes (21, 13).
        LPtoDP(surface.dc(), &corner, 1);
        CDCBuffer probe(&device, c.designX + 4, c.designY + 6, 1, 1);
        EXPECT_EQ(probe.getDeviceX(), corner.x);
        EXPECT_EQ(probe.getDeviceY(), corner.y);

        CDC memory = standIn();
        // Takes the mapping as the device context read it, so that the pixel comparison tests the
        // painting under one shared mapping.
        memory.setOrigin(device.getOriginX(), device.getOriginY());
        memory.setScale(device.getScaleX(), device.getScaleY());
        // The second pass inverts over the result of the first, on both surfaces alike, so it also
        // depends on the first having been placed correctly.
        for (int blitMode : {0, static_cast<int>(SRCINVERT)}) {
            Design design(c.designX, c.designY);
            ASSERT_EQ(design.paint(device, blitMode), 0);
            ASSERT_EQ(design.paint(memory, blitMode), 0);
        }
        const std::vector<_DRAWRGBAQUAD> painted = surface.readBack();
        EXPECT_GT(changedFromStart(painted), 200u);
        EXPECT_TRUE(samePixels(painted, pixelsOf(memory)));
        EXPECT_TRUE(MappingState(surface.dc()) == before);
    }
}

TEST(GdiDeviceContext, AYAxisRunningUpGivesThePictureUpsideDown)
{
    // Logical y runs up from the bottom row of the surface.
    DibSurface surface;
    // The device y is 72 - y: logical 0 lies at the bottom edge and logical 72 on device position
    // 0. That gives the scale of -1 and the origin of 72 expected below.
    SetMapMode(surface.dc(), MM_ANISOTROPIC);
    SetWindowExtEx(surface.dc(), 1, 1, nullptr);
    SetViewportExtEx(surface.dc(), 1, -1, nullptr);
    SetViewportOrgEx(surface.dc(), 0, kHeight, nullptr);
    CDC device(surface.dc());
    EXPECT_DOUBLE_EQ(device.getScaleY(), -1.0);
    EXPECT_DOUBLE_EQ(device.getOriginY(), kHeight);

    CDC memory = standIn();
    // The in-memory surface upside down, so that both start alike.
    const std::vector<_DRAWRGBAQUAD> start = startingPixels();
    // Row 0 takes row 71 of the starting pixels, row 1 takes row 70, and so on. Each logical point
    // then has the same background on both surfaces.
    for (int y = 0; y < kHeight; ++y) {
        std::memcpy(memory.getPixels() + y * kWidth, start.data() + (kHeight - 1 - y) * kWidth,
                    kWidth * sizeof(_DRAWRGBAQUAD));
    }
    Design design(15, 8);
    ASSERT_EQ(design.paint(device, 0), 0);
    ASSERT_EQ(design.paint(memory, 0), 0);
    const std::vector<_DRAWRGBAQUAD> painted = surface.readBack();
    std::vector<_DRAWRGBAQUAD> flipped(painted.size());
    // Turns the device's picture over again, so its rows match the order of the in-memory surface.
    for (int y = 0; y < kHeight; ++y) {
        std::memcpy(flipped.data() + y * kWidth, painted.data() + (kHeight - 1 - y) * kWidth,
                    kWidth * sizeof(_DRAWRGBAQUAD));
    }
    // Counts on the rows as read, not the flipped ones, because the starting pixels were put on
    // the device in that order.
    EXPECT_GT(changedFromStart(painted), 300u);
    EXPECT_TRUE(samePixels(flipped, pixelsOf(memory)));
}

TEST(GdiDeviceContext, MetricModesAreTakenAsTheyMap)
{
    DibSurface surface;
    SetMapMode(surface.dc(), MM_LOMETRIC);
    CDC device(surface.dc());
    // The size of a tenth of a millimetre in pixels depends on the device, so just the signs are
    // checked: y runs up in this mode.
    EXPECT_GT(device.getScaleX(), 0.0);
    EXPECT_LT(device.getScaleY(), 0.0);
    // A rectangle of the design, in tenths of a millimetre below the top-left corner.
    POINT corners[2] = {{40, -200}, {120, -60}};
    // The same rectangle given as a corner and a size: 40 + 80 = 120 and -200 + 140 = -60.
    CDCBuffer buffer(&device, 40, -200, 80, 140);
    LPtoDP(surface.dc(), corners, 2);
    EXPECT_NEAR(buffer.getDeviceX(), corners[0].x, 1);
    // With y running up, the larger logical y is the top edge, so the top comes from the second
    // corner. One pixel of difference is allowed for rounding.
    EXPECT_NEAR(buffer.getDeviceY(), corners[1].y, 1);
    EXPECT_NEAR(buffer.getBuffer()->getWidth(), corners[1].x - corners[0].x, 1);
    EXPECT_NEAR(buffer.getBuffer()->getHeight(), corners[0].y - corners[1].y, 1);
}

TEST(GdiDeviceContext, HandlesThatCannotBeMappedAreRefused)
{
    // The cast makes this the constructor that takes a device handle.
    EXPECT_THROW(CDC(static_cast<HDC>(nullptr)), std::invalid_argument);
    DibSurface surface;
    SetGraphicsMode(surface.dc(), GM_ADVANCED);
    // Maps (x, y) to (-y, x), a quarter turn. One origin and one scale for each axis cannot
    // describe it, so the constructor has to throw.
    const XFORM turned{0.0f, 1.0f, -1.0f, 0.0f, 0.0f, 0.0f};
    SetWorldTransform(surface.dc(), &turned);
    EXPECT_THROW(CDC(surface.dc()), std::invalid_argument);
}

TEST(GdiDeviceContext, BuffersLieWhereGdiPutsTheirCorners)
{
    // An origin of 10 - 5 / 1.5 that no double holds, so that the device
    // positions fall on halves: GDI's own rounding decides them.
    DibSurface surface;
    SetMapMode(surface.dc(), MM_ANISOTROPIC);
    SetWindowExtEx(surface.dc(), 2, -2, nullptr);
    SetViewportExtEx(surface.dc(), 3, 3, nullptr);
    SetWindowOrgEx(surface.dc(), 10, 20, nullptr);
    SetViewportOrgEx(surface.dc(), 5, 40, nullptr);
    CDC device(surface.dc());
    // The device x is (x - 10) * 1.5 + 5, from -14.5 at x = -3 to 6.5 at x = 11. Odd x gives
    // halves and even x whole numbers, on both sides of 0, and y alternates in the same way.
    for (int x = -3; x < 12; ++x) {
        for (int y = 10; y < 14; ++y) {
            POINT corners[2] = {{x, y}, {x + 3, y + 5}};
            LPtoDP(surface.dc(), corners, 2);
            CDCBuffer buffer(&device, x, y, 3, 5);
            EXPECT_EQ(buffer.getDeviceX(), corners[0].x) << x << "," << y;
            // The axis runs up, so the top edge comes from y + 5. For y = 10 that is (15 - 20) *
            // -1.5 + 40 = 47.5, against 55 for the lower edge. No tolerance here: the rounding
            // must agree with GDI's exactly.
            EXPECT_EQ(buffer.getDeviceY(), corners[1].y) << x << "," << y;
        }
    }
}

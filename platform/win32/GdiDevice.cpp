/*
 * Moves pixels between a GDI device context and a draw buffer, and works out how the context maps
 * logical units to pixels. Both transfers go through a scratch bitmap of the buffer's size: the
 * blit handles only the part that lies on the device's surface, and mirroring is done in memory
 * between scratch and buffer. During a blit the context is switched to device pixels and then
 * restored, so the caller's mapping survives. A position in logical units therefore has to be
 * turned into a device corner before either transfer is called.
 */
#include "platform/win32/GdiDevice.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace gdi {

namespace {

// Within its lifetime the DC takes device pixels as its logical units; its
// own mapping comes back afterwards, whatever it was.
class DeviceUnits {
public:
    // SaveDC returns 0 on failure. In that case the mapping is left untouched, since it could not
    // be put back, and ok() tells the caller not to blit.
    explicit DeviceUnits(HDC dc) : dc_(dc), saved_(SaveDC(dc))
    {
        if (saved_ == 0) {
            return;
        }
        // A world transform applies only in the advanced mode, and there it would still scale or
        // shift the blit after the map mode is reset.
        if (GetGraphicsMode(dc_) == GM_ADVANCED) {
            ModifyWorldTransform(dc_, nullptr, MWT_IDENTITY);
        }
        // MM_TEXT makes one logical unit one pixel, but it keeps the origins, so both must be
        // zeroed as well.
        SetMapMode(dc_, MM_TEXT);
        SetWindowOrgEx(dc_, 0, 0, nullptr);
        SetViewportOrgEx(dc_, 0, 0, nullptr);
    }
    DeviceUnits(const DeviceUnits&) = delete;
    DeviceUnits& operator=(const DeviceUnits&) = delete;
    ~DeviceUnits()
    {
        if (saved_ != 0) {
            // Restoring the exact level returned by SaveDC also drops any levels saved above it.
            RestoreDC(dc_, saved_);
        }
    }
    bool ok() const { return saved_ != 0; }

private:
    HDC dc_;
    int saved_;
};

// A top-down 32-bit DIB section selected into a memory DC of its own.
class Scratch {
public:
    Scratch(HDC compatible, int width, int height)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        // A negative height puts the top row first in memory. With 32-bit pixels the rows need no
        // padding either, so pixel (x, y) is at y * width + x, the layout copyMirrored steps
        // through.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc_ = CreateCompatibleDC(compatible);
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
        if (dc_ == nullptr || bitmap_ == nullptr || bits_ == nullptr) {
            // The destructor does not run for an object whose constructor throws, so whatever was
            // created has to be freed here.
            release();
            throw std::bad_alloc();
        }
        previous_ = SelectObject(dc_, bitmap_);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch() { release(); }

    HDC dc() const { return dc_; }
    _DRAWRGBAQUAD* pixels() const { return static_cast<_DRAWRGBAQUAD*>(bits_); }

private:
    // The order matters: a bitmap cannot be deleted properly while it is selected into a DC, so
    // the previous one goes back first. Each check allows for a constructor that stopped halfway.
    void release()
    {
        if (dc_ != nullptr && previous_ != nullptr) {
            SelectObject(dc_, previous_);
        }
        if (bitmap_ != nullptr) {
            DeleteObject(bitmap_);
        }
        if (dc_ != nullptr) {
            DeleteDC(dc_);
        }
    }

    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    void* bits_ = nullptr;
};

// The device's surface in device pixels: a memory DC's selected bitmap, or
// the device's whole display area.
RECT surfaceOf(HDC dc)
{
    RECT surface{0, 0, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
    // For a memory DC the display size says nothing about the bitmap being drawn on, so the
    // bitmap's own size replaces it. If the bitmap cannot be queried, the display size stands.
    if (GetObjectType(dc) == OBJ_MEMDC) {
        BITMAP bitmap{};
        HGDIOBJ selected = GetCurrentObject(dc, OBJ_BITMAP);
        if (selected != nullptr && GetObject(selected, sizeof bitmap, &bitmap) != 0) {
            surface.right = bitmap.bmWidth;
            surface.bottom = bitmap.bmHeight;
        }
    }
    return surface;
}

// The part of a rectangle of device pixels that lies on the device's surface.
struct Overlap {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool empty() const { return width < 1 || height < 1; }
};

Overlap overlapOf(HDC dc, int left, int top, int width, int height)
{
    const RECT surface = surfaceOf(dc);
    // The sums are taken in 64 bits because left + width can pass the range of int. With left =
    // -5, width = 20 and a surface 100 wide, x runs from 0 to 15, giving an overlap at 0 of width
    // 15.
    const long long x0 = std::max<long long>(left, surface.left);
    const long long y0 = std::max<long long>(top, surface.top);
    const long long x1 = std::min<long long>(static_cast<long long>(left) + width, surface.right);
    const long long y1 = std::min<long long>(static_cast<long long>(top) + height, surface.bottom);
    Overlap overlap;
    // Without a common pixel the result keeps its zero size, which empty() reports.
    if (x0 < x1 && y0 < y1) {
        overlap.x = static_cast<int>(x0);
        overlap.y = static_cast<int>(y0);
        overlap.width = static_cast<int>(x1 - x0);
        overlap.height = static_cast<int>(y1 - y0);
    }
    return overlap;
}

// Copies between the buffer and a scratch image of the same size, mirrored as asked.
void copyMirrored(const _DRAWRGBAQUAD* from, _DRAWRGBAQUAD* to, int width, int height, bool mirrorX, bool mirrorY)
{
    // Mirroring is its own inverse, so the same flags serve for reading and writing. With height 4
    // and mirrorY, row 0 lands on row 3; with mirrorX, a row a b c becomes c b a. The two images
    // must not overlap.
    const std::size_t w = static_cast<std::size_t>(width);
    for (int row = 0; row < height; ++row) {
        const int toRow = mirrorY ? height - 1 - row : row;
        const _DRAWRGBAQUAD* in = from + static_cast<std::size_t>(row) * w;
        _DRAWRGBAQUAD* out = to + static_cast<std::size_t>(toRow) * w;
        if (!mirrorX) {
            std::memcpy(out, in, w * sizeof(_DRAWRGBAQUAD));
            continue;
        }
        std::reverse_copy(in, in + w, out);
    }
}

}  // namespace

Mapping readMapping(HDC dc)
{
    POINT windowOrigin{};
    POINT viewportOrigin{};
    SIZE windowExtent{};
    SIZE viewportExtent{};
    // GetMapMode returns 0 for a bad handle. The window extents are divisors below, so a zero
    // there is rejected too.
    if (dc == nullptr || GetMapMode(dc) == 0 || !GetWindowOrgEx(dc, &windowOrigin) ||
        !GetViewportOrgEx(dc, &viewportOrigin) || !GetWindowExtEx(dc, &windowExtent) ||
        !GetViewportExtEx(dc, &viewportExtent) || windowExtent.cx == 0 || windowExtent.cy == 0) {
        throw std::invalid_argument("not a device context");
    }
    // World space to page space first, in the advanced mode.
    XFORM world{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    // In the compatible mode the identity set above stays in force.
    if (GetGraphicsMode(dc) == GM_ADVANCED && !GetWorldTransform(dc, &world)) {
        throw std::invalid_argument("not a device context");
    }
    if (world.eM12 != 0.0f || world.eM21 != 0.0f || world.eM11 == 0.0f || world.eM22 == 0.0f) {
        throw std::invalid_argument("a device context whose world transform turns or shears has no origin and scale");
    }
    // device = a * logical + b on each axis; origin = -b / a.
    const double pageX = static_cast<double>(viewportExtent.cx) / windowExtent.cx;
    const double pageY = static_cast<double>(viewportExtent.cy) / windowExtent.cy;
    // World scale and page scale multiply. With an identity world, window origin 10, viewport
    // origin 100 and page scale 2, a is 2 and b is (0 - 10) * 2 + 100 = 80, so the origin is -40;
    // logical 10 then maps to (10 + 40) * 2 = 100, the viewport origin.
    const double ax = world.eM11 * pageX;
    const double ay = world.eM22 * pageY;
    const double bx = (world.eDx - windowOrigin.x) * pageX + viewportOrigin.x;
    const double by = (world.eDy - windowOrigin.y) * pageY + viewportOrigin.y;
    return Mapping{-bx / ax, -by / ay, ax, ay};
}

bool deviceCorner(HDC dc, int x, int y, int width, int height, int& left, int& top)
{
    // GDI's logical coordinates are 27-bit signed.
    constexpr long long kLimit = 1LL << 27;
    // Widened before adding, so that the range test sees the true far corner and the later casts
    // to LONG lose nothing.
    const long long x1 = static_cast<long long>(x) + width;
    const long long y1 = static_cast<long long>(y) + height;
    if (x < -kLimit || y < -kLimit || x1 >= kLimit || y1 >= kLimit) {
        return false;
    }
    POINT corners[2] = {{x, y}, {static_cast<LONG>(x1), static_cast<LONG>(y1)}};
    if (!LPtoDP(dc, corners, 2)) {
        return false;
    }
    // On an axis that runs backwards the far logical corner has the smaller device coordinate: at
    // scale -1, y = 10 and height = 20 give -10 and -30, and top is -30.
    left = std::min(corners[0].x, corners[1].x);
    top = std::min(corners[0].y, corners[1].y);
    return true;
}

void readPixels(HDC dc, int left, int top, bool mirrorX, bool mirrorY, DrawBuffer& buffer)
{
    const int width = buffer.getWidth();
    const int height = buffer.getHeight();
    if (width < 1 || height < 1) {
        return;
    }
    Scratch scratch(dc, width, height);
    // The blit fills only the overlap, so this is what makes pixels off the surface, or all of
    // them when the DC state cannot be saved, read as zero.
    std::memset(scratch.pixels(), 0, buffer.pixelCount() * sizeof(_DRAWRGBAQUAD));
    {
        DeviceUnits units(dc);
        const Overlap overlap = overlapOf(dc, left, top, width, height);
        if (units.ok() && !overlap.empty()) {
            // The destination is shifted by the part cut off: with left = -5 the overlap starts at
            // device column 0 and lands in scratch column 5.
            BitBlt(scratch.dc(), overlap.x - left, overlap.y - top, overlap.width, overlap.height, dc, overlap.x,
                   overlap.y, SRCCOPY);
            // GDI may batch its drawing, so it has to finish before the scratch memory is read
            // directly.
            GdiFlush();
        }
    }
    copyMirrored(scratch.pixels(), buffer.getPixels(), width, height, mirrorX, mirrorY);
}

int writePixels(HDC dc, int left, int top, bool mirrorX, bool mirrorY, const DrawBuffer& buffer,
                unsigned long rop)
{
    const int width = buffer.getWidth();
    const int height = buffer.getHeight();
    if (width < 1 || height < 1) {
        return 0;
    }
    Scratch scratch(dc, width, height);
    copyMirrored(buffer.getPixels(), scratch.pixels(), width, height, mirrorX, mirrorY);
    DeviceUnits units(dc);
    if (!units.ok()) {
        return -1;
    }
    const Overlap overlap = overlapOf(dc, left, top, width, height);
    // A rectangle wholly off the surface leaves nothing to draw, which counts as success, not as a
    // refusal.
    if (overlap.empty()) {
        return 0;
    }
    if (!BitBlt(dc, overlap.x, overlap.y, overlap.width, overlap.height, scratch.dc(), overlap.x - left,
                overlap.y - top, static_cast<DWORD>(rop))) {
        return -1;
    }
    GdiFlush();
    return 0;
}

}  // namespace gdi

/*
 * Copies a rectangle of a drawing surface into a pixel buffer and later combines it back. The
 * CDCBuffer constructor turns the logical rectangle into a device position, a size and a direction
 * per axis, sizes its DrawBuffer to match and reads the pixels under it. Once the caller has
 * drawn, blit uses those stored values to write back. A context over a Windows handle passes both
 * transfers to the gdi functions, while one in memory is handled by the loops here, which skip
 * whatever lies off the surface.
 */
#include "platform/DrawBuffer.h"

#if defined(_WIN32)
#include "platform/win32/GdiDevice.h"
#endif

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace {

// The raster operation of a plain copy, as Windows numbers it.
constexpr unsigned long kSourceCopy = 0x00CC0020;

// Rounds to the nearest pixel, halves upwards: 5 units at scale 1.5 make 7.5, so 8 pixels. A
// result of 0 leads to an empty DrawBuffer.
int deviceLength(int logicalLength, double scale)
{
    const double pixels = std::floor(static_cast<double>(logicalLength) * scale + 0.5);
    // Negated so that a NaN is refused too, since casting it to int is undefined.
    if (!(pixels < static_cast<double>(std::numeric_limits<int>::max()))) {
        throw std::bad_alloc();
    }
    return static_cast<int>(pixels);
}

// Rounds halves upwards on both sides of zero, so 7.5 gives 8 and -1.5 gives -1.
int devicePosition(double logical, double origin, double scale)
{
    const double device = std::floor((logical - origin) * scale + 0.5);
    constexpr double limit = static_cast<double>(std::numeric_limits<int>::max());
    // A NaN fails both comparisons and then device > 0, so it ends at the far negative position.
    if (!(device < limit && device > -limit)) {
        // Far off any surface: nothing is read or written there.
        return device > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min() / 2;
    }
    return static_cast<int>(device);
}

// Where a logical span [start, start + length] lies on one device axis.
struct DeviceSpan {
    int first;      // the first device pixel it covers
    int pixels;
    bool mirrored;  // the device axis runs against the logical one
};

// The length is rounded apart from the position, so the pixel count does not depend on where the
// span starts. With start 10, length 20, origin 0 and scale -2, the span has 40 pixels, begins at
// (10 + 20) * -2 = -60 and is mirrored.
DeviceSpan deviceSpan(int start, int length, double origin, double scale)
{
    const int pixels = deviceLength(length, std::fabs(scale));
    if (scale > 0.0) {
        return DeviceSpan{devicePosition(start, origin, scale), pixels, false};
    }
    // The far end of the span comes first on the device.
    return DeviceSpan{devicePosition(static_cast<double>(start) + length, origin, scale), pixels, true};
}

// A raster operation on source and destination alone, applied to every bit
// of a pixel as Windows does; its index byte is its result for the pattern
// 0xF0, the source 0xCC and the destination 0xAA. Operations that read the
// pattern have none here.
class SourceDestinationOperation {
public:
    explicit SourceDestinationOperation(unsigned long rop) : index_(static_cast<unsigned>(rop >> 16) & 0xFFu) {}

    // The high four bits are the results where the pattern bit is 1, the low four where it is 0;
    // when they agree, the pattern has no influence. 0xCC passes, 0xF0 reads the pattern.
    bool readsPattern() const { return (index_ >> 4) != (index_ & 0x0Fu); }

    // Combines all 32 bits at once, alpha included. For 0xCC, bits 2 and 3 are set, giving (s &
    // ~d) | (s & d) = s; for 0x66, bits 1 and 2 give the exclusive or.
    _DRAWRGBAQUAD apply(_DRAWRGBAQUAD source, _DRAWRGBAQUAD destination) const
    {
        std::uint32_t s;
        std::uint32_t d;
        std::memcpy(&s, &source, sizeof s);
        std::memcpy(&d, &destination, sizeof d);
        const std::uint32_t result = (bit(0) & ~s & ~d) | (bit(1) & ~s & d) | (bit(2) & s & ~d) | (bit(3) & s & d);
        _DRAWRGBAQUAD out;
        std::memcpy(&out, &result, sizeof out);
        return out;
    }

private:
    // All ones when the operation gives 1 for source bit s and destination bit d at k = 2s + d.
    std::uint32_t bit(unsigned k) const { return ((index_ >> k) & 1u) != 0 ? ~std::uint32_t{0} : 0; }

    unsigned index_;
};

}  // namespace

DrawBuffer::DrawBuffer(int width, int height) : DrawBuffer(width, height, Unset{})
{
    fill(_DRAWRGBAQUAD{0, 0, 0, 0});
}

DrawBuffer::DrawBuffer(int width, int height, Unset)
{
    if (width < 1 || height < 1) {
        return;
    }
    // Checked before multiplying: with a 32-bit size_t the product of two ints wraps.
    const std::size_t most = std::numeric_limits<std::size_t>::max() / sizeof(_DRAWRGBAQUAD);
    // The division is safe because a height below 1 has already returned.
    if (static_cast<std::size_t>(width) > most / static_cast<std::size_t>(height)) {
        throw std::bad_alloc();
    }
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Plain new[] leaves the pixels uninitialised, as Unset promises; std::make_unique would clear
    // them.
    pixels_.reset(new _DRAWRGBAQUAD[count]);
    width_ = width;
    height_ = height;
}

void DrawBuffer::fill(_DRAWRGBAQUAD value)
{
    fillRows(0, height_, value);
}

// Clamps the range to the buffer; an end before first becomes first, so nothing is written. Calls
// with separate row ranges touch separate pixels.
void DrawBuffer::fillRows(int first, int end, _DRAWRGBAQUAD value)
{
    first = first < 0 ? 0 : first;
    end = end > height_ ? height_ : end;
    const std::size_t stop = static_cast<std::size_t>(width_) * static_cast<std::size_t>(end < first ? first : end);
    for (std::size_t i = static_cast<std::size_t>(width_) * static_cast<std::size_t>(first); i < stop; ++i) {
        pixels_[i] = value;
    }
}

CDC::CDC(int width, int height) : surface_(width, height) {}

#if defined(_WIN32)
CDC::CDC(HDC dc) : surface_(0, 0), hdc_(dc)
{
    const gdi::Mapping mapping = gdi::readMapping(dc);
    // Set directly, because setScale refuses the negative scales a mapping may have and both
    // setters clear deviceMapping_.
    originX_ = mapping.originX;
    originY_ = mapping.originY;
    scaleX_ = mapping.scaleX;
    scaleY_ = mapping.scaleY;
    deviceMapping_ = true;
}
#endif

_DRAWRGBAQUAD CDC::getPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= getWidth() || y >= getHeight()) {
        return _DRAWRGBAQUAD{};
    }
    return getPixels()[static_cast<std::size_t>(y) * static_cast<std::size_t>(getWidth()) + static_cast<std::size_t>(x)];
}

void CDC::setOrigin(double x, double y)
{
    if (!std::isfinite(x) || !std::isfinite(y)) {
        throw std::invalid_argument("the origin of a device context must be finite");
    }
    originX_ = x;
    originY_ = y;
#if defined(_WIN32)
    // From here on CDCBuffer keeps the position it computes from origin and scale instead of
    // asking gdi::deviceCorner.
    deviceMapping_ = false;
#endif
}

void CDC::setScale(double x, double y)
{
    if (!(std::isfinite(x) && std::isfinite(y) && x > 0.0 && y > 0.0)) {
        throw std::invalid_argument("the scale of a device context must be finite and positive");
    }
    scaleX_ = x;
    scaleY_ = y;
#if defined(_WIN32)
    deviceMapping_ = false;
#endif
}

// The position is worked out once, so a later setOrigin or setScale does not move this buffer. The
// context is kept by pointer and must still exist when blit is called.
CDCBuffer::CDCBuffer(CDC* dc, int x, int y, int width, int height) : dc_(dc), buffer_(0, 0)
{
    // With no context there is no mapping: one logical unit becomes one zeroed pixel.
    if (dc_ == nullptr) {
        buffer_ = DrawBuffer(width, height);
        return;
    }
    const DeviceSpan columns = deviceSpan(x, width, dc_->getOriginX(), dc_->getScaleX());
    const DeviceSpan rows = deviceSpan(y, height, dc_->getOriginY(), dc_->getScaleY());
    deviceX_ = columns.first;
    deviceY_ = rows.first;
    mirrorX_ = columns.mirrored;
    mirrorY_ = rows.mirrored;
    buffer_ = DrawBuffer(columns.pixels, rows.pixels);
#if defined(_WIN32)
    if (dc_->getSafeHdc() != nullptr) {
        if (dc_->hasDeviceMapping()) {
            // Placed exactly where GDI would draw the rectangle, rounding included.
            gdi::deviceCorner(dc_->getSafeHdc(), x, y, width, height, deviceX_, deviceY_);
        }
        gdi::readPixels(dc_->getSafeHdc(), deviceX_, deviceY_, mirrorX_, mirrorY_, buffer_);
        return;
    }
#endif
    _DRAWRGBAQUAD* pixels = buffer_.getPixels();
    const int w = buffer_.getWidth();
    const int h = buffer_.getHeight();
    for (int row = 0; row < h; ++row) {
        // On a mirrored axis the first row comes from the last device row: deviceY_ 100 and h 4
        // read row 0 from 103. The sum is long long because deviceY_ may be the largest int.
        const long long dy = static_cast<long long>(deviceY_) + (mirrorY_ ? h - 1 - row : row);
        if (dy < 0 || dy >= dc_->getHeight()) {
            continue;
        }
        for (int column = 0; column < w; ++column) {
            const long long dx = static_cast<long long>(deviceX_) + (mirrorX_ ? w - 1 - column : column);
            if (dx < 0 || dx >= dc_->getWidth()) {
                continue;
            }
            pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(w) + static_cast<std::size_t>(column)] =
                dc_->getPixel(static_cast<int>(dx), static_cast<int>(dy));
        }
    }
}

int CDCBuffer::blit(int mode)
{
    if (dc_ == nullptr) {
        return -1;
    }
    // Going through unsigned keeps a mode with its top bit set from being sign-extended where
    // unsigned long has 64 bits.
    const unsigned long rop = mode == 0 ? kSourceCopy : static_cast<unsigned long>(static_cast<unsigned>(mode));
#if defined(_WIN32)
    if (dc_->getSafeHdc() != nullptr) {
        return gdi::writePixels(dc_->getSafeHdc(), deviceX_, deviceY_, mirrorX_, mirrorY_, buffer_, rop);
    }
#endif
    const SourceDestinationOperation operation(rop);
    // Tested before the loops, so a refused mode changes no pixel.
    if (operation.readsPattern()) {
        return -1;
    }
    const _DRAWRGBAQUAD* pixels = buffer_.getPixels();
    _DRAWRGBAQUAD* surface = dc_->getPixels();
    const int w = buffer_.getWidth();
    const int h = buffer_.getHeight();
    const int surfaceWidth = dc_->getWidth();
    for (int row = 0; row < h; ++row) {
        // The same placement as in the constructor, so each pixel returns to where it was read.
        const long long dy = static_cast<long long>(deviceY_) + (mirrorY_ ? h - 1 - row : row);
        if (dy < 0 || dy >= dc_->getHeight()) {
            continue;
        }
        for (int column = 0; column < w; ++column) {
            const long long dx = static_cast<long long>(deviceX_) + (mirrorX_ ? w - 1 - column : column);
            if (dx < 0 || dx >= surfaceWidth) {
                continue;
            }
            _DRAWRGBAQUAD& target =
                surface[static_cast<std::size_t>(dy) * static_cast<std::size_t>(surfaceWidth) + static_cast<std::size_t>(dx)];
            target = operation.apply(
                pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(w) + static_cast<std::size_t>(column)],
                target);
        }
    }
    // Also reached when the whole rectangle was clipped away.
    return 0;
}

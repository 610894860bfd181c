#pragma once

#include "platform/Export.h"
#include "platform/PixelFormat.h"

#include <cstddef>
#include <memory>
#include <utility>

// A block of width x height pixels, row after row with no gap between rows;
// the pixel at column x and row y is element y * width + x.
class DRAW3D_API DrawBuffer {
public:
    // Every pixel starts as (0, 0, 0, 0). A side below 1 gives an empty 0 x 0
    // buffer; a size whose bytes cannot be held throws std::bad_alloc.
    DrawBuffer(int width, int height);
    // Pixels left unset, and their memory untouched, for the caller to set
    // every one (with fillRows, on several threads at once) before any is read.
    struct Unset {};
    DrawBuffer(int width, int height, Unset);

    DrawBuffer(const DrawBuffer&) = delete;
    DrawBuffer& operator=(const DrawBuffer&) = delete;
    // A moved-from buffer is left empty, 0 x 0.
    DrawBuffer(DrawBuffer&& other) noexcept
        : width_(std::exchange(other.width_, 0)), height_(std::exchange(other.height_, 0)),
          pixels_(std::move(other.pixels_))
    {
    }
    DrawBuffer& operator=(DrawBuffer&& other) noexcept
    {
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        pixels_ = std::move(other.pixels_);
        return *this;
    }
    ~DrawBuffer() = default;

    // The first of width x height pixels (blue, green, red, alpha bytes), or
    // null for an empty buffer.
    _DRAWRGBAQUAD* getPixels() { return pixels_.get(); }
    const _DRAWRGBAQUAD* getPixels() const { return pixels_.get(); }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    std::size_t pixelCount() const { return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_); }

    // Sets every pixel to one value; an empty buffer stays empty.
    void fill(_DRAWRGBAQUAD value);
    // The same for rows first to end - 1 (within the buffer).
    void fillRows(int first, int end, _DRAWRGBAQUAD value);

private:
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<_DRAWRGBAQUAD[]> pixels_;
};

#if defined(_WIN32)
// The handle of a Windows device context, declared as <windows.h> declares it.
struct HDC__;
typedef HDC__* HDC;
#endif

// A device context: a surface of device pixels with a mapping from logical
// units to device pixels, device = (logical - origin) * scale per axis.
class DRAW3D_API CDC {
public:
    // A surface of its own in memory, every pixel (0, 0, 0, 0), origin 0 and scale 1.
    CDC(int width, int height);
#if defined(_WIN32)
    // Over a Windows device context, which stays the caller's to release:
    // buffers laid over it read and write the device's pixels. The origin and
    // scale are those of the DC's mapping when the CDC is made (mapping mode,
    // window, viewport and, in the advanced graphics mode, world transform); a
    // scale is negative on an axis that runs the other way on the device, as y
    // does in the metric and English modes. The surface in memory is empty.
    // Throws std::invalid_argument for a handle that is no device context and
    // for a world transform that turns or shears.
    explicit CDC(HDC dc);
    // The Windows device context, or null when the surface is in memory.
    HDC getSafeHdc() const { return hdc_; }
    // True until setOrigin or setScale replaces the DC's own mapping; while
    // it holds, buffers lie exactly where GDI puts their logical corners.
    bool hasDeviceMapping() const { return deviceMapping_; }
#endif

    int getWidth() const { return surface_.getWidth(); }
    int getHeight() const { return surface_.getHeight(); }
    _DRAWRGBAQUAD* getPixels() { return surface_.getPixels(); }
    const _DRAWRGBAQUAD* getPixels() const { return surface_.getPixels(); }
    // The pixel at a device position; (0, 0, 0, 0) outside the surface.
    _DRAWRGBAQUAD getPixel(int x, int y) const;
    void fill(_DRAWRGBAQUAD value) { surface_.fill(value); }

    // Origins must be finite; anything else throws std::invalid_argument.
    void setOrigin(double x, double y);
    // Scales must be finite and positive; anything else throws std::invalid_argument.
    void setScale(double x, double y);
    double getOriginX() const { return originX_; }
    double getOriginY() const { return originY_; }
    double getScaleX() const { return scaleX_; }
    double getScaleY() const { return scaleY_; }

private:
    DrawBuffer surface_;
    double originX_ = 0.0;
    double originY_ = 0.0;
    double scaleX_ = 1.0;
    double scaleY_ = 1.0;
#if defined(_WIN32)
    HDC hdc_ = nullptr;
    bool deviceMapping_ = false;
#endif
};

// A drawing buffer laid over a rectangle of a device context, given in its
// logical units: the buffer's first row is the rectangle's edge at y and its
// first column the edge at x, wherever the mapping puts them on the device.
// It starts with the device pixels under the rectangle (zero where the
// rectangle lies off the surface) and blit puts it back.
class DRAW3D_API CDCBuffer {
public:
    CDCBuffer(CDC* dc, int x, int y, int width, int height);

    CDCBuffer(const CDCBuffer&) = delete;
    CDCBuffer& operator=(const CDCBuffer&) = delete;
    ~CDCBuffer() = default;

    DrawBuffer* getBuffer() { return &buffer_; }
    // Puts the buffer back where it came from, clipped to the surface, each
    // pixel combined with the device's by the raster operation mode, as a
    // Windows BitBlt does (0 means SRCCOPY: the buffer's pixel replaces the
    // device's). A surface in memory has no brush: modes that combine with a
    // pattern leave it untouched and give -1. Returns 0, or -1 when there is
    // no device context or the device refuses.
    int blit(int mode);

    // The device position of the top-left pixel of the rectangle on the device.
    int getDeviceX() const { return deviceX_; }
    int getDeviceY() const { return deviceY_; }

private:
    CDC* dc_;
    int deviceX_ = 0;
    int deviceY_ = 0;
    // The device axis runs against the buffer's: right to left, or bottom to top.
    bool mirrorX_ = false;
    bool mirrorY_ = false;
    DrawBuffer buffer_;
};

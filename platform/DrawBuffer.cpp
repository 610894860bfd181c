#include "platform/DrawBuffer.h"

#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>

namespace {

int deviceLength(int logicalLength, double scale)
{
    const double pixels = std::floor(static_cast<double>(logicalLength) * scale + 0.5);
    if (!(pixels < static_cast<double>(std::numeric_limits<int>::max()))) {
        throw std::bad_alloc();
    }
    return static_cast<int>(pixels);
}

int devicePosition(int logical, double origin, double scale)
{
    const double device = std::floor((static_cast<double>(logical) - origin) * scale + 0.5);
    constexpr double limit = static_cast<double>(std::numeric_limits<int>::max());
    if (!(device < limit && device > -limit)) {
        // Far off any surface: nothing is read or written there.
        return device > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min() / 2;
    }
    return static_cast<int>(device);
}

}  // namespace

DrawBuffer::DrawBuffer(int width, int height)
{
    if (width < 1 || height < 1) {
        return;
    }
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(_DRAWRGBAQUAD)) {
        throw std::bad_alloc();
    }
    pixels_.reset(new _DRAWRGBAQUAD[count]());
    width_ = width;
    height_ = height;
}

void DrawBuffer::fill(_DRAWRGBAQUAD value)
{
    const std::size_t count = pixelCount();
    for (std::size_t i = 0; i < count; ++i) {
        pixels_[i] = value;
    }
}

CDC::CDC(int width, int height) : surface_(width, height) {}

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
}

void CDC::setScale(double x, double y)
{
    if (!(std::isfinite(x) && std::isfinite(y) && x > 0.0 && y > 0.0)) {
        throw std::invalid_argument("the scale of a device context must be finite and positive");
    }
    scaleX_ = x;
    scaleY_ = y;
}

CDCBuffer::CDCBuffer(CDC* dc, int x, int y, int width, int height)
    : dc_(dc),
      deviceX_(dc != nullptr ? devicePosition(x, dc->getOriginX(), dc->getScaleX()) : 0),
      deviceY_(dc != nullptr ? devicePosition(y, dc->getOriginY(), dc->getScaleY()) : 0),
      buffer_(dc != nullptr ? deviceLength(width, dc->getScaleX()) : width,
              dc != nullptr ? deviceLength(height, dc->getScaleY()) : height)
{
    if (dc_ == nullptr) {
        return;
    }
    _DRAWRGBAQUAD* pixels = buffer_.getPixels();
    const int w = buffer_.getWidth();
    const int h = buffer_.getHeight();
    for (int row = 0; row < h; ++row) {
        const long long dy = static_cast<long long>(deviceY_) + row;
        if (dy < 0 || dy >= dc_->getHeight()) {
            continue;
        }
        for (int column = 0; column < w; ++column) {
            const long long dx = static_cast<long long>(deviceX_) + column;
            if (dx < 0 || dx >= dc_->getWidth()) {
                continue;
            }
            pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(w) + static_cast<std::size_t>(column)] =
                dc_->getPixel(static_cast<int>(dx), static_cast<int>(dy));
        }
    }
}

int CDCBuffer::blit(int /*mode*/)
{
    if (dc_ == nullptr) {
        return -1;
    }
    const _DRAWRGBAQUAD* pixels = buffer_.getPixels();
    _DRAWRGBAQUAD* surface = dc_->getPixels();
    const int w = buffer_.getWidth();
    const int h = buffer_.getHeight();
    const int surfaceWidth = dc_->getWidth();
    for (int row = 0; row < h; ++row) {
        const long long dy = static_cast<long long>(deviceY_) + row;
        if (dy < 0 || dy >= dc_->getHeight()) {
            continue;
        }
        for (int column = 0; column < w; ++column) {
            const long long dx = static_cast<long long>(deviceX_) + column;
            if (dx < 0 || dx >= surfaceWidth) {
                continue;
            }
            surface[static_cast<std::size_t>(dy) * static_cast<std::size_t>(surfaceWidth) + static_cast<std::size_t>(dx)] =
                pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(w) + static_cast<std::size_t>(column)];
        }
    }
    return 0;
}

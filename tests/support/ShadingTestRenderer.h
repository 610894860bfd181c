#pragma once

#include "platform/DrawBuffer.h"
#include "render3d/BufferDraw3D.h"
#include "render3d/Draw3D.h"
#include "support/RendererFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>

// A renderer over a buffer of its own, built through Draw3D::Build. With the
// default view one design unit is one pixel, so threadWidth is threadPixels.
class ShadingTestRenderer {
public:
    explicit ShadingTestRenderer(const RendererSetup& setup = RendererSetup{})
        : buffer_(setup.width, setup.height)
    {
        renderer_ = RendererFixture<BufferDraw3D>(setup, buffer_);
        EXPECT_TRUE(renderer_);
    }

    ShadingTestRenderer(const ShadingTestRenderer&) = delete;
    ShadingTestRenderer& operator=(const ShadingTestRenderer&) = delete;

    BufferDraw3D* operator->() const { return renderer_.get(); }
    DrawBuffer& buffer() { return buffer_; }
    _DRAWRGBAQUAD pixel(int x, int y) const
    {
        return buffer_.getPixels()[static_cast<std::size_t>(y) * static_cast<std::size_t>(buffer_.getWidth()) +
                                   static_cast<std::size_t>(x)];
    }

private:
    DrawBuffer buffer_;
    RendererFixture<BufferDraw3D> renderer_;
};

// A pixel as (blue, green, red, alpha), for comparing and printing.
inline std::array<int, 4> channels(_DRAWRGBAQUAD q)
{
    return {q.blue, q.green, q.red, q.alpha};
}

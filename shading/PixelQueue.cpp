#include "shading/PixelQueue.h"

#include "shading/PixelLanes.h"

#include <cstddef>

PixelQueue::PixelQueue(_DRAWRGBAQUAD* pixels, int width, const ShadingState& state, ShadeTables& tables,
                       TileClaims* claims)
    : pixels_(pixels),
      stride_(static_cast<std::size_t>(width)),
      claims_(claims),
      shader_(state),
      masked_(state.maskMode && !state.ghostMode),
      maskColor_(state.maskColor),
      colors_(masked_ ? nullptr : tables.forThread(state.color, state.colorHLS.lightness, state.segmentHLS))
{
}

PixelQueue::~PixelQueue()
{
    shadeQueued();
}

void PixelQueue::storeMasked(int x, int y)
{
    pixels_[static_cast<std::size_t>(y) * stride_ + static_cast<std::size_t>(x)] = maskColor_;
}

void PixelQueue::shadeQueued()
{
    const int count = count_;
    if (count == 0) {
        return;
    }
    count_ = 0;
    // Held in locals: a pixel is bytes, whose stores may alias the members.
    _DRAWRGBAQUAD* const pixels = pixels_;
    const std::size_t stride = stride_;
    const _DRAWRGBAQUAD* const colors = colors_;
    const int* const xs = xs_;
    const int* const ys = ys_;
    const auto store = [&](int i, int lightness) {
        pixels[static_cast<std::size_t>(ys[i]) * stride + static_cast<std::size_t>(xs[i])] = colors[lightness];
    };
#if defined(DRAW3D_HAVE_PIXEL_LANES)
    if (processorHasPixelLanes()) {
        // Padded to whole groups of four with the last pixel, whose lightness
        // the extra lanes then compute again.
        for (int i = count; i % 4 != 0; ++i) {
            xs_[i] = xs_[count - 1];
            ys_[i] = ys_[count - 1];
        }
        lightnessInLanes(shader_, xs_, ys_, count, lightness_);
        const int* const lightness = lightness_;
        for (int i = 0; i < count; ++i) {
            store(i, lightness[i]);
        }
        return;
    }
#endif
    for (int i = 0; i < count; ++i) {
        store(i, shader_.lightnessAt(xs[i], ys[i]));
    }
}

#pragma once

#include "platform/PixelFormat.h"
#include "shading/PixelShader.h"
#include "shading/ShadeTable.h"
#include "shading/ShadingState.h"
#include "shading/TileClaims.h"

#include <cstddef>
#include <cstdint>

// The pixels of the runs handed to the writers, shaded a few at a time
// (several at once with vector instructions) instead of one by one, and
// stored: every store into the picture is made here. It shades them when it
// is full and when it ends. The pixels of one state may be shaded in any
// order: a pixel written twice gets the same colour both times. So a queue
// is made for one state (a copy of it is taken) and lives only while that
// state is the one to draw in: over the coverage of one segment, one circle,
// one run.
// Where the sample of a pixel goes: one for each block x block square of
// pixels, from the pixel in its middle.
struct SampleBlocks {
    SampleBlocks(int width, int block);

    // The sample's index, or -1 for a pixel not in the middle of its square.
    std::ptrdiff_t at(int x, int y) const
    {
        const std::uint64_t bx = (static_cast<std::uint64_t>(x) * inverse) >> 32;
        const std::uint64_t by = (static_cast<std::uint64_t>(y) * inverse) >> 32;
        if (static_cast<int>(x - bx * block) != middle || static_cast<int>(y - by * block) != middle) {
            return -1;
        }
        return static_cast<std::ptrdiff_t>(by * stride + bx);
    }

    std::uint64_t block;
    std::uint64_t inverse;  // 2^32 / block, rounded up: exact quotients for any pixel index
    int middle;
    std::uint64_t stride;
};

class PixelQueue {
public:
    // The picture's pixels start at `pixels`, `width` to a row. With claims,
    // a pixel that a covering drawn later has taken is left alone. With
    // samples (one for each block x block square of pixels), the sample of
    // each stored pixel in the middle of its square is stored too.
    PixelQueue(_DRAWRGBAQUAD* pixels, int width, const ShadingState& state, ShadeTables& tables,
               TileClaims* claims, draw3d::ThreadSample* samples = nullptr, int sampleBlock = 1);
    ~PixelQueue();

    PixelQueue(const PixelQueue&) = delete;
    PixelQueue& operator=(const PixelQueue&) = delete;

    // Runs already clamped to the picture.
    void addRow(int x0, int x1, int y)
    {
        if (claims_ != nullptr) {
            claims_->claimRow(x0, x1, y, [&](int x) { add(x, y); });
        } else {
            for (int x = x0; x <= x1; ++x) {
                add(x, y);
            }
        }
    }
    void addColumn(int x, int y0, int y1)
    {
        if (claims_ != nullptr) {
            claims_->claimColumn(x, y0, y1, [&](int y) { add(x, y); });
        } else {
            for (int y = y0; y <= y1; ++y) {
                add(x, y);
            }
        }
    }

private:
    static constexpr int kCapacity = 512;

    void add(int x, int y)
    {
        if (masked_) {
            storeMasked(x, y);
            return;
        }
        xs_[count_] = x;
        ys_[count_] = y;
        if (++count_ == kCapacity) {
            shadeQueued();
        }
    }
    void shadeQueued();
    void storeMasked(int x, int y);
    void storeSamples(int count) const;

    _DRAWRGBAQUAD* pixels_;
    std::size_t stride_;
    TileClaims* claims_;
    PixelShader shader_;
    bool masked_;  // mask mode without ghost mode: every pixel in the mask colour
    _DRAWRGBAQUAD maskColor_;
    const _DRAWRGBAQUAD* colors_;
    draw3d::ThreadSample* samples_;
    SampleBlocks blocks_;
    unsigned char direction_;
    double toAcross_;  // from the across line's value (a dot: pixels from it) to a sample's across
    int count_ = 0;
    // Three more, so that the vector path shades whole groups of four.
    int xs_[kCapacity + 3];
    int ys_[kCapacity + 3];
};

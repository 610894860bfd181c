#pragma once

#include "platform/PixelFormat.h"
#include "shading/DeferredCoverage.h"

class BufferDraw3D;

// The per-pixel half of the shading (shadeAt up to the shaded lightness s),
// with everything that depends on the segment alone taken from the renderer
// once, so that each pixel costs only the per-pixel arithmetic. Every
// value is the one shadeAt's steps give: each operation is kept as written,
// on the same operands in the same order; what is taken out of the loop is
// only what is the same for every pixel, and a division by a power of two is
// a multiplication by its exact inverse (the same real number, so the same
// rounded double).
class PixelShader {
public:
    explicit PixelShader(const BufferDraw3D& renderer);

    double alongAt(double x, double y) const;
    double acrossAt(double x, double y) const;
    double endFactor(double along) const;
    double roundFactor(double across) const;
    // s: the segment's lightness darkened by both factors, 0 to 255.
    unsigned char lightness(double along, double across) const;
    unsigned char lightnessAt(double x, double y) const;

    // A divisor, and its inverse when that is exact (a power of two).
    struct Divisor {
        explicit Divisor(double d);
        double divide(double x) const { return exactInverse ? x * inverse : x / value; }

        double value;
        double inverse;
        bool exactInverse;
    };

    // Pixel i of the list is (xs[i], ys[i]), inside the buffer whose pixels
    // start at `pixels`, `width` to a row; each gets colors[s] of its
    // lightness. The lists have room for three entries more than count, which
    // may be overwritten.
    void shadePixels(int* xs, int* ys, int count, const _DRAWRGBAQUAD* colors, _DRAWRGBAQUAD* pixels,
                     int width) const;

    double alongA, alongB, alongC;
    double acrossA, acrossB, acrossC;
    Divisor length;
    bool point;
    bool flat;
    bool joined;
    bool rounded;  // threads wider than three pixels
    double halfThread;
    double pointAlong;
    Divisor threadSquare;
    double halfReach;
    double twoHalfReach;
    double endReach;
    Divisor twoReach;
    bool reachVanishes;
    double segmentLightness;
};

// The pixels of the runs handed to the writers, shaded a few at a time
// (several at once with vector instructions) instead of one by one. While it
// lives, the renderer's run writers add their pixels to it; it shades them
// when it is full and when it ends. The pixels of one segment may be shaded
// in any order: a pixel written twice gets the same colour both times. So a
// queue may live only while nothing changes the fields the shading reads:
// over the coverage of one segment, or of one run.
class PixelQueue {
public:
    explicit PixelQueue(BufferDraw3D& renderer);
    ~PixelQueue();

    PixelQueue(const PixelQueue&) = delete;
    PixelQueue& operator=(const PixelQueue&) = delete;

    // Runs already clamped to the buffer. While a stitch list is drawn back
    // to front, a pixel that something drawn later covers is left alone.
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
            fillMasked(x, y);
            return;
        }
        xs_[count_] = x;
        ys_[count_] = y;
        if (++count_ == kCapacity) {
            shadeQueued();
        }
    }
    void shadeQueued();
    void fillMasked(int x, int y);

    BufferDraw3D& renderer_;
    PixelQueue* outer_;
    DeferredCoverage* claims_;  // while a stitch list is drawn back to front
    PixelShader shader_;
    bool masked_;  // mask mode without ghost mode: every pixel in the mask colour
    const _DRAWRGBAQUAD* colors_;
    int count_ = 0;
    // Three more for shadePixels.
    int xs_[kCapacity + 3];
    int ys_[kCapacity + 3];
};

#pragma once

#include "platform/PixelFormat.h"
#include "raster/SpanSink.h"
#include "shading/PixelQueue.h"
#include "shading/ShadeTable.h"
#include "shading/ShadingState.h"
#include "shading/TileClaims.h"

// The pixel writers: the one layer that guards the bounds of the picture.
// Every run is checked against the buffer and clamped once; the rasterizers
// above may hand in any row or column. The pixels of a run go through a
// PixelQueue in the state the writer shades with: the held queue while one
// is held, otherwise a queue of the run's own.
class PixelWriter final : public SpanSink {
public:
    // The picture: width x height pixels from `pixels`, a row after another.
    // `state` and `tables` are the renderer's, read whenever a queue is made.
    PixelWriter(_DRAWRGBAQUAD* pixels, int width, int height, const ShadingState& state, ShadeTables& tables);

    void row(int x0, int x1, int y) override;
    void column(int x, int y0, int y1) override;
    void point(int x, int y) override;
    // The run writers are inlined into the loops.
    void rows(int first, int step, const int* lows, const int* highs, int count) override;
    void columns(int first, int step, const int* lows, const int* highs, int count) override;

    // Only rows first to end - 1 are written: the band of the picture this
    // writer's renderer draws while others draw the rest (all rows unless set).
    void setRows(int first, int end)
    {
        firstRow_ = first;
        endRow_ = end;
    }
    int firstRow() const { return firstRow_; }
    int endRow() const { return endRow_; }

    // While coverings are carried out last first: the pixels already taken,
    // left alone; null otherwise.
    void setClaims(TileClaims* claims) { claims_ = claims; }

    // The thread sample of the middle pixel of each block x block square
    // stored (Draw3DModes::threadSamples); null (the default): none.
    void setSamples(draw3d::ThreadSample* samples, int block)
    {
        samples_ = samples;
        sampleBlock_ = block;
    }

    // One queue for every run while it lives, made in the state as it is
    // now; for coverings that change nothing the shading reads (a segment's
    // runs, a circle's points).
    class HeldQueue {
    public:
        explicit HeldQueue(PixelWriter& writer);
        ~HeldQueue();

        HeldQueue(const HeldQueue&) = delete;
        HeldQueue& operator=(const HeldQueue&) = delete;

    private:
        PixelWriter& writer_;
        PixelQueue* outer_;
        PixelQueue queue_;
    };

private:
    void rowInside(int x0, int x1, int y);
    void columnInside(int x, int y0, int y1);
    // A run outside any held queue, through a queue of its own.
    void rowOfItsOwn(int x0, int x1, int y);
    void columnOfItsOwn(int x, int y0, int y1);

    _DRAWRGBAQUAD* pixels_;
    int width_;
    int firstRow_ = 0;
    int endRow_;
    const ShadingState& state_;
    ShadeTables& tables_;
    TileClaims* claims_ = nullptr;
    draw3d::ThreadSample* samples_ = nullptr;
    int sampleBlock_ = 1;
    PixelQueue* held_ = nullptr;
};

/*
 * Cuts runs of pixels to the picture's width and the writer's band of rows, then hands them to a
 * PixelQueue. The public calls all end in rowInside or columnInside, which pick the queue: held_
 * while a HeldQueue lives, otherwise a temporary one. HeldQueues must end in the reverse order of
 * their making, and before the writer, since each puts back the queue it found.
 */
#include "shading/PixelWriter.h"

#include <algorithm>

PixelWriter::PixelWriter(_DRAWRGBAQUAD* pixels, int width, int height, const ShadingState& state,
                         ShadeTables& tables)
    : pixels_(pixels), width_(width), endRow_(height), state_(state), tables_(tables)
{
}

PixelWriter::HeldQueue::HeldQueue(PixelWriter& writer)
    : writer_(writer),
      outer_(writer.held_),
      queue_(writer.pixels_, writer.width_, writer.state_, writer.tables_, writer.claims_, writer.samples_,
             writer.sampleBlock_)
{
    writer_.held_ = &queue_;
}

PixelWriter::HeldQueue::~HeldQueue()
{
    writer_.held_ = outer_;
}

void PixelWriter::rowOfItsOwn(int x0, int x1, int y)
{
    PixelQueue(pixels_, width_, state_, tables_, claims_, samples_, sampleBlock_).addRow(x0, x1, y);
}

void PixelWriter::columnOfItsOwn(int x, int y0, int y1)
{
    PixelQueue(pixels_, width_, state_, tables_, claims_, samples_, sampleBlock_).addColumn(x, y0, y1);
}

inline void PixelWriter::rowInside(int x0, int x1, int y)
{
    // Tested before clamping: at width 10 a run from 12 to 15 would otherwise become 12 to 9 and
    // reach the queue reversed.
    if (x0 > x1 || x1 < 0 || x0 >= width_ || y < firstRow_ || y >= endRow_) {
        return;
    }
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width_ - 1);
    if (held_ != nullptr) {
        held_->addRow(x0, x1, y);
    } else {
        rowOfItsOwn(x0, x1, y);
    }
}

inline void PixelWriter::columnInside(int x, int y0, int y1)
{
    if (y0 > y1 || y1 < firstRow_ || y0 >= endRow_ || x < 0 || x >= width_) {
        return;
    }
    y0 = std::max(y0, firstRow_);
    // endRow_ is exclusive: in a band with firstRow_ 8 and endRow_ 16, a column from 5 to 20 is
    // cut to 8 to 15.
    y1 = std::min(y1, endRow_ - 1);
    if (held_ != nullptr) {
        held_->addColumn(x, y0, y1);
    } else {
        columnOfItsOwn(x, y0, y1);
    }
}

void PixelWriter::row(int x0, int x1, int y)
{
    rowInside(x0, x1, y);
}

void PixelWriter::column(int x, int y0, int y1)
{
    columnInside(x, y0, y1);
}

void PixelWriter::point(int x, int y)
{
    rowInside(x, x, y);
}

void PixelWriter::rows(int first, int step, const int* lows, const int* highs, int count)
{
    for (int j = 0; j < count; ++j) {
        rowInside(lows[j], highs[j], first + j * step);
    }
}

void PixelWriter::columns(int first, int step, const int* lows, const int* highs, int count)
{
    for (int j = 0; j < count; ++j) {
        columnInside(first + j * step, lows[j], highs[j]);
    }
}

#pragma once

// Where the rasterizers hand what they cover: runs along a row or a column,
// ends included, and single pixels, as pixel indices. A run may reach beyond
// any buffer, or be empty (its first index past its last); the sink decides
// what of it to keep.
class SpanSink {
public:
    virtual void row(int x0, int x1, int y) = 0;
    virtual void column(int x, int y0, int y1) = 0;
    virtual void point(int x, int y) = 0;
    // row(lows[j], highs[j], first + j * step) for j = 0 .. count - 1: the
    // lines of a slanted band in one call.
    virtual void rows(int first, int step, const int* lows, const int* highs, int count) = 0;
    // column(first + j * step, lows[j], highs[j]) likewise.
    virtual void columns(int first, int step, const int* lows, const int* highs, int count) = 0;

protected:
    ~SpanSink() = default;
};

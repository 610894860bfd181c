#include "raster/ThickThread.h"

#include "raster/LineWalk.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace raster {

ThickThread::ThickThread(int capacity)
    : spanA_(new int[static_cast<std::size_t>(capacity)]),
      spanB_(new int[static_cast<std::size_t>(capacity)]),
      spanCapacity_(capacity)
{
}

ThickThread::ThickThread(int capacity, Spans kept)
{
    if (kept.a && kept.b && kept.capacity >= capacity) {
        spanA_ = std::move(kept.a);
        spanB_ = std::move(kept.b);
        spanCapacity_ = kept.capacity;
    } else {
        spanA_.reset(new int[static_cast<std::size_t>(capacity)]);
        spanB_.reset(new int[static_cast<std::size_t>(capacity)]);
        spanCapacity_ = capacity;
    }
}

ThickThread::Spans ThickThread::releaseSpans()
{
    Spans spans{std::move(spanA_), std::move(spanB_), spanCapacity_};
    spanCapacity_ = 0;
    return spans;
}

void ThickThread::draw(double x0, double y0, double x1, double y1, double threadPixels, bool flat, SpanSink& sink)
{
    const bool sameX = std::fabs(x0 - x1) < 1e-6;
    const bool sameY = std::fabs(y0 - y1) < 1e-6;
    if (sameX && sameY) {
        dot(x0, y0, threadPixels, sink);
    } else if (sameY) {
        horizontal(x0, y0, x1, threadPixels, sink);
    } else if (sameX) {
        vertical(x0, y0, y1, threadPixels, sink);
    } else {
        general(x0, y0, x1, y1, threadPixels, flat, sink);
    }
}

void ThickThread::dot(double cx, double cy, double threadPixels, SpanSink& sink)
{
    forDiscLines(cy, threadPixels * 0.5, [&](int y, double s) { sink.row(ceilIndex(cx - s), floorIndex(cx + s), y); });
}

void ThickThread::capLeft(double cx, double cy, double threadPixels, SpanSink& sink)
{
    const int x1 = floorIndex(cx);
    forDiscLines(cy, threadPixels * 0.5, [&](int y, double s) { sink.row(ceilIndex(cx - s), x1, y); });
}

void ThickThread::capRight(double cx, double cy, double threadPixels, SpanSink& sink)
{
    const int x0 = ceilIndex(cx);
    forDiscLines(cy, threadPixels * 0.5, [&](int y, double s) { sink.row(x0, floorIndex(cx + s), y); });
}

void ThickThread::capLow(double cx, double cy, double threadPixels, SpanSink& sink)
{
    const int y1 = floorIndex(cy);
    forDiscLines(cx, threadPixels * 0.5, [&](int x, double s) { sink.column(x, ceilIndex(cy - s), y1); });
}

void ThickThread::capHigh(double cx, double cy, double threadPixels, SpanSink& sink)
{
    const int y0 = ceilIndex(cy);
    forDiscLines(cx, threadPixels * 0.5, [&](int x, double s) { sink.column(x, y0, floorIndex(cy + s)); });
}

// The whole band lies on the start point's row, the end cap included: a
// segment whose y values differ by less than 1e-6 is drawn as a horizontal one.
void ThickThread::horizontal(double x0, double y0, double x1, double threadPixels, SpanSink& sink)
{
    const double r = threadPixels * 0.5;
    const int yTop = ceilIndex(y0 - r);
    const int yBottom = floorIndex(r + y0);
    if (x0 < x1) {
        capLeft(x0, y0, threadPixels, sink);
        for (int x = ceilIndex(x0), last = floorIndex(x1); x <= last; ++x) {
            sink.column(x, yTop, yBottom);
        }
        capRight(x1, y0, threadPixels, sink);
    } else {
        capRight(x0, y0, threadPixels, sink);
        for (int x = floorIndex(x0), last = ceilIndex(x1); x >= last; --x) {
            sink.column(x, yTop, yBottom);
        }
        capLeft(x1, y0, threadPixels, sink);
    }
}

// Likewise the whole band lies on the start point's column.
void ThickThread::vertical(double x0, double y0, double y1, double threadPixels, SpanSink& sink)
{
    const double r = threadPixels * 0.5;
    const int xLeft = ceilIndex(x0 - r);
    const int xRight = floorIndex(r + x0);
    if (y0 < y1) {
        capLow(x0, y0, threadPixels, sink);
        for (int y = ceilIndex(y0), last = floorIndex(y1); y <= last; ++y) {
            sink.row(xLeft, xRight, y);
        }
        capHigh(x0, y1, threadPixels, sink);
    } else {
        capHigh(x0, y0, threadPixels, sink);
        for (int y = floorIndex(y0), last = ceilIndex(y1); y >= last; --y) {
            sink.row(xLeft, xRight, y);
        }
        capLow(x0, y1, threadPixels, sink);
    }
}

// Thick thread along a slanted segment. The band of half-width r around the
// segment is cut into lines across its major axis (columns when it runs
// mostly along x, rows otherwise). For every line the two span buffers hold
// the highest (spanA) and lowest (spanB) covered minor coordinate: first a
// Bresenham walk along both band edges fills the lines between the end
// points, then the ends are built over them, round or flat, and at last
// every line is handed to the pixel writers.

namespace {

// The lines on one side of an end point, nearest first: the nearest line's
// distance t from the point, its slot, and the slot step to the next line,
// which lies one pixel further away.
struct LineRun {
    double t;
    int slot;
    int step;
};

// One slanted band in major (M) and minor (N) coordinates. Slot j of the span
// buffers holds the line first + (j - k) * sM; slot k is the first band line.
struct SlantedBand {
    double m0, n0, m1, n1;  // start and end point
    double sM, sN;          // directions, -1 or +1
    double aM, aN;          // extents
    double r;               // half the thread width
    double w;               // half the band's extent along one line
    double u;               // distance along M from an end point to the band's corner
    double m;               // minor change of the band edges per line
    int k;                  // spare slots in front of the first band line
    int first;              // first band line
    int* spanA;
    int* spanB;

    int slotOf(double line) const { return k + (static_cast<int>(line) - first) * static_cast<int>(sM); }

    // The first line behind a point lies against the walking direction sM,
    // the first line ahead along it; either is the point's own line when p is whole.
    LineRun linesBehind(double p) const
    {
        const double line = sM > 0 ? std::floor(p) : std::ceil(p);
        return {std::fabs(p - line), slotOf(line), -1};
    }

    LineRun linesAhead(double p) const
    {
        const double line = sM > 0 ? std::ceil(p) : std::floor(p);
        return {std::fabs(line - p), slotOf(line), +1};
    }

    // Calls store(slot, t) for the lines of the run closer than u to the point.
    template <typename Store>
    void walkWithinCorner(LineRun run, Store store) const
    {
        for (double t = run.t; t < u; t = t + 1) {
            store(run.slot, t);
            run.slot += run.step;
        }
    }

    // Fills slots k .. k + count with the band edges.
    void walkBand(int count)
    {
        const double c = (first - m0) * (1 / (m1 - m0)) * (n1 - n0) + n0;
        const double hi = c + w;
        const double lo = c - w;
        int a = floorIndex(hi);
        int b = ceilIndex(lo);
        const double twoAM = 2 * aM;
        const double twoAN = 2 * aN;
        // Both errors start at most 0. The edge the walk moves away from
        // starts a whole step behind when it lies on a whole coordinate:
        // it reaches the next pixel only after a full pixel of climb.
        double eA;
        double eB;
        if (sN > 0) {
            eA = hi == std::ceil(hi) ? -twoAM : (hi - std::ceil(hi)) * twoAM;
            eB = (lo - std::ceil(lo)) * twoAM;
        } else {
            eA = (std::floor(hi) - hi) * twoAM;
            eB = lo == std::floor(lo) ? -twoAM : (std::floor(lo) - lo) * twoAM;
        }
        const int step = static_cast<int>(sN);
        for (int i = 0; i <= count; ++i) {
            eA = eA + twoAN;
            eB = eB + twoAN;
            spanA[k + i] = a;
            spanB[k + i] = b;
            if (eA >= 0) {
                a = a + step;
                eA = eA - twoAM;
            }
            if (eB >= 0) {
                b = b + step;
                eB = eB - twoAM;
            }
        }
    }

    // Half of the end disc at (p, q), on the lines beyond the segment's end:
    // against sM at the start point, along it at the end point.
    void storeDiscHalf(double p, double q, double direction)
    {
        const auto store = [&](int line, double s) {
            const int slot = slotOf(line);
            spanA[slot] = floorIndex(q + s);
            spanB[slot] = ceilIndex(q - s);
        };
        if (direction > 0) {
            forDiscLinesUp(p, r, store);
        } else {
            forDiscLinesDown(p, r, store);
        }
    }

    // The band edge on the side toward -sN, continued behind the start to
    // the corner (flat ends, which skip the start's own line) or to the
    // point where it touches the end disc (round ends).
    void bandEdgeBack(bool skipWholeStart)
    {
        LineRun run = linesBehind(m0);
        if (skipWholeStart && run.t == 0) {
            run.t = 1;
            run.slot += run.step;
        }
        walkWithinCorner(run, [&](int slot, double t) {
            const double v = n0 + sN * w - sN * m * t;
            if (sN > 0) {
                spanA[slot] = floorIndex(v);
            } else {
                spanB[slot] = ceilIndex(v);
            }
        });
    }

    // The band edge on the side toward +sN, continued ahead of the end.
    void bandEdgeForward()
    {
        walkWithinCorner(linesAhead(m1), [&](int slot, double t) {
            const double v = n1 - sN * w + sN * m * t;
            if (sN > 0) {
                spanB[slot] = ceilIndex(v);
            } else {
                spanA[slot] = floorIndex(v);
            }
        });
    }

    // The start disc's arc on the lines ahead of the start, on the side toward -sN.
    void roundStartArc()
    {
        walkWithinCorner(linesAhead(m0), [&](int slot, double t) {
            const double s = std::sqrt(std::fabs(r * r - t * t));
            if (sN > 0) {
                spanB[slot] = ceilIndex(n0 - s);
            } else {
                spanA[slot] = floorIndex(n0 + s);
            }
        });
    }

    // The end disc's arc on the lines behind the end, on the side toward +sN.
    void roundEndArc()
    {
        walkWithinCorner(linesBehind(m1), [&](int slot, double t) {
            const double s = std::sqrt(std::fabs(r * r - t * t));
            if (sN > 0) {
                spanA[slot] = floorIndex(n1 + s);
            } else {
                spanB[slot] = ceilIndex(n1 - s);
            }
        });
    }

    // A cut stores into one span, rounded down when sN > 0 and up otherwise:
    // outward at the start, inward at the end.
    int roundCut(double v) const { return sN > 0 ? floorIndex(v) : ceilIndex(v); }

    // The perpendicular through the start point, slope -sN / m per line ahead.
    void flatStartCut()
    {
        int* span = sN > 0 ? spanB : spanA;
        walkWithinCorner(linesAhead(m0), [&](int slot, double t) { span[slot] = roundCut(n0 - (sN / m) * t); });
        walkWithinCorner(linesBehind(m0), [&](int slot, double t) { span[slot] = roundCut(n0 + (sN / m) * t); });
    }

    // The perpendicular through the end point.
    void flatEndCut()
    {
        int* span = sN > 0 ? spanA : spanB;
        walkWithinCorner(linesBehind(m1), [&](int slot, double t) { span[slot] = roundCut(n1 + (sN / m) * t); });
        walkWithinCorner(linesAhead(m1), [&](int slot, double t) { span[slot] = roundCut(n1 - (sN / m) * t); });
    }
};

}  // namespace

void ThickThread::general(double x0, double y0, double x1, double y1, double threadPixels, bool flat, SpanSink& sink)
{
    if (std::fabs(x0 - x1) < 1e-6 || std::fabs(y0 - y1) < 1e-6) {
        return;
    }
    const double dx = x1 - x0;
    const double dy = y1 - y0;

    // Room for the band lines, the spare lines at both ends and more.
    const double needed = std::ceil(std::max(std::fabs(dx) + 4.0, std::fabs(dy) + 4.0) + threadPixels + 4.0);
    if (needed > spanCapacity_) {
        spanA_.reset();
        spanB_.reset();
        spanCapacity_ = static_cast<int>(needed);
        spanA_.reset(new int[static_cast<std::size_t>(spanCapacity_)]);
        spanB_.reset(new int[static_cast<std::size_t>(spanCapacity_)]);
    }

    // The band is measured on the segment given (the same length that the
    // shading's set-up stores for it), so that it covers this segment whoever calls.
    const double length = std::sqrt(dx * dx + dy * dy);
    const bool alongX = std::fabs(dx) >= std::fabs(dy);
    SlantedBand band;
    band.m0 = alongX ? x0 : y0;
    band.n0 = alongX ? y0 : x0;
    band.m1 = alongX ? x1 : y1;
    band.n1 = alongX ? y1 : x1;
    band.sM = band.m1 - band.m0 < 0 ? -1.0 : 1.0;
    band.sN = band.n1 - band.n0 < 0 ? -1.0 : 1.0;
    band.aM = std::fabs(band.m1 - band.m0);
    band.aN = std::fabs(band.n1 - band.n0);
    band.r = threadPixels * 0.5;
    band.w = band.r * length / band.aM;
    band.u = band.r * band.aN / length;
    band.m = band.aN / band.aM;
    band.k = ceilIndex(band.r) + 1;
    band.spanA = spanA_.get();
    band.spanB = spanB_.get();

    int count;
    if (band.sM > 0) {
        band.first = ceilIndex(band.m0);
        count = floorIndex(band.m1) - band.first;
    } else {
        band.first = floorIndex(band.m0);
        count = band.first - ceilIndex(band.m1);
    }
    if (count < 0) {
        count = 0;
    }
    // An unwritten slot holds the empty range 0 .. -1. Only the slots the fill
    // below reads need it; the rest of the buffers is never read for this segment.
    const int slots = count + 2 * band.k + 1;
    std::fill_n(spanA_.get(), slots, -1);
    std::fill_n(spanB_.get(), slots, 0);
    band.walkBand(count);

    // The ends rewrite the slots around both end points; later writes win.
    if (flat) {
        band.bandEdgeBack(true);
        band.flatStartCut();
        band.flatEndCut();
        band.bandEdgeForward();
    } else {
        band.storeDiscHalf(band.m0, band.n0, -band.sM);
        band.storeDiscHalf(band.m1, band.n1, band.sM);
        band.bandEdgeBack(false);
        band.roundStartArc();
        band.roundEndArc();
        band.bandEdgeForward();
    }

    // From k lines behind the first band line to k lines beyond the last.
    const int step = static_cast<int>(band.sM);
    const int firstLine = band.first - band.k * step;
    if (alongX) {
        sink.columns(firstLine, step, spanB_.get(), spanA_.get(), slots);
    } else {
        sink.rows(firstLine, step, spanB_.get(), spanA_.get(), slots);
    }
}

}  // namespace raster

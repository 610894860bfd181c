#include "bench/Baselines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

std::uint32_t pixelOf(unsigned long colour)
{
    const _DRAWRGBAQUAD quad{static_cast<unsigned char>((colour >> 16) & 0xFF),
                             static_cast<unsigned char>((colour >> 8) & 0xFF),
                             static_cast<unsigned char>(colour & 0xFF), 255};
    std::uint32_t pixel;
    std::memcpy(&pixel, &quad, sizeof pixel);
    return pixel;
}

// An interval of x on one row; empty when lo > hi.
struct Interval {
    double lo = 1.0;
    double hi = 0.0;

    bool empty() const { return lo > hi; }
    void cover(const Interval& other)
    {
        if (other.empty()) {
            return;
        }
        if (empty()) {
            *this = other;
            return;
        }
        lo = std::min(lo, other.lo);
        hi = std::max(hi, other.hi);
    }
};

// Row y of the disc of radius r about (cx, cy).
Interval discRow(double cx, double cy, double r, double y)
{
    const double d = y - cy;
    if (d * d > r * r) {
        return {};
    }
    const double s = std::sqrt(r * r - d * d);
    return {cx - s, cx + s};
}

// The points with lo <= c + ax * x + ay * y <= hi, row by row: on row y
// they run from x = (lo - c - ay y) / ax to (hi - c - ay y) / ax.
class Slab {
public:
    Slab(double c, double ax, double ay, double lo, double hi)
        : c_(c), ay_(ay), lo_(lo), hi_(hi), inverse_(std::fabs(ax) < 1e-12 ? 0.0 : 1.0 / ax)
    {
    }

    Interval row(double y) const
    {
        const double rest = c_ + ay_ * y;
        if (inverse_ == 0.0) {
            return rest >= lo_ && rest <= hi_ ? Interval{-1e300, 1e300} : Interval{};
        }
        const double a = (lo_ - rest) * inverse_;
        const double b = (hi_ - rest) * inverse_;
        return a < b ? Interval{a, b} : Interval{b, a};
    }

private:
    double c_, ay_, lo_, hi_, inverse_;
};

Interval intersect(const Interval& a, const Interval& b) { return {std::max(a.lo, b.lo), std::min(a.hi, b.hi)}; }

class FlatPainter {
public:
    explicit FlatPainter(DrawBuffer& picture)
        : pixels_(reinterpret_cast<std::uint32_t*>(picture.getPixels())),
          width_(picture.getWidth()),
          height_(picture.getHeight())
    {
    }

    void fillRun(const Interval& run, int y, std::uint32_t pixel)
    {
        const int x0 = std::max(static_cast<int>(std::ceil(run.lo)), 0);
        const int x1 = std::min(static_cast<int>(std::floor(run.hi)), width_ - 1);
        if (x0 <= x1) {
            std::fill(pixels_ + static_cast<std::size_t>(y) * width_ + x0,
                      pixels_ + static_cast<std::size_t>(y) * width_ + x1 + 1, pixel);
        }
    }

    // The segment with round ends: per row, the union of the two end discs
    // (on the rows they reach) and the strip across the segment between the
    // perpendiculars through its ends.
    void band(const Band& b, double r)
    {
        const std::uint32_t pixel = pixelOf(b.colour);
        const double dx = b.x1 - b.x0;
        const double dy = b.y1 - b.y0;
        const double length = std::sqrt(dx * dx + dy * dy);
        // Across: |(x - x0) dy - (y - y0) dx| <= r * length; along: 0 <= (x - x0) dx + (y - y0) dy <= length².
        const Slab across{b.y0 * dx - b.x0 * dy, dy, -dx, -r * length, r * length};
        const Slab along{-b.x0 * dx - b.y0 * dy, dx, dy, 0.0, length * length};
        const int yFirst = std::max(static_cast<int>(std::ceil(std::min(b.y0, b.y1) - r)), 0);
        const int yLast = std::min(static_cast<int>(std::floor(std::max(b.y0, b.y1) + r)), height_ - 1);
        for (int y = yFirst; y <= yLast; ++y) {
            Interval row = length > 1e-9 ? intersect(across.row(y), along.row(y)) : Interval{};
            if (std::fabs(y - b.y0) <= r) {
                row.cover(discRow(b.x0, b.y0, r, y));
            }
            if (std::fabs(y - b.y1) <= r) {
                row.cover(discRow(b.x1, b.y1, r, y));
            }
            fillRun(row, y, pixel);
        }
    }

    // A ring as wide as the thread: per row, the outer disc less the inner one.
    void ring(const Ring& ring, double r)
    {
        const std::uint32_t pixel = pixelOf(ring.colour);
        const double outer = ring.radius + r;
        const double inner = std::max(ring.radius - r, 0.0);
        const int yFirst = std::max(static_cast<int>(std::ceil(ring.y - outer)), 0);
        const int yLast = std::min(static_cast<int>(std::floor(ring.y + outer)), height_ - 1);
        for (int y = yFirst; y <= yLast; ++y) {
            const Interval out = discRow(ring.x, ring.y, outer, y);
            const Interval in = discRow(ring.x, ring.y, inner, y);
            if (in.empty()) {
                fillRun(out, y, pixel);
            } else {
                fillRun({out.lo, std::nextafter(in.lo, out.lo)}, y, pixel);
                fillRun({std::nextafter(in.hi, out.hi), out.hi}, y, pixel);
            }
        }
    }

private:
    std::uint32_t* pixels_;
    int width_;
    int height_;
};

}  // namespace

void fillBandsFlat(const DrawList& list, DrawBuffer& picture)
{
    FlatPainter painter(picture);
    const double r = list.threadPixels * 0.5;
    for (const Band& band : list.bands) {
        painter.band(band, r);
    }
    for (const Ring& ring : list.rings) {
        painter.ring(ring, r);
    }
}

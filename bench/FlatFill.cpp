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

// Row y of the points a..b on x that satisfy lo <= p + q * x <= hi.
Interval slabRow(double p, double q, double lo, double hi, Interval within)
{
    if (std::fabs(q) < 1e-12) {
        return (p >= lo && p <= hi) ? within : Interval{};
    }
    double a = (lo - p) / q;
    double b = (hi - p) / q;
    if (a > b) {
        std::swap(a, b);
    }
    return {std::max(a, within.lo), std::min(b, within.hi)};
}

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

    // The segment with round ends: per row, the union of the two end discs and
    // the strip between the perpendiculars through the ends.
    void band(const Band& b, double r)
    {
        const std::uint32_t pixel = pixelOf(b.colour);
        const double dx = b.x1 - b.x0;
        const double dy = b.y1 - b.y0;
        const double length = std::sqrt(dx * dx + dy * dy);
        const int yFirst = std::max(static_cast<int>(std::ceil(std::min(b.y0, b.y1) - r)), 0);
        const int yLast = std::min(static_cast<int>(std::floor(std::max(b.y0, b.y1) + r)), height_ - 1);
        for (int y = yFirst; y <= yLast; ++y) {
            Interval row = discRow(b.x0, b.y0, r, y);
            row.cover(discRow(b.x1, b.y1, r, y));
            if (length > 1e-9) {
                // Across the segment: |(x - x0) dy - (y - y0) dx| / length <= r;
                // along it: 0 <= (x - x0) dx + (y - y0) dy <= length².
                const Interval across = slabRow(-b.x0 * dy - (y - b.y0) * dx, dy, -r * length, r * length,
                                                {-1e300, 1e300});
                row.cover(slabRow(-b.x0 * dx + (y - b.y0) * dy, dx, 0.0, length * length, across));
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

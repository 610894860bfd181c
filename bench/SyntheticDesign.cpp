#include "bench/SyntheticDesign.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// splitmix64: small, fast and the same everywhere, unlike the standard
// library's distributions.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // A whole number from lo to hi inclusive.
    int between(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1)); }

    // A double from lo up to (not including) hi.
    double uniform(double lo, double hi) { return lo + (hi - lo) * (static_cast<double>(next() >> 11) * 0x1.0p-53); }

    bool chance(double p) { return uniform(0.0, 1.0) < p; }

private:
    std::uint64_t state_;
};

struct Point {
    double x;
    double y;
};

Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
Point operator*(Point a, double s) { return {a.x * s, a.y * s}; }

double norm(Point a) { return std::sqrt(a.x * a.x + a.y * a.y); }

// A direction drawn without trigonometry: a random non-zero vector, normalised.
Point randomDirection(Random& random)
{
    for (;;) {
        const Point v{random.uniform(-1.0, 1.0), random.uniform(-1.0, 1.0)};
        const double l = norm(v);
        if (l > 0.1 && l <= 1.0) {
            return v * (1.0 / l);
        }
    }
}

// How far to move the range lo..hi so that it lies within margin..extent - margin.
double shiftInto(double lo, double hi, int extent, double margin)
{
    if (lo < margin) {
        return margin - lo;
    }
    if (hi > extent - margin) {
        return std::max(extent - margin - hi, margin - lo);
    }
    return 0.0;
}

// A curve as a fine polyline, walked by arc length.
class Path {
public:
    void add(Point p)
    {
        if (!points_.empty()) {
            total_ += norm(p - points_.back());
        }
        points_.push_back(p);
        distances_.push_back(total_);
    }

    // A quadratic Bezier curve from the last point through the pull of `control` to `end`.
    void curveTo(Point control, Point end)
    {
        const Point start = points_.back();
        constexpr int kPieces = 24;
        for (int i = 1; i <= kPieces; ++i) {
            const double t = static_cast<double>(i) / kPieces;
            const double u = 1.0 - t;
            add(start * (u * u) + control * (2.0 * u * t) + end * (t * t));
        }
    }

    double length() const { return total_; }
    Point start() const { return points_.front(); }

    // Moves the whole curve so that it keeps `margin` from the edges of a
    // square design `extent` a side (as far as it fits).
    void fitInto(int extent, double margin)
    {
        double minX = points_.front().x, maxX = minX, minY = points_.front().y, maxY = minY;
        for (const Point& p : points_) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        const Point shift{shiftInto(minX, maxX, extent, margin), shiftInto(minY, maxY, extent, margin)};
        for (Point& p : points_) {
            p = p + shift;
        }
    }

    // The point at arc length d, and the unit direction of the curve there.
    Point pointAt(double d, Point* direction) const
    {
        const auto at = std::upper_bound(distances_.begin(), distances_.end(), d);
        std::size_t i = static_cast<std::size_t>(at - distances_.begin());
        i = std::clamp<std::size_t>(i, 1, points_.size() - 1);
        const Point a = points_[i - 1];
        const Point b = points_[i];
        const double piece = distances_[i] - distances_[i - 1];
        const double t = piece > 0.0 ? std::clamp((d - distances_[i - 1]) / piece, 0.0, 1.0) : 0.0;
        if (direction != nullptr) {
            *direction = piece > 0.0 ? (b - a) * (1.0 / piece) : Point{1.0, 0.0};
        }
        return a + (b - a) * t;
    }

private:
    std::vector<Point> points_;
    std::vector<double> distances_;
    double total_ = 0.0;
};

// Appends stitch records until the design holds the number asked for.
class DesignWriter {
public:
    DesignWriter(int stitchCount, int extent) : limit_(static_cast<std::size_t>(stitchCount)), extent_(extent)
    {
        stitches_.reserve(limit_);
    }

    // One record is kept back for the end record.
    bool full() const { return stitches_.size() + 1 >= limit_; }
    Point current() const { return current_; }

    void stitch(Point p, unsigned kinds = VStitch::Normal)
    {
        if (full()) {
            return;
        }
        current_ = clampToDesign(p);
        stitches_.emplace_back(toUnits(current_.x), toUnits(current_.y), kinds, colour_);
    }

    void sequin(Point p, unsigned short radius, unsigned short angle, const VGUIDWrapper& shape)
    {
        stitch(p, VStitch::DropSequin);
        if (!stitches_.empty() && stitches_.back().isDropSequin()) {
            stitches_.back().setSequinXRadius(radius);
            stitches_.back().setSequinYRadius(radius);
            stitches_.back().setSequinAngle(angle);
            stitches_.back().setSequinShape(shape);
        }
    }

    // Moves the frame to p: a trim first when asked, then jumps of at most 12.1 mm.
    void travelTo(Point p, bool trim)
    {
        if (trim) {
            stitch(current_, VStitch::Trim);
        }
        constexpr double kLongestJump = 121.0;
        const Point target = clampToDesign(p);
        const double distance = norm(target - current_);
        const int jumps = std::max(1, static_cast<int>(std::ceil(distance / kLongestJump)));
        const Point from = current_;
        for (int i = 1; i <= jumps; ++i) {
            stitch(from + (target - from) * (static_cast<double>(i) / jumps), VStitch::Jump);
        }
    }

    // The first colour needs no colour-change record.
    void changeColour(unsigned char colour)
    {
        colour_ = colour;
        if (!stitches_.empty()) {
            stitch(current_, VStitch::ColorChange);
        }
    }

    std::vector<VStitch> finish()
    {
        while (stitches_.size() + 1 < limit_) {
            stitch(current_, VStitch::Jump);
        }
        if (stitches_.size() < limit_) {
            stitches_.emplace_back(toUnits(current_.x), toUnits(current_.y), VStitch::EndRewind, colour_);
        }
        return std::move(stitches_);
    }

private:
    Point clampToDesign(Point p) const
    {
        const double hi = extent_;
        return {std::clamp(p.x, 0.0, hi), std::clamp(p.y, 0.0, hi)};
    }

    static short toUnits(double v) { return static_cast<short>(std::floor(v + 0.5)); }

    std::size_t limit_;
    int extent_;
    std::vector<VStitch> stitches_;
    Point current_{0.0, 0.0};
    unsigned char colour_ = 0;
};

// A smooth curve of `pieces` bends, `span` design units from end to end or so.
Path randomCurve(Random& random, Point start, double span, int pieces)
{
    Path path;
    path.add(start);
    Point at = start;
    Point heading = randomDirection(random);
    for (int i = 0; i < pieces; ++i) {
        const double reach = span / pieces;
        const Point bend = randomDirection(random);
        const Point control = at + heading * (reach * 0.5) + bend * (reach * 0.3);
        const Point end = at + heading * reach + bend * (reach * 0.25);
        path.curveTo(control, end);
        heading = (end - control) * (1.0 / std::max(norm(end - control), 1e-9));
        at = end;
    }
    return path;
}

// Zig-zag across the curve: one stitch across the column, one back, 0.4 mm on.
void satinColumn(DesignWriter& out, Random& random, const Path& path)
{
    const double width = random.uniform(10.0, 70.0);
    constexpr double kSpacing = 4.0;
    bool left = true;
    for (double d = 0.0; d <= path.length() && !out.full(); d += kSpacing) {
        Point direction;
        const Point centre = path.pointAt(d, &direction);
        const Point normal{-direction.y, direction.x};
        out.stitch(centre + normal * (left ? width * 0.5 : -width * 0.5));
        left = !left;
    }
}

// A turned rectangle filled with back-and-forth rows.
struct FillArea {
    Point corner;
    Point along;   // unit direction of the rows
    Point across;  // unit direction from row to row
    double rowLength;
    double depth;
    double stitchLength;

    void fitInto(int extent, double margin)
    {
        const Point corners[] = {corner, corner + along * rowLength, corner + across * depth,
                                 corner + along * rowLength + across * depth};
        double minX = corner.x, maxX = minX, minY = corner.y, maxY = minY;
        for (const Point& p : corners) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        corner = corner + Point{shiftInto(minX, maxX, extent, margin), shiftInto(minY, maxY, extent, margin)};
    }
};

FillArea randomFillArea(Random& random, Point corner)
{
    const Point along = randomDirection(random);
    return {corner,
            along,
            {-along.y, along.x},
            random.uniform(100.0, 400.0),
            random.uniform(60.0, 300.0),
            random.uniform(30.0, 70.0)};
}

// Rows 0.4 mm apart, the stitch ends staggered by a third of a stitch from
// row to row. Every other row stops 1 mm short at both ends, so that the
// stitches that turn from row to row are 1 mm long too.
void fillArea(DesignWriter& out, const FillArea& area)
{
    constexpr double kRowSpacing = 4.0;
    constexpr double kShortest = 10.0;
    int row = 0;
    for (double y = 0.0; y <= area.depth && !out.full(); y += kRowSpacing, ++row) {
        const Point rowStart = area.corner + area.across * y;
        const double first = row % 2 == 0 ? 0.0 : kShortest;
        const double last = area.rowLength - first;
        std::vector<double> stops{first};
        for (double x = area.stitchLength * (row % 3) / 3.0; x < last; x += area.stitchLength) {
            if (x - stops.back() >= kShortest && last - x >= kShortest) {
                stops.push_back(x);
            }
        }
        stops.push_back(last);
        if (row % 2 == 1) {
            std::reverse(stops.begin(), stops.end());
        }
        for (double x : stops) {
            out.stitch(rowStart + area.along * x);
        }
    }
}

void runningStitch(DesignWriter& out, Random& random, const Path& path)
{
    const double stitchLength = random.uniform(15.0, 30.0);
    for (double d = 0.0; d <= path.length() && !out.full(); d += stitchLength) {
        out.stitch(path.pointAt(d, nullptr));
    }
}

// Sequins along a curve: each dropped on its point and tacked down by two
// stitches 1 mm to the side, then on to the next.
void sequinRun(DesignWriter& out, Random& random, const Path& path, const std::vector<VGUIDWrapper>& shapes)
{
    const auto radius = static_cast<unsigned short>(random.between(15, 30));
    const auto angle = static_cast<unsigned short>(random.between(0, 360));
    const VGUIDWrapper shape =
        shapes.empty() ? VGUIDWrapper()
                       : shapes[static_cast<std::size_t>(random.between(0, static_cast<int>(shapes.size()) - 1))];
    out.stitch(path.pointAt(0.0, nullptr), VStitch::Normal | VStitch::SequinStart);
    for (double d = radius; d <= path.length() && !out.full(); d += 2.0 * radius + 4.0) {
        Point direction;
        const Point centre = path.pointAt(d, &direction);
        const Point normal{-direction.y, direction.x};
        out.sequin(centre, radius, angle, shape);
        out.stitch(centre + normal * 10.0);
        out.stitch(centre + direction * 10.0);
    }
    out.stitch(out.current(), VStitch::Normal | VStitch::SequinEnd);
}

enum class ObjectKind { Satin, Fill, Running, Sequins };

ObjectKind pickKind(Random& random, double sequinShare)
{
    if (random.chance(sequinShare)) {
        return ObjectKind::Sequins;
    }
    const double kind = random.uniform(0.0, 1.0);
    return kind < 0.35 ? ObjectKind::Satin : kind < 0.7 ? ObjectKind::Fill : ObjectKind::Running;
}

// To the start of the next object: a near object is reached by jumps alone,
// a far one after a trim. The first object starts the design where it is.
void moveTo(DesignWriter& out, Point start, bool first, bool near)
{
    if (!first) {
        out.travelTo(start, !near);
    }
}

Point randomPlace(Random& random, int extent, double margin)
{
    return {random.uniform(margin, extent - margin), random.uniform(margin, extent - margin)};
}

}  // namespace

ThreadPalette benchPalette()
{
    // Lightness (on the 0..240 scale of the colour conversion) in the comments.
    return ThreadPalette{
        GColor(0, 0, 0),        // 0: black
        GColor(12, 6, 2),       // 7: very dark brown
        GColor(0, 0, 60),       // 28: navy
        GColor(0, 40, 10),      // 19: bottle green
        GColor(200, 20, 30),    // 103: red
        GColor(30, 140, 60),    // 80: green
        GColor(20, 60, 180),    // 94: blue
        GColor(128, 128, 128),  // 120: mid grey
        GColor(120, 180, 230),  // 164: sky blue
        GColor(240, 150, 180),  // 184: pink
        GColor(250, 240, 150),  // 188: light yellow
        GColor(255, 210, 220),  // 219: pale pink
        GColor(200, 225, 250),  // 212: pale blue
        GColor(255, 250, 240),  // 233: cream, near white
        GColor(255, 255, 255),  // 240: white
    };
}

SyntheticDesign generateDesign(const DesignRecipe& recipe)
{
    Random random(recipe.seed);
    SyntheticDesign design;
    design.palette = benchPalette();
    const int colours = design.palette.length();
    DesignWriter out(recipe.stitchCount, recipe.extent);
    constexpr double kMargin = 40.0;

    bool first = true;
    while (!out.full()) {
        if (!first) {
            out.travelTo(out.current(), true);
        }
        out.changeColour(static_cast<unsigned char>(random.between(0, colours - 1)));
        const int objects = random.between(2, 6);
        for (int i = 0; i < objects && !out.full(); ++i) {
            // The next object starts near the last one about half the time.
            const bool near = !first && random.chance(0.5);
            const Point hint = near ? out.current() + randomDirection(random) * random.uniform(20.0, 110.0)
                                    : randomPlace(random, recipe.extent, kMargin);
            const auto curve = [&](double shortest, double longest, int pieces) {
                Path path = randomCurve(random, hint, random.uniform(shortest, longest), pieces);
                path.fitInto(recipe.extent, kMargin);
                moveTo(out, path.start(), first, near);
                return path;
            };
            switch (pickKind(random, recipe.sequinShare)) {
            case ObjectKind::Satin:
                satinColumn(out, random, curve(100.0, 400.0, 2));
                break;
            case ObjectKind::Fill: {
                FillArea area = randomFillArea(random, hint);
                area.fitInto(recipe.extent, kMargin);
                moveTo(out, area.corner, first, near);
                fillArea(out, area);
                break;
            }
            case ObjectKind::Running:
                runningStitch(out, random, curve(150.0, 600.0, 3));
                break;
            case ObjectKind::Sequins:
                sequinRun(out, random, curve(150.0, 500.0, 2), recipe.sequinShapes);
                break;
            }
            first = false;
        }
    }
    design.stitches = out.finish();
    return design;
}

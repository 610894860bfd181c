#include "api/DemoDesign.h"

#include "platform/GSequinShapeTable.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace draw3d {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Point {
    double x;
    double y;
};

Point along(Point a, Point b, double t)
{
    return Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

double distance(Point a, Point b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

// Lays the stitches one after another, as a digitizer would.
class DemoBuilder {
public:
    void stitch(Point p, unsigned kinds = VStitch::Normal)
    {
        VStitch s(static_cast<short>(std::lround(p.x)), static_cast<short>(std::lround(p.y)), kinds, colour_);
        design.stitches.push_back(s);
        at_ = p;
    }

    // Running stitches along a polyline, about `length` apart.
    void run(const std::vector<Point>& path, double length)
    {
        for (std::size_t i = 1; i < path.size(); ++i) {
            const int steps = std::max(1, static_cast<int>(std::ceil(distance(path[i - 1], path[i]) / length)));
            for (int k = 1; k <= steps; ++k) {
                stitch(along(path[i - 1], path[i], static_cast<double>(k) / steps));
            }
        }
    }

    // Moves the frame without sewing, in moves a machine can make, and cuts the thread.
    void travel(Point to)
    {
        const int steps = std::max(1, static_cast<int>(std::ceil(distance(at_, to) / 120.0)));
        const Point from = at_;
        for (int k = 1; k <= steps; ++k) {
            stitch(along(from, to, static_cast<double>(k) / steps), VStitch::Jump);
        }
        stitch(to, VStitch::Trim);
        stitch(to);
    }

    void changeColour(unsigned char colour)
    {
        colour_ = colour;
        stitch(at_, VStitch::ColorChange);
    }

    // A satin column: zigzag between two rails, t from 0 to 1, `spacing` apart along the column.
    void satin(const std::function<Point(double)>& left, const std::function<Point(double)>& right, double length,
               double spacing)
    {
        const int steps = std::max(2, static_cast<int>(length / spacing));
        for (int k = 0; k <= steps; ++k) {
            const double t = static_cast<double>(k) / steps;
            stitch(k % 2 == 0 ? left(t) : right(t));
        }
    }

    // A fill of a circle: rows `spacing` apart sewn back and forth, stitches
    // `length` long, shifted row by row so that the needle holes do not line up.
    void fillCircle(Point centre, double radius, double spacing, double length)
    {
        int row = 0;
        for (double dy = -radius + spacing * 0.5; dy < radius; dy += spacing, ++row) {
            const double half = std::sqrt(radius * radius - dy * dy);
            const double y = centre.y + dy;
            const double shift = length * ((row % 3) / 3.0);
            const bool rightwards = row % 2 == 0;
            const double start = rightwards ? centre.x - half : centre.x + half;
            const double end = rightwards ? centre.x + half : centre.x - half;
            const double direction = rightwards ? 1.0 : -1.0;
            stitch(Point{start, y});
            for (double x = start + direction * (shift + length * 0.5); direction * (end - x) > length * 0.3;
                 x += direction * length) {
                stitch(Point{x, y});
            }
            stitch(Point{end, y});
        }
    }

    Point at() const { return at_; }

    Design design;

private:
    unsigned char colour_ = 0;
    Point at_{0.0, 0.0};
};

VGUIDWrapper shapeNamed(const char* name)
{
    for (const GSequinShapeTable::Entry& entry : gSequinShapeManager.list()) {
        if (entry.name == name) {
            return entry.identifier;
        }
    }
    return VGUIDWrapper::roundShape();
}

Point polar(Point centre, double radius, double angle)
{
    return Point{centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
}

// A leaf or petal as a satin column along a straight axis, widest in the middle.
void leafColumn(DemoBuilder& builder, Point base, double angle, double inner, double outer, double halfWidth)
{
    const Point across{-std::sin(angle), std::cos(angle)};
    auto rail = [=](double side) {
        return [=](double t) {
            const Point axis = polar(base, inner + (outer - inner) * t, angle);
            const double w = halfWidth * std::pow(std::sin(kPi * t), 0.7) + 6.0;
            return Point{axis.x + across.x * w * side, axis.y + across.y * w * side};
        };
    };
    builder.satin(rail(1.0), rail(-1.0), outer - inner, 2.0);
}

}  // namespace

Design demoDesign()
{
    DemoBuilder b;
    b.design.unitsPerMillimetre = 10.0;
    b.design.threads = {
        ThreadProperty(GColor(46, 125, 50), "Fern Green"),
        ThreadProperty(GColor(200, 30, 70), "Raspberry"),
        ThreadProperty(GColor(250, 185, 20), "Sunflower"),
        ThreadProperty(GColor(30, 70, 160), "Royal Blue"),
        ThreadProperty(GColor(110, 40, 140), "Purple"),
    };
    const Point flower{0.0, -120.0};

    // Stem in running stitch, then two satin leaves.
    std::vector<Point> stem;
    for (int k = 0; k <= 12; ++k) {
        const double t = k / 12.0;
        stem.push_back(Point{40.0 * std::sin(t * kPi * 1.2), 470.0 - t * 520.0});
    }
    b.stitch(stem.front());
    b.run(stem, 25.0);
    b.travel(Point{10.0, 300.0});
    leafColumn(b, Point{10.0, 300.0}, kPi * 1.15, 0.0, 200.0, 45.0);
    b.travel(Point{25.0, 200.0});
    leafColumn(b, Point{25.0, 200.0}, -kPi * 0.15, 0.0, 190.0, 40.0);

    // Petals, each its own satin column, travelling between them.
    b.changeColour(1);
    const int petals = 6;
    for (int i = 0; i < petals; ++i) {
        const double angle = -kPi / 2.0 + 2.0 * kPi * i / petals;
        b.travel(polar(flower, 55.0, angle));
        leafColumn(b, flower, angle, 55.0, 235.0, 48.0);
    }

    // The centre, filled.
    b.changeColour(2);
    b.travel(Point{flower.x, flower.y - 70.0});
    b.fillCircle(flower, 72.0, 3.6, 28.0);

    // A double running-stitch ground line.
    b.changeColour(3);
    std::vector<Point> ground;
    for (int k = 0; k <= 24; ++k) {
        const double x = -380.0 + k * (760.0 / 24);
        ground.push_back(Point{x, 520.0 + 18.0 * std::sin(x / 60.0)});
    }
    b.travel(ground.front());
    b.run(ground, 30.0);
    std::reverse(ground.begin(), ground.end());
    b.run(ground, 30.0);

    // A sequin run along an arc above the flower: round sequins between shaped ones.
    b.changeColour(4);
    const VGUIDWrapper shapes[] = {VGUIDWrapper::roundShape(), shapeNamed("star"), VGUIDWrapper::roundShape(),
                                   shapeNamed("heart"), VGUIDWrapper::roundShape(), shapeNamed("flower")};
    const Point arcCentre{0.0, -80.0};
    b.travel(polar(arcCentre, 330.0, kPi * 1.1));
    b.stitch(b.at(), VStitch::SequinStart);
    const int sequins = 13;
    for (int i = 0; i < sequins; ++i) {
        const double angle = kPi * (1.1 + 0.8 * i / (sequins - 1));
        b.stitch(polar(arcCentre, 330.0, angle), VStitch::DropSequin);
        VStitch& sequin = b.design.stitches.back();
        sequin.setSequinXRadius(25);
        sequin.setSequinYRadius(25);
        sequin.setSequinShape(shapes[i % 6]);
    }
    b.stitch(b.at(), VStitch::SequinEnd);
    b.stitch(b.at(), VStitch::EndRewind);
    return b.design;
}

}  // namespace draw3d

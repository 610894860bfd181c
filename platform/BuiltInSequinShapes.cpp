#include "platform/GSequinShapeTable.h"

#include <cmath>
#include <utility>

// The shapes every table made by withBuiltInShapes starts with. Outlines are
// drawn about (0, 0) in a box about 20 units across, y growing downwards as
// on the screen; their identifiers never change.
namespace {

constexpr double kPi = 3.14159265358979323846;
// Control-point distance of a quarter circle drawn as one cubic, per unit of radius.
constexpr double kQuarterCircle = 0.5522847498307936;

DPoint onCircle(double radius, double degrees)
{
    const double a = degrees * kPi / 180.0;
    return DPoint(radius * std::cos(a), radius * std::sin(a));
}

SimplePath circle(double cx, double cy, double r)
{
    const double k = r * kQuarterCircle;
    SimplePath path;
    path.moveTo(cx + r, cy);
    path.cubicTo(cx + r, cy + k, cx + k, cy + r, cx, cy + r);
    path.cubicTo(cx - k, cy + r, cx - r, cy + k, cx - r, cy);
    path.cubicTo(cx - r, cy - k, cx - k, cy - r, cx, cy - r);
    path.cubicTo(cx + k, cy - r, cx + r, cy - k, cx + r, cy);
    path.close();
    return path;
}

SimplePath polygon(const std::vector<DPoint>& corners)
{
    SimplePath path;
    path.moveTo(corners.front().x, corners.front().y);
    for (std::size_t i = 1; i < corners.size(); ++i) {
        path.lineTo(corners[i].x, corners[i].y);
    }
    path.close();
    return path;
}

// Corners on a circle, every step degrees from the first; radii alternate
// through the list given.
std::vector<DPoint> cornersOnCircle(int count, double firstDegrees, const std::vector<double>& radii)
{
    std::vector<DPoint> corners;
    for (int i = 0; i < count; ++i) {
        corners.push_back(onCircle(radii[static_cast<std::size_t>(i) % radii.size()],
                                   firstDegrees + 360.0 * i / count));
    }
    return corners;
}

SimplePath heart()
{
    SimplePath path;
    path.moveTo(0.0, -4.0);
    path.cubicTo(-1.5, -8.5, -10.0, -9.0, -10.0, -2.5);
    path.cubicTo(-10.0, 3.0, -3.5, 5.5, 0.0, 10.0);
    path.cubicTo(3.5, 5.5, 10.0, 3.0, 10.0, -2.5);
    path.cubicTo(10.0, -9.0, 1.5, -8.5, 0.0, -4.0);
    path.close();
    return path;
}

// Six petals, each a cubic bulging out between two neighbouring points of an inner ring.
SimplePath flower()
{
    constexpr int kPetals = 6;
    constexpr double kInner = 3.0;
    constexpr double kBulge = 13.0;
    const DPoint start = onCircle(kInner, -90.0);
    SimplePath path;
    path.moveTo(start.x, start.y);
    for (int i = 0; i < kPetals; ++i) {
        const double from = -90.0 + 360.0 * i / kPetals;
        const double to = from + 360.0 / kPetals;
        const DPoint c1 = onCircle(kBulge, from - 8.0);
        const DPoint c2 = onCircle(kBulge, to + 8.0);
        const DPoint end = onCircle(kInner, to);
        path.cubicTo(c1.x, c1.y, c2.x, c2.y, end.x, end.y);
    }
    path.close();
    return path;
}

// A round body about (−2, 0) drawn out to a point at (10, 0); the hole sits in
// the body, off the middle of the outline.
SimplePath teardrop()
{
    const double k = 6.0 * kQuarterCircle;
    SimplePath path;
    path.moveTo(10.0, 0.0);
    path.cubicTo(6.0, 2.5, 2.0, 6.0, -2.0, 6.0);
    path.cubicTo(-2.0 - k, 6.0, -8.0, k, -8.0, 0.0);
    path.cubicTo(-8.0, -k, -2.0 - k, -6.0, -2.0, -6.0);
    path.cubicTo(2.0, -6.0, 6.0, -2.5, 10.0, 0.0);
    path.close();
    return path;
}

// The outline is path 0, the hole path 1.
VSequinShape withHole(const VGUIDWrapper& identifier, const char* name, SimplePath outline, SimplePath hole,
                      bool eccentric)
{
    VSequinShape::Paths paths;
    paths.emplace_back(std::move(outline));
    paths.emplace_back(std::move(hole));
    return VSequinShape(identifier, name, std::move(paths), 1, eccentric);
}

VGUIDWrapper fixed(const char* text)
{
    return VGUIDWrapper(std::string_view(text));
}

}  // namespace

GSequinShapeTable GSequinShapeTable::withBuiltInShapes()
{
    GSequinShapeTable table;
    table.add(withHole(VGUIDWrapper::roundShape(), "round", circle(0.0, 0.0, 10.0), circle(0.0, 0.0, 2.0), false));
    table.add(withHole(fixed("e85b6953-f065-44ed-9dc9-9d0724a8ebd3"), "hexagon",
                       polygon(cornersOnCircle(6, 0.0, {10.0})), circle(0.0, 0.0, 2.0), false));
    table.add(withHole(fixed("02ff67b5-2577-4033-beba-69aba63b3536"), "square",
                       polygon({{-10.0, -10.0}, {10.0, -10.0}, {10.0, 10.0}, {-10.0, 10.0}}),
                       circle(0.0, 0.0, 2.0), false));
    table.add(withHole(fixed("0d91be3c-d8ff-4cdc-834b-4f7f17402d22"), "star",
                       polygon(cornersOnCircle(10, -90.0, {10.0, 4.0})), circle(0.0, 0.0, 1.5), false));
    table.add(withHole(fixed("14110998-acc3-47e6-951a-52558ceea68a"), "heart", heart(), circle(0.0, -0.5, 2.0),
                       false));
    table.add(withHole(fixed("8a4949ae-730d-4a25-b898-1768edf48310"), "flower", flower(), circle(0.0, 0.0, 1.5),
                       false));
    table.add(withHole(fixed("a4a65c5c-9995-4ab2-91a9-3590eb836c84"), "teardrop", teardrop(),
                       circle(-2.0, 0.0, 1.5), true));
    return table;
}

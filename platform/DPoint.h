/*
 * A plain value type whose sum, difference and scaling work on each coordinate and return a new
 * point.
 */
#pragma once

// A point, or a displacement, of the plane in doubles.
struct DPoint {
    double x = 0.0;
    double y = 0.0;

    DPoint() = default;
    DPoint(double px, double py) : x(px), y(py) {}

    // Exact, with no tolerance; a NaN coordinate makes a point unequal even to itself.
    bool operator==(const DPoint& other) const { return x == other.x && y == other.y; }
    bool operator!=(const DPoint& other) const { return !(*this == other); }
};

inline DPoint operator+(const DPoint& a, const DPoint& b)
{
    return DPoint(a.x + b.x, a.y + b.y);
}

inline DPoint operator-(const DPoint& a, const DPoint& b)
{
    return DPoint(a.x - b.x, a.y - b.y);
}

inline DPoint operator*(const DPoint& p, double factor)
{
    return DPoint(p.x * factor, p.y * factor);
}

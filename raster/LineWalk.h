#pragma once

#include <cmath>

namespace raster {

// Pixel indices from doubles that are already whole (floor and ceil
// results), or are to be made whole with floor or ceil. The callers keep the
// values within int range, where truncation toward zero and one step back
// (below zero) or on (above it) give floor and ceil exactly, without the
// longer chain of a double floor or ceil before the conversion.
inline int floorIndex(double v)
{
    const int truncated = static_cast<int>(v);
    return truncated - (static_cast<double>(truncated) > v ? 1 : 0);
}

inline int ceilIndex(double v)
{
    const int truncated = static_cast<int>(v);
    return truncated + (static_cast<double>(truncated) < v ? 1 : 0);
}

// Walks the lines (rows or columns) that cut a disc of radius r whose centre
// lies at c across them, outward from the centre, while the line's distance
// d from c is at most r; visit(line, s) gets each line with the half chord
// s = sqrt(r * r - d * d). The caller keeps c within int range.

template <typename Visit>
void forDiscLinesUp(double c, double r, Visit visit)
{
    for (int line = ceilIndex(c); std::fabs(line - c) <= r; ++line) {
        const double d = line - c;
        visit(line, std::sqrt(r * r - d * d));
    }
}

template <typename Visit>
void forDiscLinesDown(double c, double r, Visit visit)
{
    for (int line = floorIndex(c); std::fabs(c - line) <= r; --line) {
        const double d = c - line;
        visit(line, std::sqrt(r * r - d * d));
    }
}

// Up from ceil(c), then down from floor(c): a whole c visits its line twice.
template <typename Visit>
void forDiscLines(double c, double r, Visit visit)
{
    forDiscLinesUp(c, r, visit);
    forDiscLinesDown(c, r, visit);
}

}  // namespace raster

#pragma once

#include <cmath>

// The smaller of two values; a NaN first value gives the second.
inline double min(double a, double b)
{
    return a < b ? a : b;
}

// Whether a value lies strictly within tolerance of zero.
inline bool IS_ZERO(double value, double tolerance)
{
    return std::fabs(value) < tolerance;
}

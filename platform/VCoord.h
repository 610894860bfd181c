/*
 * Stores a coordinate pair with writable access to each part, exact comparison and distances
 * computed in double.
 */
#pragma once

#include <cmath>

// An integer point of a design.
template <typename T>
class VCoord {
public:
    VCoord() = default;
    VCoord(T x, T y) : x_(x), y_(y) {}

    T& xval() { return x_; }
    T& yval() { return y_; }
    const T& xval() const { return x_; }
    const T& yval() const { return y_; }

    double squaredDistance(const VCoord& other) const
    {
        // Converting before subtracting keeps the difference of far-apart integers from
        // overflowing T.
        const double dx = static_cast<double>(other.x_) - static_cast<double>(x_);
        const double dy = static_cast<double>(other.y_) - static_cast<double>(y_);
        return dx * dx + dy * dy;
    }
    double distance(const VCoord& other) const { return std::sqrt(squaredDistance(other)); }

    bool operator==(const VCoord& other) const { return x_ == other.x_ && y_ == other.y_; }
    bool operator!=(const VCoord& other) const { return !(*this == other); }

private:
    // The braces zero both parts, so a default-made point is (0, 0).
    T x_{};
    T y_{};
};

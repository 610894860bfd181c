#pragma once

#include "platform/Export.h"

// An RGB colour. As an unsigned long it is a colour reference:
// red in the low byte, green in the next, blue in the third.
class DRAW3D_API GColor {
public:
    GColor() = default;
    GColor(unsigned char red, unsigned char green, unsigned char blue)
        : red_(red), green_(green), blue_(blue)
    {
    }
    explicit GColor(unsigned long colorRef)
        : red_(static_cast<unsigned char>(colorRef & 0xFF)),
          green_(static_cast<unsigned char>((colorRef >> 8) & 0xFF)),
          blue_(static_cast<unsigned char>((colorRef >> 16) & 0xFF))
    {
    }

    operator unsigned long() const
    {
        return static_cast<unsigned long>(red_) | static_cast<unsigned long>(green_) << 8 |
               static_cast<unsigned long>(blue_) << 16;
    }

    unsigned char red() const { return red_; }
    unsigned char green() const { return green_; }
    unsigned char blue() const { return blue_; }

    bool operator==(const GColor& other) const
    {
        return red_ == other.red_ && green_ == other.green_ && blue_ == other.blue_;
    }
    bool operator!=(const GColor& other) const { return !(*this == other); }

    static const GColor White;
    static const GColor MediumGrey;

private:
    unsigned char red_ = 0;
    unsigned char green_ = 0;
    unsigned char blue_ = 0;
};

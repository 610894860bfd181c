#pragma once

// The Windows side of the device context: reading a real GDI device's
// mapping and pixels, and writing pixels back with a raster operation. Only
// the Windows build compiles this folder.

#include "platform/DrawBuffer.h"

namespace gdi {

// How a device context maps logical units to device pixels, per axis:
// device = (logical - origin) * scale. A scale below zero is an axis that
// runs the other way on the device (up, or right to left).
struct Mapping {
    double originX;
    double originY;
    double scaleX;
    double scaleY;
};

// The mapping of the DC's mapping mode, window and viewport, and of its world
// transform in the advanced graphics mode. Throws std::invalid_argument for a
// handle that is not a device context, and for a world transform that turns
// or shears, which no origin and scale per axis can give.
Mapping readMapping(HDC dc);

// Where GDI itself puts a logical rectangle: the device pixel of its
// top-left corner on the device, whichever logical corner lands there. False
// when the rectangle lies beyond the logical coordinates GDI takes.
bool deviceCorner(HDC dc, int x, int y, int width, int height, int& left, int& top);

// The device pixels of the rectangle of width x height pixels at (left, top)
// into the buffer, whose size is the rectangle's; mirrored left to right or
// top to bottom as asked. Pixels off the device's surface read as zero.
void readPixels(HDC dc, int left, int top, bool mirrorX, bool mirrorY, DrawBuffer& buffer);

// The buffer onto the rectangle at (left, top), mirrored as asked, combined
// with the device's pixels by the raster operation rop. Returns 0, or -1 when
// the device refuses.
int writePixels(HDC dc, int left, int top, bool mirrorX, bool mirrorY, const DrawBuffer& buffer,
                unsigned long rop);

}  // namespace gdi

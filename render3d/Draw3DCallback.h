#pragma once

#include "stitchstate/StitchDrawState.h"

class Draw3D;
class ThreadPalette;

// Turns the interpreter's events into renderer calls: sewn stitches into
// moveTo / lineTo, colour changes into setColor through the palette, sequins
// into drawSequinShape or drawCircle. Markers and needle points leave no mark;
// chain and moss stitches keep the base class's plain-thread defaults.
class Draw3DCallback final : public StitchDrawState::Callback {
public:
    Draw3DCallback(Draw3D* draw3d, ThreadPalette* palette) : draw3d(draw3d), palette(palette) {}

    // The colour reference of palette entry `index`; entry 0 stands in for an
    // index beyond the palette, and black for an empty or missing palette.
    static unsigned long paletteColor(const ThreadPalette* palette, int index);

    void drawStitch(VStitch* from, VStitch* to, int flag) override;
    void changeColor(unsigned char color) override;
    void drawMarker(const VCoord<short>& point, int kind) override;
    void drawNeedlePoint(const VCoord<short>& point) override;
    void drawBadLengthPoint(const VCoord<short>& point) override;
    void drawSequin(const VCoord<short>& point, double xRadius, double yRadius, int proportional, double holeRadius,
                    char needle, VGUIDWrapper* shape, double angle, double borderRadius) override;

    Draw3D* draw3d;
    ThreadPalette* palette;
};

// The renderer's longest-stitch setting as the interpreter takes it: lengths
// above the largest it can hold (the record's default among them) mean "no
// limit" and become that largest length; the rest are narrowed as they are.
short interpreterMaxStitchLength(int maxStitchLength);

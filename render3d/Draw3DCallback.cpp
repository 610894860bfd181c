/*
 * Turns the stitch interpreter's events into calls on one renderer. Colour changes pass through
 * the palette lookup to setColor, and the stitches and sequins that follow take that colour.
 * Marker, needle point and bad length events are dropped.
 */
#include "render3d/Draw3DCallback.h"

#include "platform/ThreadPalette.h"
#include "platform/VStitch.h"
#include "render3d/Draw3D.h"

#include <algorithm>

namespace {

constexpr int kLongestInterpreterLength = 32767;

}  // namespace

short interpreterMaxStitchLength(int maxStitchLength)
{
    // The cap comes before the cast: 0x7FFFFFFF narrowed directly would become -1, while here it
    // gives 32767.
    return static_cast<short>(std::min(maxStitchLength, kLongestInterpreterLength));
}

unsigned long Draw3DCallback::paletteColor(const ThreadPalette* palette, int index)
{
    if (palette == nullptr || palette->length() == 0) {
        return static_cast<unsigned long>(GColor());
    }
    if (index >= palette->length()) {
        index = 0;
    }
    return static_cast<unsigned long>((*palette)[index].getColour());
}

void Draw3DCallback::drawStitch(VStitch* from, VStitch* to, int flag)
{
    // Movements lay no thread, and leave the current point where it was.
    if (flag != 0) {
        return;
    }
    // Each sewn stitch sets its own start, so movements skipped before it cannot leave thread
    // across the gap.
    draw3d->moveTo(from->xval(), from->yval());
    draw3d->lineTo(to->xval(), to->yval());
}

void Draw3DCallback::changeColor(unsigned char color)
{
    draw3d->setColor(paletteColor(palette, color));
}

void Draw3DCallback::drawMarker(const VCoord<short>&, int) {}

void Draw3DCallback::drawNeedlePoint(const VCoord<short>&) {}

void Draw3DCallback::drawBadLengthPoint(const VCoord<short>&) {}

void Draw3DCallback::drawSequin(const VCoord<short>& point, double xRadius, double yRadius, int proportional,
                                double holeRadius, char, VGUIDWrapper* shape, double angle, double)
{
    const double x = point.xval();
    const double y = point.yval();
    if (shape->isValid() && !shape->isCircle()) {
        draw3d->drawSequinShape(x, y, xRadius, yRadius, proportional, holeRadius, shape, angle);
    } else {
        // The circle takes xRadius alone; yRadius, the hole and the angle play no part.
        draw3d->drawCircle(x, y, xRadius);
    }
}

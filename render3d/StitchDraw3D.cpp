/*
 * Draws a stitch list by feeding it to an interpreter whose events come back to this renderer
 * through an adapter. The starting colour is set before the first stitch is executed.
 */
#include "render3d/StitchDraw3D.h"

#include "platform/VStitch.h"
#include "render3d/Draw3DCallback.h"

int StitchDraw3D::drawStitches(VStitch** stitches, int count, ThreadPalette* palette, int)
{
    if (count <= 0 || stitches == nullptr) {
        return 0;
    }
    // A missing first stitch names no colour: it starts in entry 0, like an index beyond the palette.
    const int firstColor = stitches[0] != nullptr ? stitches[0]->getColor() : 0;
    setColor(Draw3DCallback::paletteColor(palette, firstColor));

    Draw3DCallback adapter(this, palette);
    StitchDrawState interpreter = interpreterFor(*this, &adapter);

    int k = 0;
    while (k < count) {
        // A result of 0 means the stitch is not used up: the same one is given again until the
        // interpreter takes it.
        if (interpreter.execute(stitches[k]) != 0) {
            ++k;
        }
    }
    return 0;
}

// Recording uses this too, so both interpret a list under the same settings.
StitchDrawState interpreterFor(const StitchDraw3D& settings, StitchDrawState::Callback* callback)
{
    StitchDrawState interpreter(callback, 1);
    interpreter.setMaxStitchLength(interpreterMaxStitchLength(settings.maxStitchLength));
    interpreter.setNumJumpsPerTrim(static_cast<short>(settings.numJumpsPerTrim));
    interpreter.setJumpsAsSequins(settings.jumpsAsSequins);
    return interpreter;
}

#include "render3d/StitchDraw3D.h"

// The stitch-list driver is not built yet: no stitch is drawn.
int StitchDraw3D::drawStitches(VStitch**, int, ThreadPalette*, int)
{
    return 0;
}

#include "render3d/BufferDraw3D.h"
#include "shading/PixelShader.h"
#include "shading/ShadeTable.h"

// The colour of one thread pixel: brighter on the thread's middle line than at
// its edges, darker toward the ends of a stitch unless the end joins a stitch
// drawn just before. Everything here reads the state the last setUpSegment left.
// The steps themselves are PixelShader's (the lightness) and threadColorAt's
// (the colour of a lightness).

_DRAWRGBAQUAD BufferDraw3D::shadeAt(double x, double y) const
{
    if (shading.maskMode && !shading.ghostMode) {
        return shading.maskColor;
    }
    return shadeTables.forThread(shading.color, shading.colorHLS.lightness, shading.segmentHLS)[PixelShader(shading).lightnessAt(x, y)];
}

double BufferDraw3D::alongDistance(double x, double y) const
{
    return (x * shading.alongA + y * shading.alongB + shading.alongC) / shading.segmentLength;
}

double BufferDraw3D::endFactor(double along, double) const
{
    return PixelShader(shading).endFactor(along);
}

double BufferDraw3D::roundFactor(double, double across) const
{
    return PixelShader(shading).roundFactor(across);
}

_DRAWRGBAQUAD BufferDraw3D::shadeColor(double along, double across) const
{
    return threadColorAt(PixelShader(shading).lightness(along, across), shading.color, shading.colorHLS.lightness, shading.segmentHLS);
}

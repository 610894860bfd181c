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
    if (maskMode && !ghostMode) {
        return maskColor;
    }
    return shadeTables.forThread(color, colorHLS.lightness, segmentHLS)[PixelShader(*this).lightnessAt(x, y)];
}

double BufferDraw3D::alongDistance(double x, double y) const
{
    return (x * alongA + y * alongB + alongC) / segmentLength;
}

double BufferDraw3D::endFactor(double along, double) const
{
    return PixelShader(*this).endFactor(along);
}

double BufferDraw3D::roundFactor(double, double across) const
{
    return PixelShader(*this).roundFactor(across);
}

_DRAWRGBAQUAD BufferDraw3D::shadeColor(double along, double across) const
{
    return threadColorAt(PixelShader(*this).lightness(along, across), color, colorHLS.lightness, segmentHLS);
}

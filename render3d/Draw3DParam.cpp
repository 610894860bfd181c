/*
 * Sets a new record's defaults; the buffer is null and the view has no extent, so callers fill
 * both before Draw3D::Build.
 */
#include "render3d/Draw3DParam.h"

_DRAW3DPARAM::_DRAW3DPARAM()
    : buffer(nullptr),
      xMin(0.0),
      yMin(0.0),
      xMax(0.0),
      yMax(0.0),
      threadWidth(3.0),
      maxStitchLength(0x7FFFFFFF),
      minThreadPixels(2),
      maxThreadPixels(20),
      flatThreadPixels(9),
      numJumpsPerTrim(3),
      jumpsAsSequins(false),
      reservedA(2.3561944),
      reservedB(0.7853981),
      reservedC(0.6),
      flatWhenThin(false),
      repeatableVariation(true)
{
}

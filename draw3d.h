#pragma once

// draw3d: paints machine-embroidery designs as shaded, lit thread.
// Everything a caller of the library uses is declared here.

#include "platform/DrawBuffer.h"
#include "platform/Export.h"
#include "platform/GColor.h"
#include "platform/PixelFormat.h"
#include "platform/ThreadPalette.h"
#include "platform/VCoord.h"
#include "platform/VGUIDWrapper.h"
#include "platform/VStitch.h"
// Sequin shapes and the geometry they are made of.
#include "platform/DPoint.h"
#include "platform/GSequinShapeTable.h"
#include "platform/SimplePath.h"
#include "platform/V2DTrans.h"
#include "platform/VBezierCurve.h"
#include "platform/VHashablePointer.h"
#include "platform/VSequinShape.h"
#include "render3d/ContinuedDrawing.h"
#include "render3d/Draw3D.h"
#include "render3d/Draw3DParam.h"
#include "render3d/DrawingThreads.h"
#include "stitchstate/StitchDrawState.h"

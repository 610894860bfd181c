#pragma once

#include "platform/Export.h"

#include <cstdint>

class DrawBuffer;

// The drawing parameters that callers hand to the renderer. Callers outside
// the library fill it, so its layout is fixed: 104 bytes, 8-byte aligned.
struct DRAW3D_API _DRAW3DPARAM {
    _DRAW3DPARAM();

    DrawBuffer* buffer;              // pixel buffer to draw into; not owned
    alignas(8) double xMin;          // view, design units
    double yMin;
    double xMax;
    double yMax;
    double threadWidth;              // design units
    std::int32_t maxStitchLength;    // longest stitch drawn, design units
    std::int32_t minThreadPixels;    // least thread width on screen
    std::int32_t maxThreadPixels;    // greatest thread width on screen
    std::int32_t flatThreadPixels;   // width up to which a thin thread may be flat
    std::int32_t numJumpsPerTrim;    // handed to the stitch interpreter
    bool jumpsAsSequins;             // handed to the stitch interpreter
    alignas(8) double reservedA;     // carried, not consulted
    double reservedB;
    double reservedC;
    bool flatWhenThin;               // thin threads drawn flat
    bool repeatableVariation;        // lightness variation from the coordinates, not rand
};

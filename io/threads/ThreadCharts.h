#pragma once

#include "platform/Export.h"
#include "platform/ThreadPalette.h"

namespace draw3d {

// The fixed thread charts: a thread's colour, name and catalogue code by its
// chart index. An index the chart does not have gives a grey thread named
// after the index, so that a design still shows every colour block.
DRAW3D_IO_API ThreadProperty pecChartThread(long index);  // PEC and PES, indices 1 to 64
DRAW3D_IO_API bool isPecChartIndex(long index);
DRAW3D_IO_API ThreadProperty jefChartThread(long index);  // JEF, indices 1 to 78
DRAW3D_IO_API bool isJefChartIndex(long index);
DRAW3D_IO_API ThreadProperty husChartThread(long index);  // HUS, indices 0 to 28
ThreadProperty sewChartThread(long index);  // SEW, indices 1 to 78
ThreadProperty shvChartThread(long index);  // SHV, indices 0 to 42

}  // namespace draw3d

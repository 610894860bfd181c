#pragma once

#include "platform/ThreadPalette.h"

// The fixed thread charts: a thread's colour, name and catalogue code by its
// chart index. An index the chart does not have gives a grey thread named
// after the index, so that a design still shows every colour block.
ThreadProperty pecChartThread(long index);  // PEC and PES, indices 1 to 64
bool isPecChartIndex(long index);
ThreadProperty jefChartThread(long index);  // JEF, indices 1 to 78
bool isJefChartIndex(long index);
ThreadProperty husChartThread(long index);  // HUS, indices 0 to 28

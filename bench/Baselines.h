#pragma once

#include "bench/DrawList.h"
#include "platform/DrawBuffer.h"

// What a user would draw instead of shaded thread, over the same bands into
// the same buffer, for comparison.

// Every band filled in one flat colour, no shading: each row of the band (a
// segment with round ends, as wide as the thread) worked out once and filled
// with one store per pixel; each sequin a ring as wide as the thread.
void fillBandsFlat(const DrawList& list, DrawBuffer& picture);

#ifdef DRAW3D_BENCH_HAS_CAIRO
// Every band stroked by cairo with the thread's width and round caps,
// antialiased, one stroke per stitch in its colour; each sequin a stroked circle.
void strokeBandsWithCairo(const DrawList& list, DrawBuffer& picture);
#endif

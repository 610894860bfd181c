#pragma once

#include "shading/PixelShader.h"

// The shader's steps on four pixels at once with AVX instructions, each lane
// rounded exactly as the scalar operation rounds: the same lightness as
// PixelShader::lightnessAt, pixel for pixel.
#if defined(__x86_64__)
#define DRAW3D_HAVE_PIXEL_LANES 1

// Whether the processor runs the AVX instructions.
bool processorHasPixelLanes();

// lightness[i] = shader.lightnessAt(xs[i], ys[i]) for i < count, which is a
// multiple of four. Only on a processor that has the lanes.
void lightnessInLanes(const PixelShader& shader, const int* xs, const int* ys, int count, int* lightness);
#endif

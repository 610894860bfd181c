#pragma once

// The per-segment variation of a thread's lightness. pattern picks the rule
// (0 dark to 4 near white; anything else leaves the lightness as it is), r
// the step within it. Lightness below 40 is raised to 40 first; the result
// never exceeds 240.
unsigned char varyLightness(unsigned char l, int pattern, int r);

// As varyLightness with steps twice as large for patterns 0 to 2; pattern 3
// goes both ways, and pattern 4 takes finer steps on a flat segment.
unsigned char varyLightnessStrong(unsigned char l, int pattern, int r, bool flatSegment);

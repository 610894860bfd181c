/*
 * Pins the binary layout of _DRAW3DPARAM at compile time and the default value of its fields in
 * one test.
 */
#include "render3d/Draw3DParam.h"

#include <gtest/gtest.h>

#include <cstddef>

// Callers outside the library fill the record, so its layout is part of the interface.
static_assert(sizeof(_DRAW3DPARAM) == 104, "record size");
static_assert(alignof(_DRAW3DPARAM) == 8, "record alignment");
static_assert(offsetof(_DRAW3DPARAM, buffer) == 0, "buffer");
static_assert(offsetof(_DRAW3DPARAM, xMin) == 8, "xMin");
static_assert(offsetof(_DRAW3DPARAM, yMin) == 16, "yMin");
static_assert(offsetof(_DRAW3DPARAM, xMax) == 24, "xMax");
static_assert(offsetof(_DRAW3DPARAM, yMax) == 32, "yMax");
static_assert(offsetof(_DRAW3DPARAM, threadWidth) == 40, "threadWidth");
// Six members sit four bytes apart from 48 to 68, so the double after them starts at 72, a
// multiple of 8 as its alignment asks.
static_assert(offsetof(_DRAW3DPARAM, maxStitchLength) == 48, "maxStitchLength");
static_assert(offsetof(_DRAW3DPARAM, minThreadPixels) == 52, "minThreadPixels");
static_assert(offsetof(_DRAW3DPARAM, maxThreadPixels) == 56, "maxThreadPixels");
static_assert(offsetof(_DRAW3DPARAM, flatThreadPixels) == 60, "flatThreadPixels");
static_assert(offsetof(_DRAW3DPARAM, numJumpsPerTrim) == 64, "numJumpsPerTrim");
static_assert(offsetof(_DRAW3DPARAM, jumpsAsSequins) == 68, "jumpsAsSequins");
static_assert(offsetof(_DRAW3DPARAM, reservedA) == 72, "reservedA");
static_assert(offsetof(_DRAW3DPARAM, reservedB) == 80, "reservedB");
static_assert(offsetof(_DRAW3DPARAM, reservedC) == 88, "reservedC");
static_assert(offsetof(_DRAW3DPARAM, flatWhenThin) == 96, "flatWhenThin");
// The last flag occupies byte 97, and padding brings the record to 104, the next multiple of its
// alignment of 8.
static_assert(offsetof(_DRAW3DPARAM, repeatableVariation) == 97, "repeatableVariation");

TEST(Draw3DParam, DefaultsAreTheDocumentedValues)
{
    const _DRAW3DPARAM p;
    EXPECT_EQ(p.buffer, nullptr);
    EXPECT_EQ(p.xMin, 0.0);
    EXPECT_EQ(p.yMin, 0.0);
    EXPECT_EQ(p.xMax, 0.0);
    EXPECT_EQ(p.yMax, 0.0);
    EXPECT_EQ(p.threadWidth, 3.0);
    // The largest 32-bit int; interpreterMaxStitchLength turns this setting into 32767.
    EXPECT_EQ(p.maxStitchLength, 2147483647);
    EXPECT_EQ(p.minThreadPixels, 2);
    EXPECT_EQ(p.maxThreadPixels, 20);
    EXPECT_EQ(p.flatThreadPixels, 9);
    EXPECT_EQ(p.numJumpsPerTrim, 3);
    EXPECT_FALSE(p.jumpsAsSequins);
    // The comparison is exact, so the default has to be this very literal; one written with more
    // digits would fail.
    EXPECT_EQ(p.reservedA, 2.3561944);
    EXPECT_EQ(p.reservedB, 0.7853981);
    EXPECT_EQ(p.reservedC, 0.6);
    EXPECT_FALSE(p.flatWhenThin);
    EXPECT_TRUE(p.repeatableVariation);
}

#pragma once

#include "platform/DrawBuffer.h"

#include <gtest/gtest.h>

#include <string>

// Compares a picture with the reviewed golden picture tests/data/golden/NAME.png,
// bit for bit (blue, green, red and alpha of every pixel). On a mismatch or a
// missing golden picture the actual picture is written beside the test binary
// as NAME.actual.png for review. With DRAW3D_UPDATE_GOLDEN=1 in the environment
// the golden picture is (re)written instead; review it by eye before committing.
::testing::AssertionResult matchesGolden(const DrawBuffer& picture, const std::string& name);

// Writes a buffer as an 8-bit RGBA PNG; throws std::runtime_error on failure.
void writePngForTest(const DrawBuffer& picture, const std::string& path);

// Reads an 8-bit RGBA PNG written by writePngForTest; throws std::runtime_error on failure.
DrawBuffer readPngForTest(const std::string& path);

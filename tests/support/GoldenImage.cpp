/*
 * Tests a picture against its stored golden picture and reports the outcome as a GoogleTest
 * result. One environment variable chooses between rewriting the golden file and comparing with
 * it. A comparison fails on an unreadable golden picture, a different size or differing pixels,
 * checked in that order. The golden file is decoded first, so pixels are compared and not file
 * bytes.
 */
#include "support/GoldenImage.h"

#include <cstdlib>
#include <stdexcept>

namespace {

std::string goldenPath(const std::string& name)
{
    return std::string(DRAW3D_TEST_DATA_DIR) + "/golden/" + name + ".png";
}

}  // namespace

::testing::AssertionResult matchesGolden(const DrawBuffer& picture, const std::string& name)
{
    const std::string golden = goldenPath(name);
    const char* update = std::getenv("DRAW3D_UPDATE_GOLDEN");
    // Only the exact text "1" selects rewriting; "0", "true" or an empty value still compares.
    if (update != nullptr && std::string(update) == "1") {
        writePngForTest(picture, golden);
        return ::testing::AssertionSuccess() << "golden picture " << golden << " rewritten";
    }
    const std::string actual = name + ".actual.png";
    DrawBuffer expected(0, 0);
    try {
        expected = readPngForTest(golden);
    } catch (const std::exception& error) {
        writePngForTest(picture, actual);
        return ::testing::AssertionFailure() << error.what() << "; the actual picture is in " << actual;
    }
    // The sizes must agree before the loop below, which indexes both buffers up to the picture's
    // own pixel count.
    if (expected.getWidth() != picture.getWidth() || expected.getHeight() != picture.getHeight()) {
        writePngForTest(picture, actual);
        return ::testing::AssertionFailure() << "size " << picture.getWidth() << "x" << picture.getHeight()
                                             << ", golden " << expected.getWidth() << "x" << expected.getHeight();
    }
    std::size_t differing = 0;
    std::size_t first = 0;
    const _DRAWRGBAQUAD* a = picture.getPixels();
    const _DRAWRGBAQUAD* b = expected.getPixels();
    for (std::size_t i = 0; i < picture.pixelCount(); ++i) {
        if (a[i].blue != b[i].blue || a[i].green != b[i].green || a[i].red != b[i].red || a[i].alpha != b[i].alpha) {
            if (differing == 0) {
                first = i;
            }
            ++differing;
        }
    }
    if (differing == 0) {
        return ::testing::AssertionSuccess();
    }
    writePngForTest(picture, actual);
    // Pixels lie row by row, so index 25 in a picture 10 wide is reported as (5, 2).
    const std::size_t w = static_cast<std::size_t>(picture.getWidth());
    return ::testing::AssertionFailure() << differing << " pixels differ from " << golden << ", the first at ("
                                         << first % w << ", " << first / w << "); the actual picture is in "
                                         << actual;
}

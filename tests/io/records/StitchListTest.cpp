/*
 * Fills a StitchList with generated stitches and checks that they come back unchanged, by index,
 * by moving the list into a vector and by release(). stitchNumber() computes a stitch from its
 * index alone, so the expected value is simply built again and compared with sameStitch(). The
 * second test covers recolouring in the middle of filling.
 */
#include "io/records/StitchList.h"

#include <gtest/gtest.h>

using namespace draw3d;

namespace {

// Compares getter by getter, so a field that is not listed here could be lost by the list without
// a test failing.
bool sameStitch(const VStitch& a, const VStitch& b)
{
    return a.getPoint() == b.getPoint() && a.getKinds() == b.getKinds() && a.getColor() == b.getColor() &&
           a.getDisplayColor() == b.getDisplayColor() && a.getFlags() == b.getFlags() &&
           a.getData() == b.getData() && a.getSequinXRadius() == b.getSequinXRadius() &&
           a.getSequinYRadius() == b.getSequinYRadius() &&
           a.getSequinIsProportionalResize() == b.getSequinIsProportionalResize() &&
           a.getSequinHoleRadius() == b.getSequinHoleRadius() &&
           a.getSequinBorderRadius() == b.getSequinBorderRadius() && a.getSequinNeedle() == b.getSequinNeedle() &&
           a.getSequinAngle() == b.getSequinAngle() && a.getSequinShape() == b.getSequinShape();
}

// A stitch for index i: mostly plain, now and then with one rarely set field.
VStitch stitchNumber(std::size_t i)
{
    // The casts keep the low bits, so coordinates and colour wrap for large i: index 0 has x
    // -30000, and colour 256 becomes 0 again.
    VStitch stitch(static_cast<short>(i * 7 - 30000), static_cast<short>(32767 - i), 1u << (i % 16),
                   static_cast<unsigned char>(i));
    stitch.setDisplayColor(static_cast<unsigned char>(i * 3));
    // 97 shares no factor with 65536, so the rare fields fall at different places in each run of
    // 65536 stitches.
    switch (i % 97) {
    case 1: stitch.setFlags(5); break;
    case 2: stitch.setData(65535); break;
    case 3: stitch.setSequinXRadius(9); break;
    case 4: stitch.setSequinYRadius(9); break;
    case 5: stitch.setSequinIsProportionalResize(0); break;
    case 6: stitch.setSequinHoleRadius(2); break;
    case 7: stitch.setSequinBorderRadius(3); break;
    case 8: stitch.setSequinNeedle(4); break;
    case 9: stitch.setSequinAngle(0); break;
    case 10: stitch.setSequinShape(VGUIDWrapper(std::string_view("01234567-89ab-cdef-0123-456789abcdef"))); break;
    case 11: stitch.setKinds(VStitch::AllKinds + 1); break;
    default: break;
    }
    return stitch;
}

TEST(StitchList, GivesBackEveryFieldOfEveryStitchInOrderAcrossItsBlocks)
{
    constexpr std::size_t count = 3 * 65536 + 11;
    StitchList list;
    for (std::size_t i = 0; i < count; ++i) {
        list.push_back(stitchNumber(i));
    }
    ASSERT_EQ(list.size(), count);
    // 65535 and 65536 lie on either side of a multiple of 65536, and index 10 carries a sequin
    // shape.
    for (std::size_t i : {std::size_t(0), std::size_t(1), std::size_t(10), std::size_t(65535), std::size_t(65536),
                          count - 1}) {
        EXPECT_TRUE(sameStitch(list[i], stitchNumber(i))) << i;
    }
    const std::vector<VStitch> stitches = std::move(list);
    EXPECT_TRUE(list.empty());
    ASSERT_EQ(stitches.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        // ASSERT stops at the first difference instead of reporting up to 196619 of them.
        ASSERT_TRUE(sameStitch(stitches[i], stitchNumber(i))) << i;
    }
}

TEST(StitchList, RecolouringReachesTheStitchesSoFarAndNoneAfter)
{
    StitchList list;
    list.push_back(stitchNumber(0));
    list.push_back(stitchNumber(10));
    list.recolourAll(7);
    list.recolourAll(9);
    // Added after both calls, so it must keep colour 2 and display colour 6, while the earlier two
    // take 9 from the later call.
    list.push_back(stitchNumber(2));
    const std::vector<VStitch> stitches = list.release();
    ASSERT_EQ(stitches.size(), 3u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(stitches[i].getColor(), 9) << i;
        EXPECT_EQ(stitches[i].getDisplayColor(), 9) << i;
    }
    // Recolouring must leave the rarely set fields alone; index 10 came with a shape.
    EXPECT_TRUE(stitches[1].getSequinShape().isValid());
    EXPECT_TRUE(sameStitch(stitches[2], stitchNumber(2)));
}

}  // namespace

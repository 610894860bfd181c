// The pixels taken while coverings are carried out last first: runs take
// only the pixels still free, and a box is all taken exactly when each of
// its pixels is, wherever its edges fall in the 8 x 8 tiles.

#include "support/RandomBetween.h"

#include "shading/TileClaims.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// A picture a few tiles wide and high, neither side a whole number of tiles.
constexpr int kWidth = 37;
constexpr int kHeight = 29;

struct Taken {
    std::vector<bool> pixels = std::vector<bool>(kWidth * kHeight, false);

    bool at(int x, int y) const { return pixels[static_cast<std::size_t>(y * kWidth + x)]; }
    void take(int x, int y) { pixels[static_cast<std::size_t>(y * kWidth + x)] = true; }

    bool box(int x0, int x1, int y0, int y1) const
    {
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                if (!at(x, y)) {
                    return false;
                }
            }
        }
        return true;
    }
};

TEST(TileClaims, RunsTakeTheFreePixelsAndBoxesAreTakenWhenEveryPixelIs)
{
    std::mt19937 random(5);
    TileClaims claims(kWidth, kHeight);
    Taken taken;
    int takenAcrossTiles = 0;  // boxes found taken that span tiles both ways
    for (int step = 0; step < 400; ++step) {
        // Short runs along rows and columns, some across tile edges.
        std::vector<int> got;
        if (randomBetween(random, 0, 1) == 0) {
            const int y = randomBetween(random, 0, kHeight - 1);
            const int x0 = randomBetween(random, 0, kWidth - 1);
            const int x1 = std::min(x0 + randomBetween(random, 0, 12), kWidth - 1);
            claims.claimRow(x0, x1, y, [&](int x) { got.push_back(x); });
            std::vector<int> expected;
            for (int x = x0; x <= x1; ++x) {
                if (!taken.at(x, y)) {
                    expected.push_back(x);
                    taken.take(x, y);
                }
            }
            EXPECT_EQ(got, expected) << "row " << y << ", " << x0 << " to " << x1;
        } else {
            const int x = randomBetween(random, 0, kWidth - 1);
            const int y0 = randomBetween(random, 0, kHeight - 1);
            const int y1 = std::min(y0 + randomBetween(random, 0, 12), kHeight - 1);
            claims.claimColumn(x, y0, y1, [&](int y) { got.push_back(y); });
            std::vector<int> expected;
            for (int y = y0; y <= y1; ++y) {
                if (!taken.at(x, y)) {
                    expected.push_back(y);
                    taken.take(x, y);
                }
            }
            EXPECT_EQ(got, expected) << "column " << x << ", " << y0 << " to " << y1;
        }
        // Boxes of every size up to a few tiles, at random places: while the
        // picture fills up, more and more of them are taken.
        for (int probe = 0; probe < 20; ++probe) {
            const int x0 = randomBetween(random, 0, kWidth - 1);
            const int x1 = std::min(x0 + randomBetween(random, 0, 20), kWidth - 1);
            const int y0 = randomBetween(random, 0, kHeight - 1);
            const int y1 = std::min(y0 + randomBetween(random, 0, 20), kHeight - 1);
            const bool expected = taken.box(x0, x1, y0, y1);
            ASSERT_EQ(claims.allClaimed(x0, x1, y0, y1), expected)
                << "box " << x0 << " to " << x1 << ", rows " << y0 << " to " << y1 << " after " << step << " runs";
            takenAcrossTiles += expected && x0 >> 3 != x1 >> 3 && y0 >> 3 != y1 >> 3 ? 1 : 0;
        }
    }
    EXPECT_GT(takenAcrossTiles, 10);
    // Cleared, nothing is taken; a single pixel box is taken once its pixel is.
    claims.clear();
    EXPECT_FALSE(claims.allClaimed(8, 8, 8, 8));
    claims.claimRow(8, 8, 8, [](int) {});
    EXPECT_TRUE(claims.allClaimed(8, 8, 8, 8));
    EXPECT_FALSE(claims.allClaimed(7, 8, 8, 8));
    EXPECT_FALSE(claims.allClaimed(8, 8, 8, 9));
}

}  // namespace

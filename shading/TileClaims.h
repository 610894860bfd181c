#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The pixels of a picture already taken by a covering, while coverings are
// carried out last first (the one carried out first is the one drawn over
// the others). The marks are kept in tiles of 8 x 8 pixels, one word a tile
// and one byte a tile row, so that a run along a row or a column touches few
// words. Runs lie inside the picture: the pixel writers clamp them first.
class TileClaims {
public:
    // Marks for a width x height picture, all free; throws std::bad_alloc
    // without the memory for them.
    TileClaims(int width, int height);
    // Marks for rows first to end - 1 of a picture `width` pixels wide (and
    // the rows that share tiles with them) only: no run or box may reach
    // beyond them.
    TileClaims(int width, int first, int end);

    // Marks for those rows of another picture, all free, in the memory held
    // already where it is enough.
    void cover(int width, int first, int end);

    // Frees every pixel.
    void clear();
    // Frees the pixels of rows first to end - 1 (and of the rows that share
    // tiles with them).
    void clearRows(int first, int end);

    // Takes the pixels of a run and calls take(x) or take(y) for each pixel
    // it got; a pixel taken before is left out.
    template <typename Take>
    void claimRow(int x0, int x1, int y, Take take)
    {
        const int shift = (y & 7) * 8;
        std::uint64_t* tile = tiles_.data() + tileRow(y) * tilesAcross_ + (x0 >> 3);
        const int lastTile = x1 >> 3;
        std::uint64_t run = (std::uint64_t{0xFF} << (x0 & 7)) & 0xFF;
        for (int t = x0 >> 3;; ++t, ++tile) {
            if (t == lastTile) {
                run &= std::uint64_t{0xFF} >> (7 - (x1 & 7));
            }
            const std::uint64_t wanted = run << shift;
            std::uint64_t fresh = wanted & ~*tile;
            *tile |= wanted;
            for (; fresh != 0; fresh &= fresh - 1) {
                take(t * 8 + (__builtin_ctzll(fresh) - shift));
            }
            if (t == lastTile) {
                break;
            }
            run = 0xFF;
        }
    }

    template <typename Take>
    void claimColumn(int x, int y0, int y1, Take take)
    {
        const std::uint64_t column = std::uint64_t{0x0101010101010101} << (x & 7);
        std::uint64_t* tile = tiles_.data() + tileRow(y0) * tilesAcross_ + (x >> 3);
        const int lastRow = y1 >> 3;
        std::uint64_t rows = ~std::uint64_t{0} << ((y0 & 7) * 8);
        for (int row = y0 >> 3;; ++row, tile += tilesAcross_) {
            if (row == lastRow) {
                rows &= ~std::uint64_t{0} >> (56 - (y1 & 7) * 8);
            }
            const std::uint64_t wanted = column & rows;
            std::uint64_t fresh = wanted & ~*tile;
            *tile |= wanted;
            for (; fresh != 0; fresh &= fresh - 1) {
                take(row * 8 + (__builtin_ctzll(fresh) >> 3));
            }
            if (row == lastRow) {
                break;
            }
            rows = ~std::uint64_t{0};
        }
    }

    // Whether every pixel of the box (inside the picture) is taken.
    bool allClaimed(int x0, int x1, int y0, int y1) const;

private:
    // The row of tiles that holds row y.
    std::size_t tileRow(int y) const { return static_cast<std::size_t>((y >> 3) - firstTileRow_); }

    int firstTileRow_ = 0;
    int endTileRow_ = 0;
    std::size_t tilesAcross_ = 0;
    std::vector<std::uint64_t> tiles_;  // row after row
};

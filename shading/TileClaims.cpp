/*
 * Keeps one bit for each pixel in 64-bit words, one word for each 8 x 8 tile, a tile row after
 * another. A pixel row of a tile is one byte, its leftmost pixel the lowest bit. cover sizes the
 * grid and must come before the other calls, which find their words relative to firstTileRow_.
 */
#include "shading/TileClaims.h"

#include <algorithm>

TileClaims::TileClaims(int width, int height) : TileClaims(width, 0, height) {}

TileClaims::TileClaims(int width, int first, int end)
{
    cover(width, first, end);
}

void TileClaims::cover(int width, int first, int end)
{
    firstTileRow_ = std::max(first, 0) >> 3;
    // Rounded up to whole tiles: rows 5 to 19 (end 20) take tile rows 0 to 2, so this is 3.
    endTileRow_ = std::max(first, end) > 0 ? ((std::max(first, end) - 1) >> 3) + 1 : 0;
    tilesAcross_ = (static_cast<std::size_t>(std::max(width, 0)) + 7) / 8;
    tiles_.assign(tilesAcross_ * static_cast<std::size_t>(std::max(endTileRow_ - firstTileRow_, 0)), 0);
}

void TileClaims::clear()
{
    std::fill(tiles_.begin(), tiles_.end(), 0);
}

void TileClaims::clearRows(int first, int end)
{
    // Whole tiles are cleared: first 5 and end 10 release rows 0 to 15.
    const int firstRow = std::max(first >> 3, firstTileRow_);
    const int endRow = end > 0 ? std::min(((end - 1) >> 3) + 1, endTileRow_) : 0;
    if (firstRow >= endRow) {
        return;
    }
    const auto at = [&](int row) {
        return tiles_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(row - firstTileRow_) * tilesAcross_);
    };
    std::fill(at(firstRow), at(endRow), 0);
}

// The box includes x1 and y1 and must be ordered and within the covered tiles, as nothing here
// clamps it.
bool TileClaims::allClaimed(int x0, int x1, int y0, int y1) const
{
    constexpr std::uint64_t kEveryRow = 0x0101010101010101;
    const int firstTile = x0 >> 3;
    const int lastTile = x1 >> 3;
    const int lastRow = y1 >> 3;
    // The columns of the box in its first and last tile (the same tile when
    // the box lies in one), in every row of the tile.
    const std::uint64_t firstColumns = ((std::uint64_t{0xFF} << (x0 & 7)) & 0xFF) * kEveryRow;
    const std::uint64_t lastColumns = (std::uint64_t{0xFF} >> (7 - (x1 & 7))) * kEveryRow;
    std::uint64_t rows = ~std::uint64_t{0} << ((y0 & 7) * 8);
    for (int row = y0 >> 3;; ++row) {
        if (row == lastRow) {
            // Combined with the cut at y0, which still holds when the box starts and ends in one
            // tile row: y0 = 10 and y1 = 12 leave bytes 2 to 4.
            rows &= ~std::uint64_t{0} >> (56 - (y1 & 7) * 8);
        }
        const std::uint64_t* tiles = tiles_.data() + static_cast<std::size_t>(row - firstTileRow_) * tilesAcross_;
        for (int tile = firstTile; tile <= lastTile; ++tile) {
            std::uint64_t wanted = rows;
            if (tile == firstTile) {
                wanted &= firstColumns;
            }
            if (tile == lastTile) {
                wanted &= lastColumns;
            }
            if ((tiles[tile] & wanted) != wanted) {
                return false;
            }
        }
        if (row == lastRow) {
            return true;
        }
        rows = ~std::uint64_t{0};
    }
}

#include "shading/TileClaims.h"

#include <algorithm>

TileClaims::TileClaims(int width, int height)
    : tilesAcross_((static_cast<std::size_t>(std::max(width, 0)) + 7) / 8),
      tiles_(tilesAcross_ * ((static_cast<std::size_t>(std::max(height, 0)) + 7) / 8))
{
}

void TileClaims::clear()
{
    std::fill(tiles_.begin(), tiles_.end(), 0);
}

void TileClaims::clearRows(int first, int end)
{
    if (first >= end) {
        return;
    }
    const auto from = tiles_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(first >> 3) * tilesAcross_);
    const auto to = tiles_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(((end - 1) >> 3) + 1) * tilesAcross_);
    std::fill(from, to, 0);
}

bool TileClaims::allClaimed(int x0, int x1, int y0, int y1) const
{
    for (int row = y0 >> 3; row <= y1 >> 3; ++row) {
        const int from = std::max(y0, row * 8) & 7;
        const int to = std::min(y1, row * 8 + 7) & 7;
        const std::uint64_t rows = (~std::uint64_t{0} >> (56 - to * 8)) & (~std::uint64_t{0} << (from * 8));
        const std::uint64_t* tiles = tiles_.data() + static_cast<std::size_t>(row) * tilesAcross_;
        for (int tile = x0 >> 3; tile <= x1 >> 3; ++tile) {
            const int left = std::max(x0, tile * 8) & 7;
            const int right = std::min(x1, tile * 8 + 7) & 7;
            const std::uint64_t columns =
                ((std::uint64_t{0xFF} >> (7 - right)) & (std::uint64_t{0xFF} << left) & 0xFF) * 0x0101010101010101;
            const std::uint64_t wanted = rows & columns;
            if ((tiles[tile] & wanted) != wanted) {
                return false;
            }
        }
    }
    return true;
}

#pragma once

#include <cstdint>
#include <random>

// Whole numbers from the generator's raw output, the same on every library
// (the standard distributions are not).
inline int randomBetween(std::mt19937& random, int lo, int hi)
{
    return lo + static_cast<int>(random() % static_cast<std::uint32_t>(hi - lo + 1));
}

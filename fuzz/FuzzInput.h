#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

// Reads the values a fuzz target needs from the fuzzer's bytes, front to back.
// When the bytes run out every read gives zero, so any input decodes to
// something. Numbers lean towards the values where geometry goes wrong.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return position_ >= size_; }
    std::size_t remaining() const { return empty() ? 0 : size_ - position_; }

    std::uint8_t byte() { return empty() ? 0 : data_[position_++]; }
    bool flag() { return (byte() & 1) != 0; }

    // The next sizeof(T) bytes, little-endian.
    template <typename T>
    T raw()
    {
        static_assert(std::is_trivially_copyable_v<T>, "raw values are plain bytes");
        unsigned char bytes[sizeof(T)] = {};
        for (unsigned char& b : bytes) {
            b = byte();
        }
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }

    // A whole number in [lo, hi].
    int intIn(int lo, int hi)
    {
        const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
        return static_cast<int>(lo + static_cast<std::int64_t>(raw<std::uint32_t>() % span));
    }

    // One of a table of awkward values, a raw bit pattern, or a modest number
    // with a fraction in sixteenths.
    double number()
    {
        static constexpr double kAwkward[] = {
            0.0,
            -0.0,
            1.0,
            -1.0,
            0.5,
            1e-6,
            -1e-7,
            std::numeric_limits<double>::quiet_NaN(),
            std::numeric_limits<double>::infinity(),
            -std::numeric_limits<double>::infinity(),
            std::numeric_limits<double>::max(),
            -std::numeric_limits<double>::max(),
            std::numeric_limits<double>::min(),
            std::numeric_limits<double>::denorm_min(),
            1e300,
            -1e300,
            1e15,
            2147483648.0,
            -2147483649.0,
            32767.0,
            -32768.0,
            65535.0,
            1000.5,
            1e9,
        };
        constexpr int kAwkwardCount = static_cast<int>(sizeof(kAwkward) / sizeof(kAwkward[0]));
        const int selector = byte();
        if (selector < kAwkwardCount) {
            return kAwkward[selector];
        }
        if (selector < 48) {
            return raw<double>();
        }
        return raw<std::int16_t>() / 16.0;
    }

    // A coordinate of a stitch: mostly near the origin, sometimes anywhere.
    short coordinate()
    {
        const std::uint8_t selector = byte();
        if (selector < 32) {
            return raw<short>();
        }
        return static_cast<short>(static_cast<std::int8_t>(byte()));
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

// The two doubles have the same bits (NaN equals itself, 0 differs from -0).
inline bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Stops the run with a message when a property that must hold does not; the
// fuzzer keeps the input as a crash.
inline void fuzzCheck(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

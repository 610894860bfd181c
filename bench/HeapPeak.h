#pragma once

#include <cstddef>

// The bytes the program holds through operator new (the library's
// allocations included), and the most it held since the last reset. Linking
// HeapPeak.cpp replaces the global allocation operators to count them.
class HeapPeak {
public:
    static std::size_t current();
    static std::size_t peak();
    static void resetPeak();
    // The blocks handed out so far.
    static std::size_t allocations();
};

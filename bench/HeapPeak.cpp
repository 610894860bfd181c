/*
 * Replaces the program's global new and delete so that each block carries its requested size in a
 * header ahead of it, which release reads back to subtract the same number. Atomic counters shared
 * by all threads hold the bytes held, their highest value and the blocks handed out. The plain and
 * array forms, throwing or not, go through one allocate and one release.
 */
#include "bench/HeapPeak.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> heldBytes{0};
std::atomic<std::size_t> peakBytes{0};
std::atomic<std::size_t> blocks{0};

// Each block carries its size in front, in a header that keeps the block
// aligned as malloc aligns it.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* allocate(std::size_t size) noexcept
{
    void* block = std::malloc(size + kHeader);
    if (block == nullptr) {
        return nullptr;
    }
    *static_cast<std::size_t*>(block) = size;
    blocks.fetch_add(1, std::memory_order_relaxed);
    // fetch_add returns the total before the addition: with 100 bytes held, a request for 28 gives
    // 128.
    const std::size_t held = heldBytes.fetch_add(size) + size;
    std::size_t peak = peakBytes.load();
    // A failed exchange reloads peak, so the loop ends once another thread has stored a peak at
    // least as high.
    while (held > peak && !peakBytes.compare_exchange_weak(peak, held)) {
    }
    return static_cast<char*>(block) + kHeader;
}

void release(void* p) noexcept
{
    if (p == nullptr) {
        return;
    }
    void* block = static_cast<char*>(p) - kHeader;
    heldBytes.fetch_sub(*static_cast<std::size_t*>(block));
    std::free(block);
}

void* allocateOrThrow(std::size_t size)
{
    void* p = allocate(size == 0 ? 1 : size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}

}  // namespace

std::size_t HeapPeak::current() { return heldBytes.load(); }
std::size_t HeapPeak::peak() { return peakBytes.load(); }
// Starts from what is held now, not from zero.
void HeapPeak::resetPeak() { peakBytes.store(heldBytes.load()); }
std::size_t HeapPeak::allocations() { return blocks.load(); }

void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size == 0 ? 1 : size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size == 0 ? 1 : size); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }

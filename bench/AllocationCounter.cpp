/*
 * Replaces the global operator new and delete with malloc and free, counting each request on the
 * way, so that a benchmark can subtract two readings of AllocationCount to see what its loop
 * allocated.
 */
#include "bench/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<uint64_t> allocations{0};

void* Allocate(std::size_t size) noexcept {
    // Relaxed order is enough: the number is only a total and guards no other data.
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which the throwing forms would take for a failure, so an empty
    // request asks for one byte.
    return std::malloc(size == 0 ? 1 : size);
}
} // namespace

uint64_t nh::bench::AllocationCount() { return allocations.load(std::memory_order_relaxed); }

// The aligned forms are left to the library: they pair their own allocation and release.
void* operator new(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

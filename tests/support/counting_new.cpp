/*
 * Replaces every global operator new and delete with forms that count each allocation in one
 * process-wide atomic and can be made to fail from a chosen count on. The throwing forms go
 * through Allocate. The nothrow forms catch its std::bad_alloc and return null. Every delete hands
 * the pointer to std::free, matching the malloc behind each new.
 */
#include "counting_new.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> g_allocations{0};
// A negative value turns failing off, so by default every allocation succeeds.
std::atomic<long> g_failFrom{-1};

void* Allocate(std::size_t n)
{
    // fetch_add yields the count before this call, and a failing allocation still raises it: with
    // failFrom 2, counts 0 and 1 succeed and the third allocation throws.
    const long count = g_allocations.fetch_add(1, std::memory_order_relaxed);
    const long failFrom = g_failFrom.load(std::memory_order_relaxed);
    if (failFrom >= 0 && count >= failFrom)
        throw std::bad_alloc();
    // A zero-byte request asks for one byte, since malloc(0) may return null and that would read
    // as out of memory.
    void* p = std::malloc(n ? n : 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void* AllocateNoThrow(std::size_t n) noexcept
{
    try {
        return Allocate(n);
    } catch (...) {
        return nullptr;
    }
}

void Release(void* p) noexcept { std::free(p); }
} // namespace

namespace quenrix_test {
long AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }
void FailAllocationsFrom(long first) { g_failFrom.store(first, std::memory_order_relaxed); }
} // namespace quenrix_test

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return AllocateNoThrow(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return AllocateNoThrow(n); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }

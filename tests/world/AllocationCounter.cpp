/*
 * Replaces the program's global operator new and delete with malloc and free, and tallies the
 * allocations made while a counting scope is open. The tally outlives the scope, so it can be read
 * afterwards, and the next scope sets it back to zero.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {

bool g_counting = false;
std::size_t g_count = 0;

// A place for a debugger breakpoint when a test reports allocations.
[[gnu::noinline]] void Counted() { ++g_count; }

void* Allocate(std::size_t size)
{
    if (g_counting) {
        Counted();
    }
    // malloc(0) may return null, which would look like a failure here, so an empty request takes
    // one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

}  // namespace

AllocationCounter::Counting::Counting()
{
    g_count = 0;
    g_counting = true;
}

AllocationCounter::Counting::~Counting() { g_counting = false; }

std::size_t AllocationCounter::count() { return g_count; }

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

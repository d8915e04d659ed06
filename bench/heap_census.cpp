#include "heap_census.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> counting{false};
// The writer thread may allocate while a census is open: the counts are atomic.
std::atomic<long> blocks[bench::HeapCensus::kLargest + 1];
std::atomic<long> allocated[bench::HeapCensus::kLargest + 1];

void note(void* p, long change) {
    std::size_t size = std::min(malloc_usable_size(p), bench::HeapCensus::kLargest);
    blocks[size].fetch_add(change, std::memory_order_relaxed);
    if (change > 0) allocated[size].fetch_add(change, std::memory_order_relaxed);
}

void* allocate(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    if (counting.load(std::memory_order_relaxed)) note(p, +1);
    return p;
}

void release(void* p) noexcept {
    if (p && counting.load(std::memory_order_relaxed)) note(p, -1);
    std::free(p);
}

}  // namespace

namespace bench {

void HeapCensus::open() {
    for (auto& b : blocks) b.store(0, std::memory_order_relaxed);
    for (auto& a : allocated) a.store(0, std::memory_order_relaxed);
    counting.store(true);
}

Census HeapCensus::close() {
    counting.store(false);
    Census census;
    for (std::size_t size = 0; size <= kLargest; ++size) {
        long n = blocks[size].load(std::memory_order_relaxed);
        if (n > 0) census.held.push_back({size, n});
        long a = allocated[size].load(std::memory_order_relaxed);
        if (a > 0) census.allocated.push_back({size, a});
    }
    return census;
}

}  // namespace bench

// The array forms, the sized and the no-throw forms of the library come down to these two.
void* operator new(std::size_t size) {
    return allocate(size);
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}

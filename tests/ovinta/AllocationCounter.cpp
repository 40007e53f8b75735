/*
 * Replaces every form of global operator new and delete so that each heap request in the process
 * adds one to a single atomic counter, which AllocationCounter reads. A counter stores the total
 * when it is built, and count returns how far the total has moved since, so a test brackets the
 * code it measures between construction and count. Memory comes from malloc or posix_memalign, and
 * every delete form releases it with free, so any new form pairs with any delete form.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long long> allocations{0};

void* allocate(std::size_t size) {
    // Counted once per request, before the retry loop: retries after a new_handler add nothing,
    // and a request that ends in bad_alloc still counts.
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which this loop would read as failure; asking for one byte yields
    // a distinct pointer instead.
    if (size == 0) size = 1;
    while (true) {
        if (void* memory = std::malloc(size)) return memory;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    auto align = static_cast<std::size_t>(alignment);
    // posix_memalign needs a power of two that is a multiple of sizeof(void*), so smaller
    // alignments are raised to that size.
    if (align < sizeof(void*)) align = sizeof(void*);
    if (size == 0) size = 1;
    while (true) {
        void* memory = nullptr;
        if (posix_memalign(&memory, align, size) == 0) return memory;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}

template <typename Allocate>
void* allocateNoThrow(Allocate&& allocateOrThrow) noexcept {
    try {
        return allocateOrThrow();
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

// Every form of the global operators, so that no allocation escapes the count and every release
// matches its allocation (malloc and posix_memalign memory is released with free).
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocateNoThrow([size] { return allocate(size); });
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocateNoThrow([size] { return allocate(size); });
}
void* operator new(std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocateNoThrow([size, alignment] { return allocateAligned(size, alignment); });
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocateNoThrow([size, alignment] { return allocateAligned(size, alignment); });
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free(memory); }

namespace ov {
namespace test {

AllocationCounter::AllocationCounter() : _start(total()) {}

long long AllocationCounter::count() const { return total() - _start; }

// Relaxed loads and adds are enough here, because only the number itself is read; no other memory
// is published through the counter.
long long AllocationCounter::total() { return allocations.load(std::memory_order_relaxed); }

}  // namespace test
}  // namespace ov

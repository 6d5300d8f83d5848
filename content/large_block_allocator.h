#pragma once
// An allocator for the few very large arrays of a chart (its events): blocks of 512 KiB or more
// are mapped on their own, rounded up to whole 2 MiB pages, and offered to the kernel for huge pages, so that filling them costs
// a handful of page faults instead of one per 4 KiB. Smaller blocks come from the heap.
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace starhop {

template <class T>
class LargeBlockAllocator {
public:
    using value_type = T;

    LargeBlockAllocator() = default;
    template <class U>
    LargeBlockAllocator(const LargeBlockAllocator<U>& /*other*/) noexcept {}  // NOLINT(google-explicit-constructor)

    [[nodiscard]] T* allocate(std::size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kLargeBlock) return std::allocator<T>{}.allocate(n);
        const std::size_t size = RoundUp(bytes);
        // Mapped with a page of slack, then trimmed to a huge-page boundary on both sides.
        void* mapped = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) throw std::bad_alloc();
        const auto base = reinterpret_cast<std::uintptr_t>(mapped);
        const std::uintptr_t aligned = (base + kHugePage - 1) & ~(std::uintptr_t{kHugePage} - 1);
        if (aligned > base) munmap(mapped, aligned - base);
        const std::uintptr_t tail = aligned + size;
        if (base + size + kHugePage > tail) munmap(reinterpret_cast<void*>(tail), base + size + kHugePage - tail);
        madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);  // advice only: fine if refused
        return reinterpret_cast<T*>(aligned);
    }

    void deallocate(T* pointer, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kLargeBlock) {
            std::allocator<T>{}.deallocate(pointer, n);
        } else {
            munmap(pointer, RoundUp(bytes));
        }
    }

    template <class U>
    bool operator==(const LargeBlockAllocator<U>& /*other*/) const noexcept {
        return true;
    }

private:
    static constexpr std::size_t kHugePage = std::size_t{2} << 20U;
    static constexpr std::size_t kLargeBlock = std::size_t{512} << 10U;
    static constexpr std::size_t RoundUp(std::size_t bytes) { return (bytes + kHugePage - 1) & ~(kHugePage - 1); }
};

}  // namespace starhop

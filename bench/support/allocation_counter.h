#pragma once
// Counts every global operator new of the benchmark program, so a benchmark can report the heap
// allocations of its steady state.
#include <cstdint>

namespace bench {
[[nodiscard]] std::uint64_t AllocationCount();
}  // namespace bench

#pragma once
// Counts heap allocations of the whole benchmark program (operator new is replaced in
// allocation_counter.cpp), so a benchmark can report allocations per iteration.
#include <cstdint>

namespace starhop::bench {

[[nodiscard]] std::uint64_t AllocationCount();

}  // namespace starhop::bench

#pragma once
// Counts heap allocations of the whole benchmark program (linking this library replaces the
// global operator new), so a benchmark can report allocations per iteration.
#include <cstdint>

namespace starhop::bench {

[[nodiscard]] std::uint64_t AllocationCount();

}  // namespace starhop::bench

#pragma once
// Counts calls of the global operator new, replaced in allocation_counter.cpp (its own file, so
// no call site sees an inlined new and delete pair it could elide).
#include <cstddef>

namespace tween_bench {

std::size_t AllocationCount();

}  // namespace tween_bench

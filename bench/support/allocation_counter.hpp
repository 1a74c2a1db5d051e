#pragma once
// Counts calls of the global operator new, replaced in allocation_counter.cpp. The replacement
// lives in its own file so the compiler never sees an inlined new and delete pair.
#include <cstddef>

namespace bench {

std::size_t AllocationCount();

}  // namespace bench

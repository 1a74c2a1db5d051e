/*
 * Replaces the global operator new and delete with malloc and free, passing each replaced form of
 * new through one counting helper, so a caller can subtract two readings of the total around a
 * stretch of work.
 */
#include "bench/support/allocation_counter.hpp"

#include <cstdlib>
#include <new>

namespace {
std::size_t allocationCount = 0;  // benchmarks are single-threaded

void* Allocate(std::size_t size) noexcept {
  ++allocationCount;
  // malloc(0) may return null, which operator new would report as bad_alloc, so an empty request
  // takes one byte.
  return std::malloc(size == 0 ? 1 : size);
}
}  // namespace

namespace bench {
std::size_t AllocationCount() { return allocationCount; }
}  // namespace bench

void* operator new(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

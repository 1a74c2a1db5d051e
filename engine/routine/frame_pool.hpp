#pragma once
// Where routines and asynchronous methods keep their coroutine frames. A game starts a routine for
// every seat, payment and flight, thousands an hour, and each frame would be a trip to the heap:
// freed frames are kept instead, by size in steps of 64 bytes up to 4 KB, and handed to the next
// coroutine of that size. So a warm game starts coroutines without allocating.
//
// Guarantees. Allocate gives at least `bytes`, aligned for any type; Release takes back a block
// Allocate gave, with the same size. Blocks past 4 KB go to the heap and back. Kept blocks are
// never given back to the heap (the game's busiest moment decides what is kept).
// Main thread only, as every routine is. Under AddressSanitizer every block goes to the heap, so
// a frame used after it ended is still caught there.
#include <cstddef>

namespace engine::frame_pool {

void* Allocate(std::size_t bytes);
void Release(void* block, std::size_t bytes) noexcept;
// Blocks kept for reuse now, for tests and benchmarks.
std::size_t KeptCount();

}  // namespace engine::frame_pool

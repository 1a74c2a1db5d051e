/*
 * Size-classed free lists in front of the global heap. Allocate and Release work out the class
 * from the same byte count, which is why a block returns to the list its size is served from. Both
 * also use one test for the sizes that bypass the lists.
 */
#include "engine/routine/frame_pool.hpp"

#include <array>
#include <new>

namespace engine::frame_pool {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeep = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kKeep = false;
#else
constexpr bool kKeep = true;
#endif
#else
constexpr bool kKeep = true;
#endif

constexpr std::size_t kStep = 64;
constexpr std::size_t kLargest = 4096;
constexpr std::size_t kClasses = kLargest / kStep;

// A kept block's first bytes link it to the next kept block of its size.
struct FreeBlock {
  FreeBlock* next;
};

struct Lists {
  std::array<FreeBlock*, kClasses> head{};
  std::size_t kept = 0;
};

Lists& Kept() {
  static Lists lists;
  return lists;
}

// Rounds up, counting from zero: 1 to 64 bytes give 0, 65 gives 1, 4096 gives 63. Zero bytes would
// wrap around, so callers divert them first.
std::size_t ClassOf(std::size_t bytes) { return (bytes + kStep - 1) / kStep - 1; }

}  // namespace

void* Allocate(std::size_t bytes) {
  if (!kKeep || bytes == 0 || bytes > kLargest) return ::operator new(bytes);
  const std::size_t c = ClassOf(bytes);
  Lists& lists = Kept();
  if (FreeBlock* block = lists.head[c]) {
    lists.head[c] = block->next;
    --lists.kept;
    return block;
  }
  // The full class size, since the block may later serve a larger request of its class.
  return ::operator new((c + 1) * kStep);
}

void Release(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  if (!kKeep || bytes == 0 || bytes > kLargest) {
    ::operator delete(block);
    return;
  }
  const std::size_t c = ClassOf(bytes);
  Lists& lists = Kept();
  auto* kept = static_cast<FreeBlock*>(block);
  kept->next = lists.head[c];
  lists.head[c] = kept;
  ++lists.kept;
}

std::size_t KeptCount() { return Kept().kept; }

}  // namespace engine::frame_pool

#pragma once
// Generational slots: the one id shape the engine's pools share (objects, routines, tweens,
// colliders, vehicles, navigation agents), each pool with an id type of its own.
//
// Guarantee: an id names the thing it was made for or nothing. Slot 0 is never handed out, so a
// zero id ({0, 0}) is "none"; a generation is never 0, so even a forged {index, 0} is never live.
// Releasing a slot bumps its generation, so the ids of what lived there before read as stale.
// Wrapping past 2^32 - 1 skips 0; a slot would have to be reused four billion times first.
// Assumption: one thread; a pool is owned by one system.
// Data: one {value, live, generation} per slot plus a free list, reused last-in first-out so the
// hottest slot comes back first. Either grows by doubling, never shrinks, and
// `Reserve` lets a pool grow once before the frames that must not allocate.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/assert.hpp"

namespace engine {

// An id of one kind of pool. The tag keeps kinds apart: an object's id does not convert to a
// routine's, so `ObjectId object = routine;` does not compile. Every id tests for "none" the same
// way: `if (id)` names something, `!id` names nothing. Ids order by index first.
template <class Tag>
struct SlotIdOf {
  uint32_t index = 0;       // 0: none
  uint32_t generation = 0;  // 0: none
  explicit operator bool() const { return index != 0; }
  auto operator<=>(const SlotIdOf&) const = default;
};

// For pools that hand their ids to no one else (a system's own bookkeeping, tests).
struct AnySlot;
using SlotId = SlotIdOf<AnySlot>;

constexpr uint32_t NextSlotGeneration(uint32_t generation) {
  return generation == UINT32_MAX ? 1 : generation + 1;
}

// Slots with their values, each value beside its generation so a checked lookup reads one place.
// A released slot's value is reset to `T{}` so what it held (memory, handles) goes with it.
// `SlotIds` is the pool without values, for systems that keep their state in arrays of their own
// indexed by the slot.
template <class T, class Id = SlotId>
class SlotPool {
 public:
  using IdType = Id;

  SlotPool() : slots_(1) {}

  Id Acquire(T value = T{}) {
    uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<uint32_t>(slots_.size());
      slots_.emplace_back();
      // Every slot may come back to the free list at once; growing the list here, where a slot is
      // made anyway, keeps a release from allocating in a warm frame.
      if (free_.capacity() < slots_.capacity()) free_.reserve(slots_.capacity());
    }
    Slot& s = slots_[index];
    s.live = true;
    s.value = std::move(value);
    return {index, s.generation};
  }
  bool Release(Id id) {
    if (!IsLive(id)) return false;
    Slot& s = slots_[id.index];
    s.live = false;
    s.generation = NextSlotGeneration(s.generation);
    s.value = T{};
    free_.push_back(id.index);
    return true;
  }

  T* Get(Id id) { return IsLive(id) ? &slots_[id.index].value : nullptr; }
  // For ids this pool handed out itself, which always index a slot: no bounds test, for the walks
  // that check a thousand entries a frame.
  T* GetIssued(Id id) {
    ENGINE_ASSERT(id.index < slots_.size(),
                  "this id was not handed out by this pool; look it up with Get, which checks its bounds");
    if (id.index >= slots_.size()) return nullptr;
    Slot& s = slots_[id.index];
    return s.live && s.generation == id.generation ? &s.value : nullptr;
  }
  const T* Get(Id id) const { return IsLive(id) ? &slots_[id.index].value : nullptr; }
  bool IsLive(Id id) const {
    if (id.index >= slots_.size()) return false;  // slot 0 is never live
    const Slot& s = slots_[id.index];
    return s.live && s.generation == id.generation;
  }
  Id IdAt(uint32_t index) const {
    if (!IsLiveIndex(index)) return {};
    return {index, slots_[index].generation};
  }
  bool IsLiveIndex(uint32_t index) const { return index != 0 && index < slots_.size() && slots_[index].live; }

  // Unchecked, for walking indices below capacity(); pair with IsLiveIndex.
  T& At(uint32_t index) { return slots_[index].value; }
  const T& At(uint32_t index) const { return slots_[index].value; }

  size_t capacity() const { return slots_.size(); }
  size_t liveCount() const { return slots_.size() - 1 - free_.size(); }
  void Reserve(size_t count) {
    slots_.reserve(count + 1);
    free_.reserve(count);
  }

  template <class F>
  void ForEachLive(F&& f) {
    for (uint32_t i = 1; i < slots_.size(); ++i) {
      if (slots_[i].live) f(Id{i, slots_[i].generation}, slots_[i].value);
    }
  }

  void ReleaseAll() {
    for (uint32_t i = static_cast<uint32_t>(slots_.size()); i-- > 1;) {
      if (slots_[i].live) Release({i, slots_[i].generation});
    }
  }

 private:
  // The value first: its tail padding takes the flag and the generation, so a routine's slot is
  // 32 bytes rather than 40 and an empty value (SlotIds) costs nothing.
  struct Slot {
    [[no_unique_address]] T value{};
    bool live = false;
    uint32_t generation = 1;
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
};

struct NoSlotValue {};
template <class Id = SlotId>
using SlotIdsOf = SlotPool<NoSlotValue, Id>;
using SlotIds = SlotIdsOf<>;

}  // namespace engine

/*
 * Gives each object an index and generation and takes them back on release. The most recently
 * freed index is reused first, under its new generation.
 */
#include "engine/core/object.hpp"

namespace engine {

ObjectId ObjectTable::Acquire(Object* object) {
  auto& slots = Slots();
  auto& free = FreeList();
  uint32_t index;
  if (!free.empty()) {
    index = free.back();
    free.pop_back();
  } else {
    index = static_cast<uint32_t>(slots.size());
    slots.push_back({});
  }
  slots[index].object = object;
  return {index, slots[index].generation};
}

void ObjectTable::Release(ObjectId id) {
  auto& slots = Slots();
  if (id.index == 0 || id.index >= slots.size()) return;
  Slot& s = slots[id.index];
  // A second release of the same id stops here, so an index cannot enter the free list twice.
  if (s.generation != id.generation) return;
  s.object = nullptr;
  ++s.generation;
  if (s.generation == 0) s.generation = 1;
  FreeList().push_back(id.index);
}

size_t ObjectTable::LiveCount() { return Slots().size() - 1 - FreeList().size(); }

}  // namespace engine

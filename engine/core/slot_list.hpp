#pragma once
// An unordered list of pointers whose elements remember their own slot (an int32_t member, -1
// while unlisted), so the services that walk their live components every frame add and remove
// them in constant time. Removal moves the last element into the gap.
#include <cstdint>
#include <vector>

namespace engine {

// False when `item` was listed already.
template <class T, int32_t T::*Slot>
bool SlotListAdd(std::vector<T*>& list, T& item) {
  if (item.*Slot >= 0) return false;
  item.*Slot = static_cast<int32_t>(list.size());
  list.push_back(&item);
  return true;
}

// False when `item` was not listed.
template <class T, int32_t T::*Slot>
bool SlotListRemove(std::vector<T*>& list, T& item) {
  if (item.*Slot < 0) return false;
  T* last = list.back();
  list[static_cast<size_t>(item.*Slot)] = last;
  last->*Slot = item.*Slot;
  list.pop_back();
  item.*Slot = -1;
  return true;
}

}  // namespace engine

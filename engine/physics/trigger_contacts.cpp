#include "engine/physics/trigger_contacts.hpp"

#include <algorithm>

namespace engine {
namespace {

btDbvtVolume BoundsOf(const Aabb& box) {
  return btDbvtVolume::FromMM(btVector3(box.min.x, box.min.y, box.min.z),
                              btVector3(box.max.x, box.max.y, box.max.z));
}

// The index itself travels in the leaf's data pointer, which is never dereferenced; LeafIndex
// reverses the cast.
void* LeafData(uint32_t index) { return reinterpret_cast<void*>(static_cast<uintptr_t>(index)); }
uint32_t LeafIndex(const btDbvtNode* leaf) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(leaf->data));
}

// Sorts pair keys whose first index is below `bound`. A step meets a few hundred pairs among a
// few hundred colliders: counting the keys out by their first index, then settling each short
// run (its seconds come in the order of the body list, mostly rising), costs a fraction of a
// comparison sort. Few keys among many colliders make the count the larger cost: those go to
// std::sort, as do the rare long runs.
void SortKeys(std::vector<uint64_t>& keys, std::vector<uint64_t>& scratch, std::vector<uint32_t>& starts,
              size_t bound) {
  constexpr size_t kShortRun = 32;
  if (keys.size() < 2) return;
  if (keys.size() * 4 < bound) {
    std::sort(keys.begin(), keys.end());
    return;
  }
  starts.assign(bound + 1, 0);
  for (uint64_t key : keys) ++starts[static_cast<size_t>(key >> 32) + 1];
  for (size_t i = 1; i <= bound; ++i) starts[i] += starts[i - 1];
  scratch.resize(keys.size());
  for (uint64_t key : keys) scratch[starts[static_cast<size_t>(key >> 32)]++] = key;
  // starts[i] is now where run i ends.
  size_t begin = 0;
  for (size_t i = 0; i < bound; ++i) {
    const size_t end = starts[i];
    if (end - begin > kShortRun) {
      std::sort(scratch.begin() + static_cast<std::ptrdiff_t>(begin),
                scratch.begin() + static_cast<std::ptrdiff_t>(end));
    } else {
      for (size_t j = begin + 1; j < end; ++j) {
        const uint64_t key = scratch[j];
        size_t k = j;
        for (; k > begin && scratch[k - 1] > key; --k) scratch[k] = scratch[k - 1];
        scratch[k] = key;
      }
    }
    begin = end;
  }
  keys.swap(scratch);
}

}  // namespace

// A trigger or solid `other` met by body collider `body`, as a candidate key.
// Inline: the pass meets one or two candidates per body each step.
inline void TriggerContacts::Candidate(uint32_t body, const Entry& entry, uint32_t other, bool solids) {
  if (other == body) return;
  const Entry& o = entries_[other];
  if (entry.bodyGroup != 0 && entry.bodyGroup == o.bodyGroup) return;
  uint64_t key = 0;
  if (solids) {
    key = Key(body, other);
  } else if (!entry.isTrigger) {
    key = Key(other, body);
  } else {
    // Two triggers. When both are bodies each finds the other; keep the find of the lower index.
    if (o.hasBody && other < body) return;
    key = body < other ? Key(body, other) : Key(other, body);
  }
  candidates_.push_back(key);
}

// Turns solid tree hits of one body trigger into candidate keys.
struct TriggerContacts::Query : btDbvt::ICollide {
  TriggerContacts* self = nullptr;
  uint32_t body = 0;
  const Entry* entry = nullptr;
  void Process(const btDbvtNode* leaf) override { self->Candidate(body, *entry, LeafIndex(leaf), true); }
};

// Placed with the margin a tree leaf would have, so that rounding in the bounds never loses a
// touching pair; the exact shape test decides.
void TriggerContacts::PlaceTrigger(uint32_t index, const Entry& e) {
  Aabb fat = e.bounds;
  fat.min -= glm::vec3(margin_);
  fat.max += glm::vec3(margin_);
  triggers_.Place(index, fat);
}

void TriggerContacts::Insert(uint32_t index, bool isTrigger, bool hasBody, uint32_t bodyGroup,
                             const WorldShape& shape, const Aabb& bounds) {
  if (index >= entries_.size()) entries_.resize(index + 1);
  Entry& e = entries_[index];
  if (e.inserted) Erase(index, true);
  const bool rekey = e.keptContacts && e.isTrigger != isTrigger;
  e.keptContacts = false;
  e.shape = shape;
  e.bounds = bounds;
  e.box = BoundsOf(e.bounds);
  e.bodyGroup = bodyGroup;
  e.isTrigger = isTrigger;
  e.hasBody = hasBody;
  e.inserted = true;
  e.tree = isTrigger ? Tree::Triggers : (hasBody ? Tree::None : Tree::Solids);
  e.leaf = nullptr;
  if (e.tree == Tree::Triggers) {
    PlaceTrigger(index, e);
  } else if (e.tree == Tree::Solids) {
    btDbvtVolume fat = e.box;
    fat.Expand(btVector3(margin_, margin_, margin_));
    e.leaf = solids_.insert(fat, LeafData(index));
  }
  if (hasBody) {
    e.bodyListSlot = static_cast<uint32_t>(bodies_.size());
    bodies_.push_back(index);
  }
  if (rekey) Rekey(index);
}

void TriggerContacts::Rekey(uint32_t index) {
  bool changed = false;
  for (uint64_t& key : contacts_) {
    const uint32_t first = static_cast<uint32_t>(key >> 32);
    const uint32_t second = static_cast<uint32_t>(key);
    if (first != index && second != index) continue;
    const bool firstTrigger = entries_[first].isTrigger;
    const bool secondTrigger = entries_[second].isTrigger;
    uint64_t now = key;
    if (firstTrigger && secondTrigger)
      now = Key(std::min(first, second), std::max(first, second));
    else if (secondTrigger)
      now = Key(second, first);
    // Neither a trigger any more: the contact ends at the next merge, under its old key.
    if (now != key) {
      key = now;
      changed = true;
    }
  }
  if (changed) std::sort(contacts_.begin(), contacts_.end());
}

void TriggerContacts::Erase(uint32_t index, bool keepContacts) {
  if (!Contains(index)) return;
  Entry& e = entries_[index];
  if (e.leaf) solids_.remove(e.leaf);
  if (e.tree == Tree::Triggers) triggers_.Erase(index);
  e.leaf = nullptr;
  e.tree = Tree::None;
  if (e.hasBody) {
    const uint32_t moved = bodies_.back();
    bodies_[e.bodyListSlot] = moved;
    entries_[moved].bodyListSlot = e.bodyListSlot;
    bodies_.pop_back();
  }
  e.inserted = false;
  e.keptContacts = keepContacts;
  if (!keepContacts) {
    std::erase_if(contacts_, [index](uint64_t key) {
      return static_cast<uint32_t>(key >> 32) == index || static_cast<uint32_t>(key) == index;
    });
  }
}

void TriggerContacts::Move(uint32_t index, const WorldShape& shape, const Aabb& bounds) {
  if (!Contains(index)) return;
  Entry& e = entries_[index];
  e.shape = shape;
  e.bounds = bounds;
  // Bullet's form of the bounds is read only by the solid tree and by triggers querying it.
  if (e.leaf || e.isTrigger) e.box = BoundsOf(e.bounds);
  if (e.tree == Tree::Triggers) {
    PlaceTrigger(index, e);
  } else if (e.leaf) {
    btDbvtVolume box = e.box;
    solids_.update(e.leaf, box, margin_);
  }
}

void TriggerContacts::Update(std::vector<ContactChange>& changes) {
  candidates_.clear();
  Query query;
  query.self = this;
  for (uint32_t body : bodies_) {
    Entry& e = entries_[body];
    hits_.clear();
    triggers_.Query(e.bounds, hits_, e.nearTriggers);
    for (uint32_t other : hits_) Candidate(body, e, other, false);
    if (e.isTrigger) {
      query.body = body;
      query.entry = &e;
      solids_.collideTV(solids_.m_root, e.box, query);
    }
  }

  next_.clear();
  for (uint64_t key : candidates_) {
    const Entry& a = entries_[static_cast<uint32_t>(key >> 32)];
    const Entry& b = entries_[static_cast<uint32_t>(key)];
    if (ShapesOverlap(a.shape, b.shape)) next_.push_back(key);
  }
  SortKeys(next_, sortScratch_, sortStarts_, entries_.size());

  // Merge of two sorted lists: keys only in the old one ended, keys only in the new one began.
  size_t i = 0;
  size_t j = 0;
  while (i < contacts_.size() || j < next_.size()) {
    if (j == next_.size() || (i < contacts_.size() && contacts_[i] < next_[j])) {
      changes.push_back(
          {static_cast<uint32_t>(contacts_[i] >> 32), static_cast<uint32_t>(contacts_[i]), false});
      ++i;
    } else if (i == contacts_.size() || next_[j] < contacts_[i]) {
      changes.push_back({static_cast<uint32_t>(next_[j] >> 32), static_cast<uint32_t>(next_[j]), true});
      ++j;
    } else {
      ++i;
      ++j;
    }
  }
  contacts_.swap(next_);

  solids_.optimizeIncremental(1);
}

}  // namespace engine

#pragma once
// Private to engine/physics (it includes Bullet): trigger contact tracking.
//
// Guarantee: after Update, the contact list holds exactly the pairs (trigger, other) whose shapes
// overlap, where both are inserted (enabled), at least one of them belongs to a body and they are
// not parts of one body group. Enter and exit changes come out sorted by pair key. Erase drops a
// collider's contacts at once and reports nothing for them.
// Assumption: the caller keeps each inserted collider's shape current through Move before Update.
// Algorithm: a box grid of enabled triggers (box_grid.hpp: triggers are mostly small zones that
// stay put, which a grid answers faster than a tree) and a Bullet dynamic AABB tree of enabled
// solid colliders without a body. Each body collider queries the trigger grid (keeping what its
// cells held, read again while it stays in them and no trigger changed cells); each body trigger
// also queries the solid tree. That reaches every pair the rule allows and no pair between two body-less
// colliders, and body colliders (most of what moves) need no tree of their own. Candidates get an exact shape
// test; the sorted result is merged against last step's sorted list to find enters and exits.
// Data: entries indexed by collider index; a dense list of body colliders; contacts as sorted
// 64-bit keys (first index << 32 | second index), double-buffered.
#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include <cstdint>
#include <span>
#include <vector>

#include "engine/physics/box_grid.hpp"
#include "engine/physics/world_shape.hpp"

namespace engine {

struct ContactChange {
  uint32_t first = 0;   // a trigger
  uint32_t second = 0;  // the other collider (a trigger too when first < second and both are)
  bool enter = true;
};

class TriggerContacts {
 public:
  explicit TriggerContacts(float margin) : margin_(margin) {}
  TriggerContacts(const TriggerContacts&) = delete;
  TriggerContacts& operator=(const TriggerContacts&) = delete;

  // `bounds` is ComputeAabb(shape), which the caller keeps anyway.
  void Insert(uint32_t index, bool isTrigger, bool hasBody, uint32_t bodyGroup, const WorldShape& shape,
              const Aabb& bounds);
  // keepContacts: the collider is only being reclassified (trigger flag or body kind changed), so
  // its contacts stay and the next Update decides whether they still hold. Inserted again with
  // another trigger flag, they are keyed as that flag keys them, so a pair that stays in contact
  // gives no events.
  void Erase(uint32_t index, bool keepContacts = false);
  void Move(uint32_t index, const WorldShape& shape, const Aabb& bounds);
  bool Contains(uint32_t index) const { return index < entries_.size() && entries_[index].inserted; }

  void Update(std::vector<ContactChange>& changes);
  std::span<const uint64_t> contacts() const { return contacts_; }

  static uint64_t Key(uint32_t first, uint32_t second) {
    return (static_cast<uint64_t>(first) << 32) | second;
  }

 private:
  enum class Tree : uint8_t { None, Triggers, Solids };
  struct Entry {
    WorldShape shape;
    btDbvtVolume box;                  // exact bounds of the shape
    Aabb bounds;                       // the same
    btDbvtNode* leaf = nullptr;        // in the solid tree
    BoxGrid::QueryCache nearTriggers;  // a body's last look at the trigger grid
    uint32_t bodyGroup = 0;
    uint32_t bodyListSlot = 0;
    Tree tree = Tree::None;
    bool inserted = false;
    bool isTrigger = false;
    bool hasBody = false;
    bool keptContacts = false;  // erased with its contacts kept, for the next Insert
  };
  struct Query;
  // Re-keys the kept contacts of `index`, whose trigger flag has changed, as Candidate keys
  // them now: a contact that goes on is the same key in the next merge, not an exit and an enter.
  void Rekey(uint32_t index);
  void Candidate(uint32_t body, const Entry& entry, uint32_t other, bool solids);
  void PlaceTrigger(uint32_t index, const Entry& e);

  float margin_;
  std::vector<Entry> entries_;
  std::vector<uint32_t> bodies_;
  BoxGrid triggers_;
  std::vector<uint32_t> hits_;
  btDbvt solids_;
  std::vector<uint64_t> candidates_;
  std::vector<uint64_t> contacts_;
  std::vector<uint64_t> next_;
  std::vector<uint64_t> sortScratch_;
  std::vector<uint32_t> sortStarts_;
};

}  // namespace engine

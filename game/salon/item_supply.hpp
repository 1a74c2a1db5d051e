#pragma once
// A shelf that restocks. The children of `items` at the first frame are the shelf's slots; while
// a slot is empty (its item taken away, used up or thrown out), one item is put back every
// `restockInterval` seconds, front slot first, so a station that needs items never runs dry for
// good. A restocked item is one of the shelf's own that has been switched off (used up at a
// chair, thrown in the bin, sold at the counter), else a new instance of `prefab`.
//
// Guarantees. A full shelf restocks nothing and saves up no time: the first item after a slot
// empties comes a whole interval later. No allocation once the shelf has made as many items as
// are ever out at once.
// Assumptions. Items are Pickupables (`basic`); whoever is done with one switches it off.
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "game/core/pools/prefab_templates.hpp"

namespace game {

class Pickupable;

class ItemSupply : public engine::Component {
 public:
  engine::Ref<engine::GameObject> items;
  std::string prefab = "PolishBottle";
  float restockInterval = 8.0f;

  void OnUpdate() override;

  // Items on the shelf now, and slots it has.
  int stocked() const;
  int slotCount() const { return static_cast<int>(slots_.size()); }
  // Items put back since the start.
  int restocked = 0;

 private:
  struct Slot {
    engine::Vec3 localPosition{0.0f};
    engine::Quat localRotation{1, 0, 0, 0};
    engine::Ref<Pickupable> item;
  };
  void Warm();
  bool OnShelf(const Slot& slot) const;
  Pickupable* SpareItem();
  void Stock(Slot& slot);

  bool ready_ = false;
  double next_ = 0.0;
  std::vector<Slot> slots_;
  std::vector<engine::Ref<Pickupable>> owned_;
  PrefabTemplates templates_;
};

// Registers ItemSupply with the engine; register_salon_types.cpp calls it.
void RegisterItemSupplyType();

}  // namespace game

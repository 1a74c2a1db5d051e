#pragma once
// The fields every carried thing reads from data, for each kind of pick-up to register with its
// own, and the names data gives the kinds of item.
#include "engine/core/field_codec.hpp"
#include "game/carry/pickupable.hpp"

namespace engine {
// Scene data names the item kinds ("humanoid").
template <>
struct EnumNames<game::Pickupable::Type> {
  static const std::vector<std::string>* Names() {
    static const std::vector<std::string> names{"basic", "humanoid"};
    return &names;
  }
};
}  // namespace engine

namespace game {

template <class T>
engine::TypeBuilder<T> RegisterPickupable(const char* name) {
  auto b = engine::RegisterComponent<T>(name);
  // Scene files read a component's "type" key as its class, so the item kind cannot be written
  // under its own name there; "itemType" is the same field for scene data and prefab overrides.
  b.Field("type", &Pickupable::type)
      .Field("itemType", &Pickupable::type)
      .Field("animator", &Pickupable::animator)
      .Field("overrideStats", &Pickupable::overrideStats)
      .Field("stats", &Pickupable::stats)
      .Field("collider", &Pickupable::collider)
      .Field("playSound", &Pickupable::playSound)
      .Field("canBePickedUp", &Pickupable::canBePickedUp)
      .Op("RemoveAllComponents", &Pickupable::RemoveAllComponents);
  return b;
}

}  // namespace game

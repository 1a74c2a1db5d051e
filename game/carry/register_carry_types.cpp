#include "game/carry/register_carry_types.hpp"

#include "engine/anim/animator.hpp"
#include "engine/core/field_codec.hpp"
#include "engine/core/saturating.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/physics/collider.hpp"
#include "engine/tween/ease_names.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/ui_rect.hpp"
#include "game/carry/cooldown.hpp"
#include "game/carry/delayed_pickup.hpp"
#include "game/carry/delayed_stacker.hpp"
#include "game/carry/pickupable_ai.hpp"
#include "game/carry/stack_sway.hpp"
#include "game/carry/stacker.hpp"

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

namespace {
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

template <class T>
engine::TypeBuilder<T> RegisterStacker(const char* name) {
  auto b = engine::RegisterComponent<T>(name);
  b.Field("overrideStats", &Stacker::overrideStats)
      .Field("stats", &Stacker::stats)
      .Field("pickups", &Stacker::pickups)
      .Field("takesOnlyType", &Stacker::takesOnlyType)
      .Field("takenType", &Stacker::takenType)
      .Op("FixPositions", &Stacker::FixPositions)
      // For designer-wired effects (upgrades): the stack grows by the given number of layers.
      .Op("AddMaxHeight", std::function<void(T&, const engine::OpArg&)>([](T& s, const engine::OpArg& arg) {
            s.stats.maxHeight =
                engine::SaturatingAdd(s.stats.maxHeight, engine::TypeBuilder<T>::template ArgAs<int>(arg), 0,
                                      StackerStats::kMaxHeightLimit);
          }));
  return b;
}
}  // namespace

void RegisterCarryTypes() {
  RegisterPickupable<Pickupable>("Pickupable");
  RegisterPickupable<DelayedPickup>("DelayedPickup");
  RegisterPickupable<PickupableAi>("PickupableAi")
      .Field("scaleSize", &PickupableAi::scaleSize)
      .Field("scaleTime", &PickupableAi::scaleTime)
      .Field("ease", &PickupableAi::ease)
      .Field("defaultSize", &PickupableAi::defaultSize)
      .Field("runTimeAnimController", &PickupableAi::runTimeAnimController)
      .Field("anim", &PickupableAi::anim)
      .Field("agent", &PickupableAi::agent)
      .Field("initialAnimController", &PickupableAi::initialAnimController);

  RegisterStacker<Stacker>("Stacker");
  RegisterStacker<DelayedStacker>("DelayedStacker")
      .Field("enableMultiplePickup", &DelayedStacker::enableMultiplePickup)
      .Field("cooldown", &DelayedStacker::cooldown);

  engine::RegisterComponent<Cooldown>("Cooldown")
      .Field("coolDown", &Cooldown::coolDown)
      .Field("filler", &Cooldown::filler)
      .Field("rectTransform", &Cooldown::rectTransform)
      .Field("canvasGroup", &Cooldown::canvasGroup)
      .Op("Stop", &Cooldown::Stop);

  engine::RegisterComponent<StackSway>("StackSway")
      .Field("stiffness", &StackSway::stiffness)
      .Min(0.0)
      .Field("damping", &StackSway::damping)
      .Min(0.0)
      .Field("response", &StackSway::response)
      .Field("maxLean", &StackSway::maxLean)
      .Min(0.0)
      .Field("height", &StackSway::height)
      .Min(0.01);
}

}  // namespace game

#pragma once
// Switches the player's walk animation between the empty-handed and the carrying controller:
// any stacker picking up a customer selects the carrying one; handing out the last item of
// `stacker` (whatever its type) goes back to the default. Listens to the class-wide stacker
// events from its start hook for as long as it lives.
#include "engine/core/game_object.hpp"
#include "game/carry/stacker.hpp"

namespace game {

class RigController : public engine::Component {
 public:
  engine::Ref<engine::GameObject> rig;  // the character's rig; kept for the designer only
  engine::Ref<Stacker> stacker;

  void OnStart() override;

 private:
  void OnPickup(Pickupable& pickupable);
  void OnDrop(Pickupable& pickupable);
};

// Registers RigController with the engine; register_player_types.cpp calls it.
void RegisterRigControllerType();

}  // namespace game

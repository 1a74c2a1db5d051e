#pragma once
// The player's character: it works by walking, so every trigger contact of its colliders is what
// drives the game.
//
// Guarantees. Each trigger enter (exit) is first raised on onTriggerEnterEvent
// (onTriggerExitEvent), where the carrying stacks listen, and then handed to the nearest
// IInteractable at or above the touched collider's object (StartInteracting / StopInteracting);
// a collider with no station above it only raises the event. `stacker` is the current carrying
// stack, the one stations take from; after a ChangeStackerTo_* call the chosen stack is active
// and its siblings are put away unless they still carry something: nothing carried ever
// vanishes because the player walked onto a mat. A touched thing that the current stack does
// not take goes to the player's stack that does, which becomes current (Stacker).
// Assumptions. The two stacks are children of one common parent under the character. The start
// hook picks the first active stack found on the character (depth first); if there is none,
// `stacker` keeps what it held.
#include "engine/core/event.hpp"
#include "engine/core/game_object.hpp"
#include "game/carry/stacker.hpp"
#include "game/core/frame/static_singleton.hpp"

namespace engine {
class Collider;
}

namespace game {

class Player : public Singleton<Player> {
 public:
  engine::Ref<engine::GameObject> moneySpawnPoint;
  engine::Event<engine::Collider&> onTriggerEnterEvent;
  engine::Event<engine::Collider&> onTriggerExitEvent;
  engine::Ref<Stacker> stacker;
  engine::Ref<Stacker> item_stacker;
  engine::Ref<Stacker> ai_stacker;

  void OnStart() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  void ChangeStackerTo_Item();
  void ChangeStackerTo_AI();
  void ChangeStackerTo(Stacker* chosen);
  // One of the player's two stacks (item_stacker or ai_stacker).
  bool Owns(const Stacker& stack) const { return &stack == item_stacker.Get() || &stack == ai_stacker.Get(); }
  // The stack to hand out a thing of `type` from: the current one if its top is of that type,
  // else the other of the player's stacks whose top is; null when no top is.
  Stacker* StackHolding(Pickupable::Type type) const;
};

// Registers Player with the engine; register_player_types.cpp calls it.
void RegisterPlayerType();

}  // namespace game

#pragma once
// The player's character: it works by walking, so every trigger contact of its colliders is what
// drives the game.
//
// Guarantees. Each trigger enter (exit) is first raised on onTriggerEnterEvent
// (onTriggerExitEvent), where the carrying stacks listen, and then handed to the nearest
// IInteractable at or above the touched collider's object (StartInteracting / StopInteracting);
// a collider with no station above it only raises the event. `stacker` is the current carrying
// stack, the one stations take from; after a ChangeStackerTo_* call only the chosen stack is
// active among its siblings.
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

 private:
  void ChangeStackerTo(Stacker* chosen);
};

}  // namespace game

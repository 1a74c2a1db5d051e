#pragma once
// A bin that empties the player's current stack while the player stands at it: one pickup per
// `transferInterval`, each jumping into `receivePoint` and vanishing there with a puff and a
// punch of `buildingObj`. The stack is the one current when the player arrived.
// Re-entering starts afresh on the stack current then; a routine still running is stopped first,
// so two contacts never empty the stack at twice the pace.
#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/routine/routine.hpp"
#include "game/player/interactable.hpp"

namespace game {

class Stacker;

class TrashBin : public engine::Component, public IInteractable {
 public:
  struct Stats {
    float transferInterval = 0;
    float transferDuration = 0;
    float jumpPower = 0;
  };

  Stats stats;
  engine::Ref<engine::GameObject> receivePoint;
  engine::Ref<engine::GameObject> buildingObj;
  engine::RoutineHandle collectCoroutine;

  void StartInteracting(Player& player) override;
  void StopInteracting() override;

  static constexpr float kPunch = 0.15f;
  static constexpr float kPunchDuration = 0.15f;

 private:
  engine::Routine CollectCoroutine(engine::Ref<Stacker> stacker);
};

// Registers TrashBin and its stats with the engine; register_salon_types.cpp calls it.
void RegisterTrashBinTypes();

}  // namespace game

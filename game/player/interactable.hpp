#pragma once
// A station the player works with by standing in one of its trigger colliders. The player calls
// StartInteracting on every trigger enter and StopInteracting on every trigger exit of a collider
// at or below the station's object; it keeps no record of what it touches, so a station with two
// triggers hears two starts, and each station keeps its own state.
namespace game {

class Player;

class IInteractable {
 public:
  virtual ~IInteractable() = default;
  virtual void StartInteracting(Player& player) = 0;
  virtual void StopInteracting() = 0;
};

}  // namespace game

#pragma once
#include "engine/core/component.hpp"
#include "game/core/data/settings.hpp"

namespace game {

// Applies the game-wide switches: logging at creation, frame rate and time scale at start.
class GameManager : public engine::Component {
 public:
  engine::Ref<Settings> settings;

  void OnCreate() override;
  void OnStart() override;
};

}  // namespace game

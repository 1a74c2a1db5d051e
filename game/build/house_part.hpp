#pragma once
// A piece of a house that shows once the player walks into it. It is saved: a revealed piece
// is progress the player has seen, and hiding it again at every start would take it back.
// HouseBuilder and HouseSection only mark the objects a house is made of.
#include "engine/core/game_object.hpp"
#include "game/core/save/saveable.hpp"

namespace game {

class HousePart : public engine::Component, public ISaveable {
 public:
  engine::Ref<engine::GameObject> mesh;

  void Save() override;
  void Load() override;

  void OnStart() override;
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  void Build();
  bool loaded_ = false;
};

class HouseBuilder : public engine::Component {};

class HouseSection : public engine::Component {};

// Registers HousePart, HouseBuilder and HouseSection with the engine; register_build_types.cpp calls it.
void RegisterHousePartTypes();

}  // namespace game

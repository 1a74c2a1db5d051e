/*
 * Moves the car through Parked, Driven, Parking and back to Parked, with the player as a hidden
 * child of the car meanwhile. GetIn starts a drive, DisableMovement ends the steering and GetOut
 * releases the player. DisableMovement has to come before GetOut, which leaves carMovement as it
 * finds it.
 */
#include "game/vehicles/car.hpp"

#include "engine/core/field_codec.hpp"
#include "engine/ui/canvas_group.hpp"
#include "game/core/ui/ui_manager.hpp"
#include "game/player/player.hpp"

namespace game {

namespace {
// Null when there is no UI manager or no group set; the callers then leave the alpha alone.
engine::CanvasGroup* JoystickGroup() {
  UiManager* ui = UiManager::Instance();
  return ui ? ui->joystickCanvasGroup.Get() : nullptr;
}
}  // namespace

void Car::GetIn(Player& player) {
  if (state_ != State::Parked) return;
  state_ = State::Driven;
  playerInCar = &player;
  // Read before carMovement is enabled, because driving overwrites the alpha with the stick's
  // deflection on its updates.
  if (engine::CanvasGroup* g = JoystickGroup()) joystickAlpha_ = g->alpha;
  if (CarMovement* m = carMovement.Get()) m->SetEnabled(true);
  player.transform().SetParent(&transform(), true);
  player.gameObject().SetActive(false);
  if (engine::GameObject* cam = cameraObj.Get()) cam->SetActive(true);
  for (auto& zone : getInTriggerObjects)
    if (zone) zone->SetActive(false);
}

void Car::DisableMovement() {
  if (CarMovement* m = carMovement.Get()) m->SetEnabled(false);
  // Movement goes off in every state, but only a driven car becomes Parking, so a parked one can
  // still be entered.
  if (state_ == State::Driven) state_ = State::Parking;
}

void Car::GetOut() {
  Player* player = playerInCar.Get();
  if (!player || state_ == State::Parked) return;
  state_ = State::Parked;
  player->transform().SetParent(nullptr, true);
  player->gameObject().SetActive(true);
  playerInCar = nullptr;
  if (engine::GameObject* cam = cameraObj.Get()) cam->SetActive(false);
  for (auto& zone : getInTriggerObjects)
    if (zone) zone->SetActive(true);
  // The last deflection would otherwise stay as the walking joystick's transparency.
  if (engine::CanvasGroup* g = JoystickGroup()) g->SetAlpha(joystickAlpha_);
}

void RegisterCarTypes() {
  engine::RegisterRecord<Car::Stats>("Car.Stats").Field("getInTime", &Car::Stats::getInTime);
  // The driver is run-time state: playerInCar is not scene data.
  engine::RegisterComponent<Car>("Car")
      .Field("stats", &Car::stats)
      .Field("movementStats", &Car::movementStats)
      .Field("carMovement", &Car::carMovement)
      .Field("cameraObj", &Car::cameraObj)
      .Field("getInTriggerObjects", &Car::getInTriggerObjects)
      .Op("GetOut", &Car::GetOut)
      .Op("DisableMovement", &Car::DisableMovement);
}

}  // namespace game

#include "game/build/house_part.hpp"

#include "engine/core/field_codec.hpp"
#include "engine/physics/collider.hpp"
#include "game/core/save/save_system_manager.hpp"
#include "game/player/player.hpp"

namespace game {

// The save handler loads in its own start hook, which may run before or after this one; a part
// already loaded keeps what it loaded.
void HousePart::OnStart() {
  if (loaded_) return;
  if (engine::GameObject* m = mesh.Get()) m->SetActive(false);
}

void HousePart::OnTriggerEnter(engine::Collider& other) {
  if (other.gameObject().GetComponent<Player>()) Build();
}

void HousePart::Build() {
  if (engine::GameObject* m = mesh.Get()) m->SetActive(true);
}

void HousePart::Save() {
  if (engine::GameObject* m = mesh.Get()) SaveSystemManager::SaveField(gameObject().name, m->activeSelf());
}

void HousePart::Load() {
  engine::GameObject* m = mesh.Get();
  if (!m) return;
  // Before this part's start hook the mesh still shows its scene state; the default is what the
  // start hook would leave: hidden.
  const bool shownNow = hasStarted() ? m->activeSelf() : false;
  m->SetActive(SaveSystemManager::LoadField(gameObject().name, shownNow));
  loaded_ = true;
}

void RegisterHousePartTypes() {
  engine::RegisterComponent<HousePart>("HousePart")
      .Field("mesh", &HousePart::mesh)
      .Op("Save", &HousePart::Save)
      .Op("Load", &HousePart::Load);
  engine::RegisterComponent<HouseBuilder>("HouseBuilder");
  engine::RegisterComponent<HouseSection>("HouseSection");
}

}  // namespace game

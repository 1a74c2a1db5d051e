/*
 * Switches off the object of an entering collider, provided AI sits on that object itself.
 */
#include "game/salon/ai_exit.hpp"

#include "engine/physics/collider.hpp"
#include "game/salon/ai.hpp"

namespace game {

void AiExit::OnTriggerEnter(engine::Collider& other) {
  if (other.gameObject().GetComponent<AI>()) other.gameObject().SetActive(false);
}

}  // namespace game

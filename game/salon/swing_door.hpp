#pragma once
// A door that swings open away from whoever walks into its doorway, and swings shut with a flap
// or two once the doorway is clear. The door's own trigger collider is the doorway; the leaves
// are picture only (no colliders), so the door never blocks a walker or the navigation mesh.
//
// Guarantees. Open while a body is in the doorway; back exactly at rest `closeDelay` +
// `closeTime` after the last one left. A walker switched off, disabled or destroyed in the
// doorway (which ends its contact without an exit) counts as gone. The leaves swing towards the
// side away from the first walker: `leafA` turns by -openAngle and `leafB` by +openAngle when the
// walker comes from the door's -X side (so two leaves hinged on the +Z and -Z posts both open
// towards +X), the other way from the +X side.
// Assumes. At most kMaxInside bodies tracked at once; more keep the door open but are not
// remembered.
#include <array>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"

namespace engine {
class Collider;
}

namespace game {

class SwingDoor : public engine::Component {
 public:
  engine::Ref<engine::GameObject> leafA;
  engine::Ref<engine::GameObject> leafB;
  float openAngle = 95.0f;   // degrees
  float openTime = 0.3f;     // seconds
  float closeTime = 0.9f;    // seconds, an elastic swing back
  float closeDelay = 0.35f;  // seconds the doorway stays clear before it shuts

  static constexpr int kMaxInside = 16;

  bool isOpen() const { return open_; }
  int inside() const { return count_; }

  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void OnUpdate() override;
  void OnDisable() override;

 private:
  void Prune();
  void Open(const engine::Collider& walker);
  void Close();
  void Swing(engine::GameObject* leaf, float angle, float seconds, bool opening);

  std::array<engine::Ref<engine::Collider>, kMaxInside> inside_{};
  int count_ = 0;
  bool open_ = false;
  double clearSince_ = -1.0;
};

void RegisterSwingDoorType();

}  // namespace game

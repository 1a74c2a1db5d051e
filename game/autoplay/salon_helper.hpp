#pragma once
// A hired helper: a worker who walks the salon on the navigation mesh, picks up a waiting
// customer and carries it to a free chair, as the player does, while the player does the rest.
//
// Guarantees. Before it is hired (level 0) the helper is not seen and does not move. Once hired
// it takes a customer only when a chair of the customer's service is free beyond those the
// player's carried customers need, so it never leaves the player with nowhere to seat them; it
// seats its customer only at a chair of its service, and carries one customer at a time. A customer it was
// going for that is taken, leaves or is destroyed, and a chair taken before it arrives, make it choose again;
// a customer destroyed on its back leaves it free. Its speed at each level is data. Assumptions. The salon's
// chairs and customers are those the bot sees (salon_sight.hpp); the helper's agent and body are set in the
// scene; its level is set by the upgrade that hires it. Algorithm. Four times a second it looks: carrying, it
// heads for the nearest free chair's mat and seats its customer there; otherwise, when a chair is free for
// it, it heads for the nearest waiting customer and takes it within `reach`; with nothing to do it walks back
// to `home`.
#include <array>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "game/salon/ai.hpp"

namespace engine {
class NavMeshAgent;
}

namespace game {

class PickupableAi;
class Skami;

class SalonHelper : public engine::Component {
 public:
  enum class State { NotHired, Idle, Fetching, Carrying };

  engine::Ref<engine::NavMeshAgent> agent;
  engine::Ref<engine::GameObject> body;        // shown once hired
  engine::Ref<engine::GameObject> carryPoint;  // where a carried customer sits
  engine::Ref<engine::GameObject> home;        // where it waits with nothing to do
  std::vector<float> levelSpeeds{2.5f};        // walking speed at level 1, 2, ...
  float reach = 1.3f;                          // how near it comes to take or to seat
  int level = 0;

  static constexpr float kLookInterval = 0.25f;

  // Wired to the hiring upgrade: the level bought (0 sends the helper away).
  void SetLevel(int newLevel);
  State state() const { return state_; }
  float speed() const;
  const PickupableAi* carried() const { return carried_.Get(); }

  void OnStart() override;
  void OnUpdate() override;

 private:
  void Look();
  void Walk(engine::Vec3 to);
  void Take(AI& customer);
  std::array<int, AI::kServiceCount> SpareChairs() const;
  Skami* NearestChairFor(const AI& customer) const;
  AI* NearestSeatableCustomer(const std::array<int, AI::kServiceCount>& spare) const;
  static bool Seatable(const AI& customer, const std::array<int, AI::kServiceCount>& spare);

  State state_ = State::NotHired;
  engine::Ref<PickupableAi> carried_;
  engine::Ref<AI> customer_;
  double nextLook_ = 0;
  engine::Vec3 walkingTo_{1e9f};
  mutable std::vector<Skami*> chairs_;
  mutable std::vector<AI*> customers_;
};

// Registers SalonHelper with the engine; register_autoplay_types.cpp calls it.
void RegisterSalonHelperType();

}  // namespace game

#pragma once
// Customers who keep coming. Whenever the waiting line has room, a customer walks in from the
// street (`street`) through the door to the next free spot of the line (the children of `line`,
// front first); when the front one is carried off, the others move up. Customers come from a pool
// made at the first frame, so an arrival allocates nothing once warm; each visit gets a skin and
// a hair colour of its own, and a service the salon offers now (a service chair of that role is
// built), the one with the fewest waiting customers for each of its chairs.
//
// Guarantees. How often customers come and how many may wait is data (`flow`), by the number of
// service chairs built. Nobody walks in while the salon offers no service. The customers placed
// in the scene stay as they are, the first line: untouched ones count as waiting.
// Saved (one string a customer under the object's name + "Visit" + index, the count under
// + "Visits", the placed customers already taken under + "Taken"): the waiting line and the
// customers on the player's back come back waiting in the line; a seated customer whose service
// has not been paid goes back to the front of the line, one whose service was paid comes back
// served, where it was, and walks on to a desk; a customer that paid at a desk is gone for good,
// as is every placed customer that was taken. So after a restart no customer is served or paid
// for twice, and none is lost.
// Assumptions. The prefab carries AI, PickupableAi, AiTileTarget and a navigation agent; served
// customers find a desk's line as the chairs' released customers do (walking toward -z).
// Algorithm. One look at the chairs every kLookInterval seconds counts the services; the line is
// a flat list of members with the spot each was last sent to, re-planned only when that changes.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "game/core/pools/prefab_templates.hpp"
#include "game/core/save/saveable.hpp"
#include "game/salon/customer_flow.hpp"

namespace game {

class AI;
class Pickupable;
class Skami;

class CustomerSpawner : public engine::Component, public ISaveable {
 public:
  engine::Ref<CustomerFlow> flow;
  engine::Ref<engine::GameObject> street;
  engine::Ref<engine::GameObject> line;
  int seed = 7;

  void OnStart() override;
  void OnUpdate() override;
  void Save() override;
  void Load() override;

  // What a restart keeps of one customer.
  struct Visit {
    enum class State : int { Waiting = 0, Served = 1 };
    State state = State::Waiting;
    int service = -1;
    int skin = 0;
    int hair = 0;
    engine::Vec3 at{0.0f};
  };

  // The waiting line, front first (walking in or standing at its spot).
  int waitingCount() const { return static_cast<int>(members_.size()); }
  AI* Waiting(int index) const;
  // Customers made so far (the pool's size): stays put once warm.
  int poolCount() const { return static_cast<int>(pool_.size()); }
  // Customers that walked in (restored ones not counted).
  int arrivals() const { return arrivals_; }
  // Service chairs built, by service, at the last look.
  int offered(int service) const;
  // The visits a save would write now.
  void CollectVisits(std::vector<Visit>& out) const;

  static constexpr float kLookInterval = 0.5f;

 private:
  struct Member {
    engine::Ref<AI> ai;
    int spot = -1;  // where it was last sent
  };
  struct Placed {
    engine::Ref<AI> ai;
    engine::ObjectId parent;
  };
  struct Served {
    engine::Ref<AI> ai;
    engine::Vec3 at;
  };

  void Warm();
  void Look();
  int PlacedWaiting() const;
  bool PlacedTaken(const Placed& p) const;
  AI* TakeFromPool();
  AI* MakeOne();
  AI* Arrive(int service, int skin, int hair, engine::Vec3 at);
  int ChooseService();
  void Steer();
  void SendServedOn();
  void LeaveLine(Pickupable& pickupable);
  void Restore(const Visit& v, int& waitingSpot);
  bool IsPooled(const AI& ai) const;
  engine::Vec3 Spot(int index) const;
  std::string Key(const char* what) const;
  // The save's keys and buffers, kept from one autosave to the next.
  const std::string& VisitKey(size_t i);
  NamedKey visitsKey_, takenKey_;
  std::vector<NamedKey> visitKeys_;
  std::vector<Visit> savedVisits_;
  mutable std::vector<Visit> servedScratch_;
  std::string savedTaken_;

  bool ready_ = false;
  std::vector<engine::Ref<AI>> pool_;
  std::vector<Member> members_;
  std::vector<Placed> placed_;
  std::vector<Served> walkingOn_;
  std::vector<engine::Vec3> spots_;
  std::vector<Skami*> chairs_;
  std::vector<Visit> loaded_;
  std::vector<std::string> takenNames_;
  int offered_[3] = {0, 0, 0};
  int stations_ = 0;
  int arrivals_ = 0;
  double nextLook_ = 0.0;
  double nextArrival_ = 0.0;
  std::mt19937 rng_;
  PrefabTemplates templates_;
  engine::Ref<engine::GameObject> template_;
  bool templateFailed_ = false;
};

// Registers CustomerSpawner with the engine; register_salon_types.cpp calls it.
void RegisterCustomerSpawnerType();

}  // namespace game

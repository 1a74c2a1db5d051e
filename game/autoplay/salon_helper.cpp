/*
 * Drives a hired helper that fetches waiting customers and seats them in free chairs. SetLevel
 * hires it, dismisses it or changes its pace; OnUpdate then runs Look at a fixed interval, and
 * Look picks the next move from what it finds in the world at that moment. The state goes from
 * Idle to Fetching to Carrying and back, with carried_ and customer_ holding the people concerned.
 * Walking goes through Walk, which remembers the last aim in walkingTo_, so code that needs a
 * fresh path first sets that to a far-off point.
 */
#include "game/autoplay/salon_helper.hpp"

#include <algorithm>

#include "engine/core/field_codec.hpp"
#include "engine/core/world.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "game/autoplay/salon_sight.hpp"
#include "game/carry/pickupable_ai.hpp"
#include "game/carry/stacker.hpp"
#include "game/player/player.hpp"
#include "game/salon/ai.hpp"
#include "game/salon/skami.hpp"

namespace game {

namespace {

const AI* CustomerOf(const Pickupable* p) { return p ? p->GetComponent<AI>() : nullptr; }

}  // namespace

float SalonHelper::speed() const {
  if (level <= 0 || levelSpeeds.empty()) return 0.0f;
  // Level 1 reads the first entry, and levels past the table keep its last one: with three speeds,
  // level 5 gives index min(5, 3) - 1 = 2.
  return levelSpeeds[static_cast<size_t>(std::min<int>(level, static_cast<int>(levelSpeeds.size())) - 1)];
}

void SalonHelper::OnStart() {
  // Not hired yet (or the level arrives later from a load): nothing to see, nothing moving.
  if (level <= 0) {
    if (engine::GameObject* b = body.Get()) b->SetActive(false);
    if (engine::NavMeshAgent* a = agent.Get()) a->SetEnabled(false);
  }
}

void SalonHelper::SetLevel(int newLevel) {
  // Read before level is overwritten, so that raising the level of a working helper changes its
  // speed without sending it back home.
  const bool wasHired = level > 0;
  level = std::max(newLevel, 0);
  engine::NavMeshAgent* a = agent.Get();
  if (level == 0) {
    if (engine::GameObject* b = body.Get()) b->SetActive(false);
    if (a) a->SetEnabled(false);
    state_ = State::NotHired;
    return;
  }
  if (!wasHired) {
    // Hired: it starts at home, where the player sees it arrive.
    if (engine::GameObject* h = home.Get()) transform().SetPosition(h->transform().position());
    if (engine::GameObject* b = body.Get()) b->SetActive(true);
    if (a) a->SetEnabled(true);
    state_ = State::Idle;
    // No real aim lies this far away, so the next Walk passes its distance check and plans a path.
    walkingTo_ = engine::Vec3(1e9f);
  }
  if (a) a->speed = speed();
}

void SalonHelper::OnUpdate() {
  if (state_ == State::NotHired) return;
  const double now = world().time.time;
  if (now < nextLook_) return;
  nextLook_ = now + kLookInterval;
  Look();
}

void SalonHelper::Walk(engine::Vec3 to) {
  engine::NavMeshAgent* a = agent.Get();
  // Leaving before walkingTo_ is stored means an aim refused now is still planned once the agent
  // is enabled.
  if (!a || !a->isActiveAndEnabled()) return;
  // Only a real change of aim plans again: a path planned four times a second would stutter.
  if (FlatDistance(to, walkingTo_) < 0.3f) return;
  walkingTo_ = to;
  a->SetDestination(to);
}

// Free chairs by service, less what the player carries to them: the player is not left with a
// customer on its back and nowhere to seat it.
std::array<int, AI::kServiceCount> SalonHelper::SpareChairs() const {
  std::array<int, AI::kServiceCount> spare{};
  chairs_.clear();
  world().FindAll(chairs_);
  for (const Skami* c : chairs_)
    if (ChairFree(*c) && c->Service() >= 0 && c->Service() < AI::kServiceCount) ++spare[c->Service()];
  // Counts can drop below zero: one free chair and two carried customers wanting it give 1 - 2 =
  // -1, which is why Seatable tests for more than zero.
  const Player* player = Player::Instance();
  if (const Stacker* stack = player ? player->ai_stacker.Get() : nullptr)
    for (const auto& r : stack->pickups)
      if (const AI* ai = CustomerOf(r.Get());
          ai && ai->wantedService >= 0 && ai->wantedService < AI::kServiceCount)
        --spare[ai->wantedService];
  return spare;
}

Skami* SalonHelper::NearestChairFor(const AI& customer) const {
  chairs_.clear();
  world().FindAll(chairs_);
  const engine::Vec3 me = transform().position();
  Skami* best = nullptr;
  float bestD = 1e9f;
  for (Skami* c : chairs_) {
    if (!ChairFree(*c) || !customer.Wants(c->Service())) continue;
    // Measured to the chair's mat, since that is where Look walks to and seats from.
    const float d = FlatDistance(me, MatOf(c->gameObject()));
    if (d < bestD) best = c, bestD = d;
  }
  return best;
}

AI* SalonHelper::NearestSeatableCustomer(const std::array<int, AI::kServiceCount>& spare) const {
  customers_.clear();
  world().FindAll(customers_);
  const engine::Vec3 me = transform().position();
  AI* best = nullptr;
  float bestD = 1e9f;
  for (AI* c : customers_) {
    if (!c->isActiveAndEnabled() || !Seatable(*c, spare)) continue;
    const float d = FlatDistance(me, c->transform().position());
    if (d < bestD) best = c, bestD = d;
  }
  return best;
}

// A wanted service outside the valid range means any spare chair will do. With spare {0, 2, -1}, a
// customer wanting 0 is refused, one wanting 1 is accepted, and one with no valid wish is accepted
// because of the 2.
bool SalonHelper::Seatable(const AI& customer, const std::array<int, AI::kServiceCount>& spare) {
  if (!Waiting(customer)) return false;
  if (customer.wantedService >= 0 && customer.wantedService < AI::kServiceCount)
    return spare[customer.wantedService] > 0;
  for (int n : spare)
    if (n > 0) return true;
  return false;
}

void SalonHelper::Take(AI& customer) {
  auto* p = customer.gameObject().GetComponent<PickupableAi>();
  engine::GameObject* point = carryPoint.Get();
  // Nothing has changed yet at this point, so the next look can simply try again.
  if (!p || !point) return;
  p->Pickup(point->transform(), engine::Vec3(0.0f));
  carried_ = p;
  customer_ = nullptr;
  state_ = State::Carrying;
  walkingTo_ = engine::Vec3(1e9f);
}

void SalonHelper::Look() {
  const engine::Vec3 me = transform().position();
  // Still on its back: a customer taken from it (destroyed, or moved by someone else) is gone.
  if (carried_ && carried_->transform().parent() != &carryPoint->transform()) carried_ = nullptr;
  // Falling back to Idle here lets the same look go on to search for another customer.
  if (!carried_ && state_ == State::Carrying) state_ = State::Idle;

  if (state_ == State::Carrying) {
    const AI* who = CustomerOf(carried_.Get());
    Skami* chair = who ? NearestChairFor(*who) : nullptr;
    if (!chair) {
      Walk(me);  // wait where it is for a chair to come free
      return;
    }
    const engine::Vec3 mat = MatOf(chair->gameObject());
    // Seating is tried only within reach; if the chair refuses, the customer stays carried and the
    // next look chooses a chair again.
    if (FlatDistance(me, mat) <= reach && chair->SeatCustomer(*carried_)) {
      carried_ = nullptr;
      state_ = State::Idle;
      walkingTo_ = engine::Vec3(1e9f);
      return;
    }
    Walk(mat);
    return;
  }

  const std::array<int, AI::kServiceCount> spare = SpareChairs();
  AI* target = customer_.Get();
  // The earlier choice is kept while it can still be seated, so the helper does not swing between
  // two customers at similar distances.
  if (target && !Seatable(*target, spare)) target = nullptr;
  if (!target) target = NearestSeatableCustomer(spare);
  customer_ = target;
  if (!target) {
    state_ = State::Idle;
    if (engine::GameObject* h = home.Get()) Walk(h->transform().position());
    return;
  }
  state_ = State::Fetching;
  const engine::Vec3 at = target->transform().position();
  if (FlatDistance(me, at) <= reach) {
    Take(*target);
    return;
  }
  // A walking customer moves on: follow where it is now.
  if (FlatDistance(at, walkingTo_) > 0.6f) walkingTo_ = engine::Vec3(1e9f);
  Walk(at);
}

void RegisterSalonHelperType() {
  engine::RegisterComponent<SalonHelper>("SalonHelper")
      .Field("agent", &SalonHelper::agent)
      .Field("body", &SalonHelper::body)
      .Field("carryPoint", &SalonHelper::carryPoint)
      .Field("home", &SalonHelper::home)
      .Field("levelSpeeds", &SalonHelper::levelSpeeds)
      .Field("reach", &SalonHelper::reach)
      .Field("level", &SalonHelper::level)
      .Op("SetLevel", &SalonHelper::SetLevel);
}

}  // namespace game

/*
 * Decides when a work stage of the tutorial is done and where its arrow points. NextThingToDo
 * tries the finders that suit the goal, then a fixed order of fallbacks. Each finder scans the
 * scene through Found, offers its candidates to a Nearest and writes point only when it returns
 * true, so a failed finder leaves the caller's point alone. CompleteCondition reads the present
 * state of the player, chairs or sites; money is the exception, as income is an event, so OnEnter
 * subscribes to it and OnComplete ends the subscription.
 */
#include "game/guidance/goal_stage.hpp"

#include <glm/geometric.hpp>

#include "engine/physics/collider.hpp"
#include "game/build/construction.hpp"
#include "game/build/upgrade_building.hpp"
#include "game/carry/pickupable_ai.hpp"
#include "game/carry/stacker.hpp"
#include "game/guidance/tutorial_stage_fields.hpp"
#include "game/money/money_stacker.hpp"
#include "game/money/resource_manager.hpp"
#include "game/player/player.hpp"
#include "game/salon/ai_tile.hpp"
#include "game/salon/cashier.hpp"
#include "game/salon/item_supply.hpp"
#include "game/salon/skami.hpp"
#include "game/salon/trigger.hpp"

namespace engine {
// Scene data names the goals ("SeatCustomer").
template <>
struct EnumNames<game::GoalStage::Goal> {
  // The names stand in the order of Goal's values, PickUpCustomer at 0 to BuildSite at 3, so a new
  // goal needs its name at the matching place.
  static const std::vector<std::string>* Names() {
    static const std::vector<std::string> names{"PickUpCustomer", "SeatCustomer", "CollectMoney",
                                                "BuildSite"};
    return &names;
  }
};
}  // namespace engine

namespace game {

namespace {

using engine::Vec3;

// Height is ignored: (0, 0, 0) and (3, 5, 4) are 5 apart.
float FlatDistance(Vec3 a, Vec3 b) { return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z)); }

// Keeps the nearest of the candidates offered to it.
struct Nearest {
  Vec3 from;
  float best = 1e30f;
  Vec3 point{0.0f};
  bool found = false;
  void Offer(Vec3 p) {
    const float d = FlatDistance(from, p);
    // The strict comparison keeps the first of two candidates at the same distance.
    if (d < best) best = d, point = p, found = true;
  }
};

// Where a player stands to use `object`'s trigger: the middle of its box, or the object itself.
Vec3 MatOf(const engine::GameObject& object) {
  // A solid box on the object is passed over here, since it marks the body and not the place to
  // stand; the search then goes on to a Trigger among the children. The local height is 0, not the
  // box's centre, so the point does not float at half the box's height.
  if (const auto* box = object.GetComponent<engine::BoxCollider>(); box && box->isTrigger)
    return object.transform().TransformPoint(Vec3(box->center.x, 0.0f, box->center.z));
  if (const Trigger* trigger = object.GetComponentInChildren<Trigger>()) {
    const engine::Transform& t = trigger->transform();
    if (const auto* box = trigger->gameObject().GetComponent<engine::BoxCollider>())
      return t.TransformPoint(Vec3(box->center.x, 0.0f, box->center.z));
    return t.position();
  }
  return object.transform().position();
}

// Whether the list names `c`, an empty list naming everything.
template <class T>
bool Listed(const std::vector<engine::Ref<T>>& list, const T* c) {
  if (list.empty()) return true;
  // A list whose Refs no longer resolve is still not empty, so it names nothing instead of
  // everything.
  for (const engine::Ref<T>& r : list)
    if (r.Get() == c) return true;
  return false;
}

}  // namespace

bool GoalStage::CarryingCustomer() const {
  Player* player = Player::Instance();
  if (!player) return false;
  // The customer may be on either of the player's stacks; a stack that is not set and an empty Ref
  // in a stack are skipped.
  for (Stacker* s : {player->ai_stacker.Get(), player->stacker.Get()})
    if (s)
      for (const engine::Ref<Pickupable>& p : s->pickups)
        if (p && p->type == Pickupable::Type::humanoid) return true;
  return false;
}

bool GoalStage::FreeChair(Vec3 from, Vec3& point) {
  Nearest n{from};
  // A reserved chair is ruled out like an occupied one, so the arrow leaves a chair as soon as it
  // is spoken for.
  for (Skami* chair : Found(chairsFound_))
    if (!chair->isReserved() && !chair->hasCustomer && Listed(chairs, chair))
      n.Offer(MatOf(chair->gameObject()));
  if (n.found) point = n.point;
  return n.found;
}

bool GoalStage::WaitingMoney(Vec3 from, Vec3& point) {
  Nearest n{from};
  for (MoneyStacker* stack : Found(stacksFound_))
    if (stack->money > 0) n.Offer(stack->transform().position());
  if (n.found) point = n.point;
  return n.found;
}

bool GoalStage::AffordableSite(Vec3 from, Vec3& point) {
  const ResourceManager* bank = ResourceManager::Instance();
  if (!bank) return false;
  Nearest n{from};
  // What counts is the sum still owed: a site costing 500 with 200 paid in is offered from a
  // balance of 300.
  for (Construction* site : Found(sitesFound_))
    if (!site->built() && Listed(sites, site) && bank->stats.money >= site->moneyCost - site->currentMoney)
      n.Offer(site->transform().position());
  if (n.found) point = n.point;
  return n.found;
}

// A desk paid by hand with somebody in its line: the player's place is on its mat.
bool GoalStage::PayingCustomer(Vec3 from, Vec3& point) {
  Nearest n{from};
  for (Cashier* desk : Found(desksFound_)) {
    const AiTile* line = desk->tile.Get();
    const engine::GameObject* mat = desk->triggerObj.Get();
    // A desk that cashes by itself needs no player, and an inactive mat gives no place to send one
    // to.
    if (desk->automateCashing || !line || line->IsEmpty() || !mat || !mat->activeInHierarchy()) continue;
    n.Offer(MatOf(*mat));
  }
  if (n.found) point = n.point;
  return n.found;
}

// A chair that has its customer but waits for an item (the nail table's polish): nothing else
// on screen tells the player to fetch one from the shelf.
bool GoalStage::ChairWaitingForItem(Vec3 from, Vec3& point) {
  Nearest waiting{from};
  // Any chair in the scene is considered here, whether or not the stage's chairs list names it.
  for (Skami* chair : Found(chairsFound_))
    if (chair->needsItemToStart && chair->hasCustomer && !chair->itemReceived && !chair->receiveItemOnce())
      waiting.Offer(MatOf(chair->gameObject()));
  if (!waiting.found) return false;
  const Player* player = Player::Instance();
  const Stacker* hands = player ? player->StackHolding(Pickupable::Type::basic) : nullptr;
  // Only the last item of the stack is looked at: a basic item with something else on top does not
  // count as held, and the arrow goes to a shelf.
  const bool holdingItem = hands && !hands->pickups.empty() && hands->pickups.back() &&
                           hands->pickups.back()->type == Pickupable::Type::basic;
  if (holdingItem) {
    point = waiting.point;
    return true;
  }
  // With no stocked shelf this returns false, so NextThingToDo moves on to its next finder
  // although a chair is waiting.
  Nearest shelf{from};
  for (ItemSupply* supply : Found(shelvesFound_))
    if (supply->stocked() > 0) shelf.Offer(supply->transform().position());
  if (shelf.found) point = shelf.point;
  return shelf.found;
}

// An office with a level the balance pays for. An office already open is where the player is.
bool GoalStage::AffordableUpgrade(Vec3 from, Vec3& point) {
  Nearest n{from};
  for (UpgradeBuilding* office : Found(officesFound_)) {
    // One open office ends the whole search, even when an office before it was already offered.
    if (office->isOpen()) return false;
    for (const Upgrade& upgrade : office->upgrades)
      if (upgrade.CanAfford()) {
        n.Offer(MatOf(office->gameObject()));
        // One affordable level is enough; more of them would offer the same mat again.
        break;
      }
  }
  if (n.found) point = n.point;
  return n.found;
}

bool GoalStage::CustomerToPickUp(Vec3 from, Vec3& point) {
  Nearest n{from};
  for (PickupableAi* c : Found(customersFound_)) {
    if (c->type != Pickupable::Type::humanoid || !c->canBePickedUp) continue;
    const engine::Collider* collider = c->collider.Get();
    if (collider && !collider->enabled()) continue;  // carried or seated already
    // A customer parented to a stack is being carried, even if its collider is still on.
    const engine::Transform* parent = c->transform().parent();
    if (parent && parent->gameObject().GetComponent<Stacker>()) continue;
    n.Offer(c->transform().position());
  }
  if (n.found) point = n.point;
  return n.found;
}

// Goals differ in what they try first, and a goal that finds nothing breaks out to the shared
// order below. For example, a SeatCustomer stage with empty hands skips the chairs and points at
// the nearest customer to pick up.
bool GoalStage::NextThingToDo(Vec3& point) {
  Player* player = Player::Instance();
  if (!player) return false;
  const Vec3 me = player->transform().position();
  switch (goal) {
    case Goal::PickUpCustomer:
      if (CustomerToPickUp(me, point)) return true;
      break;
    case Goal::SeatCustomer:
      if (CarryingCustomer() && FreeChair(me, point)) return true;
      if (CustomerToPickUp(me, point)) return true;
      break;
    case Goal::CollectMoney:
      if (WaitingMoney(me, point)) return true;
      if (CarryingCustomer() && FreeChair(me, point)) return true;
      // A money stage stops here and never reaches the shared order, so NextThingToDo is true for
      // it whenever there is a player.
      point = Position();
      return true;
    case Goal::BuildSite:
      if (AffordableSite(me, point)) return true;
      break;
  }
  if (CarryingCustomer() && FreeChair(me, point)) return true;
  if (WaitingMoney(me, point)) return true;
  if (AffordableSite(me, point)) return true;
  if (PayingCustomer(me, point)) return true;
  if (ChairWaitingForItem(me, point)) return true;
  if (AffordableUpgrade(me, point)) return true;
  return CustomerToPickUp(me, point);
}

engine::Vec3 GoalStage::ArrowTarget() {
  Vec3 point;
  return NextThingToDo(point) ? point : Position();
}

bool GoalStage::CompleteCondition() {
  switch (goal) {
    case Goal::PickUpCustomer:
      return CarryingCustomer();
    case Goal::SeatCustomer: {
      // A reservation is enough to finish the stage; the customer need not have sat down yet.
      for (Skami* chair : Found(chairsFound_))
        if ((chair->isReserved() || chair->hasCustomer) && Listed(chairs, chair)) return true;
      return false;
    }
    case Goal::CollectMoney:
      return collected_;
    case Goal::BuildSite: {
      // Inactive sites are searched too, so a built site still counts when its object is switched
      // off.
      for (Construction* site : Found(sitesFound_, /*includeInactive=*/true))
        if (site->built() && Listed(sites, site)) return true;
      return false;
    }
  }
  return false;
}

void GoalStage::OnEnter() {
  // Entering again while still listening keeps both the one subscription and any income already
  // noted. Subscribing comes before the base call, so income during that call counts too.
  if (goal == Goal::CollectMoney && !listening_) {
    collected_ = false;
    listening_ = true;
    // Any income counts: the stack's, a pile's, the counter's. Spending never does.
    moneyListener_ = ResourceManager::onMoneyChanged.Subscribe(*this, [this](int amount) {
      if (amount > 0) collected_ = true;
    });
  }
  TutorialStage::OnEnter();
}

void GoalStage::OnComplete() {
  StopCounting();
  TutorialStage::OnComplete();
}

void GoalStage::StopCounting() {
  // OnComplete calls this for every goal; without a subscription there is nothing to end.
  if (!listening_) return;
  listening_ = false;
  ResourceManager::onMoneyChanged.Unsubscribe(moneyListener_);
}

void RegisterGoalStageType() {
  auto goal = engine::RegisterComponent<GoalStage>("GoalStage");
  StageFields(goal)
      .Field("goal", &GoalStage::goal)
      .Field("chairs", &GoalStage::chairs)
      .Field("sites", &GoalStage::sites);
}

}  // namespace game

#include "game/autoplay/autoplay_bot.hpp"

#include <algorithm>
#include <cmath>

#include "engine/camera/camera.hpp"
#include "engine/core/game_object.hpp"
#include "engine/input/input.hpp"
#include "engine/nav/navigation_system.hpp"
#include "engine/physics/collider.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/joystick.hpp"
#include "engine/ui/ui_rect.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/autoplay/salon_sight.hpp"
#include "game/build/construction.hpp"
#include "game/build/upgrade.hpp"
#include "game/build/upgrade_building.hpp"
#include "game/build/upgrade_button.hpp"
#include "game/build/upgrade_panel.hpp"
#include "game/carry/delayed_stacker.hpp"
#include "game/carry/pickupable_ai.hpp"
#include "game/carry/stacker.hpp"
#include "game/core/frame/helpers.hpp"
#include "game/guidance/goal_stage.hpp"
#include "game/guidance/tutorial_controller.hpp"
#include "game/guidance/tutorial_stage.hpp"
#include "game/money/money_pile.hpp"
#include "game/money/money_stacker_basic.hpp"
#include "game/money/resource_manager.hpp"
#include "game/player/player.hpp"
#include "game/player/player_movement_manager.hpp"
#include "game/player/player_movements.hpp"
#include "game/salon/ai.hpp"
#include "game/salon/ai_tile.hpp"
#include "game/salon/cashier.hpp"
#include "game/salon/skami.hpp"
#include "game/salon/trigger.hpp"
#include "game/vehicles/ai_car.hpp"

namespace game {

namespace {

using engine::Vec2;
using engine::Vec3;

// Null when the station has no trigger. The desk code in Choose dereferences the result only for
// desks that LineWaits has already checked.
Trigger* TriggerBelow(const engine::GameObject& station) { return station.GetComponentInChildren<Trigger>(); }

bool Carrying(const Stacker* s, Pickupable::Type type) {
  if (!s) return false;
  for (const auto& r : s->pickups)
    if (const Pickupable* p = r.Get(); p && p->type == type) return true;
  return false;
}

// Counts the references that still resolve, not the length of the list, since entries can be
// empty.
int CarriedCount(const Stacker* s) {
  if (!s) return 0;
  int n = 0;
  for (const auto& r : s->pickups)
    if (r.Get()) ++n;
  return n;
}

// The result indexes tally_.seated, so it must stay within 0 to 2. A chair with both flags set
// counts as 1.
int Kind(const Skami& chair) { return chair.haircutSkam ? 1 : chair.manikurshka ? 2 : 0; }

// A mat with no station above it: stepping on it changes what the player carries.
bool PlainMat(const Trigger& mat) {
  // Unlike the walks in Waiting and LyingItem, this one starts at the object itself, because a
  // station component may sit on the same object as its trigger.
  for (const engine::Transform* t = &mat.transform(); t; t = t->parent()) {
    const engine::GameObject& o = t->gameObject();
    if (o.GetComponent<Skami>() || o.GetComponent<Cashier>() || o.GetComponent<AiCar>() ||
        o.GetComponent<Construction>() || o.GetComponent<UpgradeBuilding>() || o.GetComponent<MoneyStacker>())
      return false;
  }
  return true;
}

// An item lying where it can be taken: not in a stack, not delivered to a chair.
bool IsLyingItem(const Pickupable& item) {
  if (item.type != Pickupable::Type::basic || !item.canBePickedUp || !item.isActiveAndEnabled()) return false;
  if (const engine::Collider* c = item.collider.Get(); c && !c->enabled()) return false;
  for (const engine::Transform* t = item.transform().parent(); t; t = t->parent())
    if (t->gameObject().GetComponent<Stacker>() || t->gameObject().GetComponent<Skami>()) return false;
  return true;
}

// Adds up the levels of all the office's upgrades. PlayOffice compares this sum before and after a
// press to see whether a purchase went through.
int LevelsOf(const UpgradeBuilding& office) {
  int n = 0;
  for (const Upgrade& u : office.upgrades) n += u.levelIndex;
  return n;
}

}  // namespace

// Reserving does more than save allocations: Decide adds a ban only while banned_ is below its
// capacity, and Plan pushes to open_ only while there is room.
AutoplayBot::AutoplayBot(engine::World& world) : WorldService(world) {
  banned_.reserve(32);
  open_.reserve(4096);
  path_.reserve(512);
  chairsBusy_.reserve(32);
}

const char* AutoplayBot::GoalName(Goal goal) {
  switch (goal) {
    case Goal::Idle:
      return "looking around";
    case Goal::FollowGuide:
      return "following the guide";
    case Goal::Tutorial:
      return "following the arrow";
    case Goal::SeatCustomer:
      return "seating a customer";
    case Goal::FetchItem:
      return "fetching an item";
    case Goal::DeliverItem:
      return "bringing an item";
    case Goal::Cashing:
      return "at the cash desk";
    case Goal::PickCustomer:
      return "picking up a customer";
    case Goal::CollectMoney:
      return "collecting money";
    case Goal::BuyUpgrade:
      return "buying an upgrade";
    case Goal::PaySite:
      return "building";
    case Goal::Unstick:
      return "getting unstuck";
    case Goal::SwitchStack:
      return "changing what it carries";
    case Goal::CallCar:
      return "calling the car";
  }
  return "?";
}

// The grid, the path and the stored ids all describe the old scene. Clearing both grid flags lets
// BuildGrid measure the next scene afresh, even if the old one had failed.
void AutoplayBot::OnSceneUnloaded() {
  gridReady_ = gridFailed_ = false;
  path_.clear();
  chairsBusy_.clear();
  banned_.clear();
  target_ = {};
  goal_ = Goal::Idle;
  officeStep_ = OfficeStep::None;
  pointerDown_ = false;
}

int AutoplayBot::FindSites() {
  sites_.clear();
  world().FindAll(sites_);
  int built = 0;
  for (Construction* s : sites_)
    if (s->built()) ++built;
  return built;
}

void AutoplayBot::SetStick(Vec2 value) { world().Service<engine::Input>().SetScriptedJoystick(value); }

// One step of the bot: finish a pending press, then either play the open office or decide and
// steer. Choose, Decide and Steer use the player, and Choose the resource manager, without
// checking them, so this early return is what guards them.
void AutoplayBot::OnPhase(engine::FramePhase) {
  Player* player = Player::Instance();
  if (!player || !ResourceManager::Instance()) {
    started_ = false;
    return;
  }
  engine::Input& input = world().Service<engine::Input>();
  // A press is held for one frame, like a tap.
  if (pointerDown_) {
    // The release lands where the press did, so a button gets both halves of a click. Nothing else
    // is done in this frame.
    input.ReleasePointer(pointerAt_);
    pointerDown_ = false;
    return;
  }
  const double now = world().time.time;
  // On the first frame with a player the clocks start from now, so time spent without one does not
  // count as being stuck.
  if (!started_) {
    started_ = true;
    nextDecision_ = now;
    lastProgressTime_ = now;
  }
  // The scene is looked at four times a second; only an open office is watched every frame.
  const bool look = now >= nextDecision_;
  if (look) CountSeatings();
  // The remembered state keeps PlayOffice running for one more frame after the office has closed,
  // which is where officeStep_ and officeSeen_ are reset.
  bool inOffice = officeStep_ != OfficeStep::None || officeSeen_;
  if (look || inOffice) {
    offices_.clear();
    world().FindAll(offices_);
    for (UpgradeBuilding* office : offices_) inOffice = inOffice || office->isOpen();
  }
  if (inOffice) {
    // nextDecision_ is not moved on while the office has control, so a decision is due on the
    // first frame after it.
    PlayOffice();
    return;
  }

  if (now >= nextDecision_) {
    nextDecision_ = now + kDecisionInterval;
    Decide();
  }
  Steer();
}

void AutoplayBot::CountSeatings() {
  std::vector<Skami*>& chairs = chairs_;
  chairs.clear();
  world().FindAll(chairs);
  for (Skami* chair : chairs) {
    auto it = std::find_if(chairsBusy_.begin(), chairsBusy_.end(),
                           [&](const auto& e) { return e.first == chair->objectId(); });
    if (it == chairsBusy_.end()) {
      chairsBusy_.emplace_back(chair->objectId(), chair->hasCustomer);
      continue;
    }
    if (chair->hasCustomer && !it->second) ++tally_.seated[Kind(*chair)];
    it->second = chair->hasCustomer;
  }
}

// Falls back to 0.5 when the id is empty or its object is gone, the same reach MatOf gives a
// station without a trigger.
float AutoplayBot::MatReach(const Target& t) const {
  auto* station = dynamic_cast<engine::Component*>(engine::ObjectTable::Resolve(t.id));
  if (!station) return 0.5f;
  float reach = 0.5f;
  MatOf(station->gameObject(), &reach);
  return reach;
}

// An expired ban stops counting at once, even before Decide has erased it from the list.
bool AutoplayBot::Blacklisted(engine::ObjectId id) const {
  const double now = world().time.time;
  for (const Banned& b : banned_)
    if (b.id == id && b.until > now) return true;
  return false;
}

// --- the plan -------------------------------------------------------------------------------

// What one decision sees. Every search runs once, before any row is tried, so each row reads the
// same salon as the rows above it, and a condition is only a question about these finds.
struct BotLook {
  Vec3 me{0.0f};
  int balance = 0;
  AutoplayBot::Goal currentGoal = AutoplayBot::Goal::Idle;
  engine::Ref<Trigger>* itemMat = nullptr;  // the bot's memory of the items' mat

  bool guideLeads = false;
  TutorialStage* stage = nullptr;  // a stage the bot follows the arrow for

  bool onItems = false;  // the player holds the stack that takes items, not the customers'
  bool withCustomer = false, withItem = false;

  Skami* chairForTop = nullptr;    // a free chair for the customer on top of the stack
  Trigger* customerMat = nullptr;  // the plain mat that gives the customers' stack back
  Skami* chairWantingItem = nullptr;
  Pickupable* itemUnderRing = nullptr;  // filling on the items' stack the player holds
  Pickupable* lyingItem = nullptr;
  Trigger* matByItems = nullptr;  // the plain mat that gives the items' stack
  Cashier* waitingDesk = nullptr;
  AiCar* waitingCar = nullptr;
  bool roomForCustomer = false;  // a chair for one more, arms free, nothing to buy at once
  AI* seatable = nullptr;
  bool buyingAtOnce = false;  // a site or a level the balance pays right now
  MoneyStacker* moneyStack = nullptr;
  UpgradeBuilding* levelOffice = nullptr;  // where the cheapest level in reach is sold
  bool siteFirst = false;                  // the cheapest site costs less than that level and is paid in full
  Construction* site = nullptr;            // the site to pay into
};

namespace {

struct Spot {
  Vec3 point{0.0f};
  engine::ObjectId id{};
  bool stay = false;
};

Spot MatSpot(const engine::Component& station, bool stay = false) {
  return {MatOf(station.gameObject()), station.objectId(), stay};
}

// Conditions: each row's question, in the order the plan asks them.
bool GuideLeads(const BotLook& l) { return l.guideLeads; }
bool StageShown(const BotLook& l) { return l.stage; }
bool CustomerForFreeChair(const BotLook& l) { return l.withCustomer && l.chairForTop && !l.onItems; }
bool CustomerForFreeChairButItemsHeld(const BotLook& l) {
  return l.withCustomer && l.chairForTop && l.onItems && l.customerMat;
}
bool ChairWaitsItemInHand(const BotLook& l) { return l.chairWantingItem && l.withItem; }
bool ChairWaitsItemUnderRing(const BotLook& l) { return l.chairWantingItem && l.itemUnderRing; }
bool ChairWaitsItemInReach(const BotLook& l) { return l.chairWantingItem && l.lyingItem && l.onItems; }
bool ChairWaitsItemsNotHeld(const BotLook& l) {
  return l.chairWantingItem && l.lyingItem && !l.onItems && l.matByItems;
}
bool DeskLineWaits(const BotLook& l) { return l.waitingDesk; }
bool CarStopWaits(const BotLook& l) { return l.waitingCar; }
bool CustomerToSeatButItemsHeld(const BotLook& l) {
  return l.roomForCustomer && l.seatable && l.onItems && l.customerMat;
}
bool CustomerToSeat(const BotLook& l) { return l.roomForCustomer && l.seatable && !l.onItems; }
bool MoneyWaits(const BotLook& l) { return !l.buyingAtOnce && l.moneyStack; }
// A site being paid into is not left for a level halfway.
bool LevelAffordable(const BotLook& l) {
  return l.levelOffice && !l.siteFirst && l.currentGoal != AutoplayBot::Goal::PaySite;
}
bool SitePayable(const BotLook& l) { return l.site; }
bool Always(const BotLook&) { return true; }

// Targets: where each row sends the player.
Spot StandStill(const BotLook& l) { return {l.me, {}, true}; }
Spot StageSpot(const BotLook& l) {
  const Vec3 p = l.stage->Position();
  return {{p.x, 0.0f, p.z}, l.stage->objectId(), false};
}
Spot ChairForTop(const BotLook& l) { return MatSpot(*l.chairForTop); }
Spot CustomerMat(const BotLook& l) { return MatSpot(*l.customerMat); }
Spot ChairWantingItem(const BotLook& l) { return MatSpot(*l.chairWantingItem); }
// Stay on it until the ring is full.
Spot ItemUnderRing(const BotLook& l) { return MatSpot(*l.itemUnderRing, true); }
Spot LyingItem(const BotLook& l) { return MatSpot(*l.lyingItem, true); }
// Remembered, so that the customers' mat is looked for among the others.
Spot MatByItems(const BotLook& l) {
  *l.itemMat = l.matByItems;
  return MatSpot(*l.matByItems);
}
Spot DeskMat(const BotLook& l) {
  return {MatOf(TriggerBelow(l.waitingDesk->gameObject())->gameObject()), l.waitingDesk->objectId(), true};
}
Spot CarMat(const BotLook& l) {
  return {MatOf(TriggerBelow(l.waitingCar->gameObject())->gameObject()), l.waitingCar->objectId(), false};
}
Spot SeatableCustomer(const BotLook& l) {
  const Vec3 p = l.seatable->transform().position();
  return {{p.x, 0.0f, p.z}, l.seatable->objectId(), false};
}
Spot MoneyStack(const BotLook& l) { return MatSpot(*l.moneyStack); }
Spot LevelOffice(const BotLook& l) { return MatSpot(*l.levelOffice); }
// Near the pad's edge on the near side: the finished building rises from its middle, and a
// player standing there would be inside it.
Spot SiteEdge(const BotLook& l) {
  float reach = 0.5f;
  const Vec3 centre = MatOf(l.site->gameObject(), &reach);
  Vec3 side = l.me - centre;
  side.y = 0;
  const float len = glm::length(side);
  const Vec3 spot = len > 0.01f ? centre + side / len * std::max(0.0f, reach - 0.3f) : centre;
  return {spot, l.site->objectId(), true};
}

struct PlanRow {
  AutoplayBot::Goal goal;
  bool (*when)(const BotLook&);
  Spot (*where)(const BotLook&);
};

// The bot's plan, first row first: the first row whose condition holds is what it does.
constexpr PlanRow kPlan[] = {
    // The guide has taken the player's legs: let it lead.
    {AutoplayBot::Goal::FollowGuide, GuideLeads, StandStill},
    {AutoplayBot::Goal::Tutorial, StageShown, StageSpot},
    {AutoplayBot::Goal::SeatCustomer, CustomerForFreeChair, ChairForTop},
    {AutoplayBot::Goal::SwitchStack, CustomerForFreeChairButItemsHeld, CustomerMat},
    {AutoplayBot::Goal::DeliverItem, ChairWaitsItemInHand, ChairWantingItem},
    {AutoplayBot::Goal::FetchItem, ChairWaitsItemUnderRing, ItemUnderRing},
    {AutoplayBot::Goal::FetchItem, ChairWaitsItemInReach, LyingItem},
    {AutoplayBot::Goal::SwitchStack, ChairWaitsItemsNotHeld, MatByItems},
    {AutoplayBot::Goal::Cashing, DeskLineWaits, DeskMat},
    // Paid customers wait at a car stop until someone calls the car; a long line there blocks
    // the desk's own line.
    {AutoplayBot::Goal::CallCar, CarStopWaits, CarMat},
    {AutoplayBot::Goal::SwitchStack, CustomerToSeatButItemsHeld, CustomerMat},
    {AutoplayBot::Goal::PickCustomer, CustomerToSeat, SeatableCustomer},
    {AutoplayBot::Goal::CollectMoney, MoneyWaits, MoneyStack},
    {AutoplayBot::Goal::BuyUpgrade, LevelAffordable, LevelOffice},
    {AutoplayBot::Goal::PaySite, SitePayable, SiteEdge},
    // Nothing to do: wait among the customers, where the next thing usually happens.
    {AutoplayBot::Goal::Idle, Always, StandStill},
};

}  // namespace

AutoplayBot::Target AutoplayBot::Choose() {
  BotLook look;
  LookAround(look);
  for (const PlanRow& row : kPlan)
    if (row.when(look)) {
      const Spot s = row.where(look);
      return {row.goal, s.point, s.id, s.stay};
    }
  return {Goal::Idle, look.me, {}, true};
}

void AutoplayBot::LookAround(BotLook& l) {
  Player* player = Player::Instance();
  l = {};
  l.me = player->transform().position();
  l.balance = ResourceManager::Instance()->stats.money;
  l.currentGoal = target_.goal;
  l.itemMat = &itemMat_;
  const Vec3 me = l.me;
  const int balance = l.balance;
  auto Nearest = [&](auto& list, auto&& usable, auto&& pointOf) {
    std::remove_reference_t<decltype(list.front())> best = nullptr;
    float bestD = 1e9f;
    for (auto* c : list) {
      if (!usable(*c) || Blacklisted(c->objectId())) continue;
      const float d = FlatDistance(me, pointOf(*c));
      if (d < bestD) bestD = d, best = c;
    }
    return best;
  };
  auto AtMat = [](auto& c) { return MatOf(c.gameObject()); };

  if (PlayerMovementManager* m = PlayerMovementManager::Instance())
    l.guideLeads = m->currentMovementState.Get() && m->currentMovementState.Get() != m->playerMovement.Get();

  if (TutorialController* tutorial = TutorialController::Instance(); tutorial && !tutorial->removed()) {
    const int i = tutorial->currentStageIndex;
    if (i >= 0 && i < static_cast<int>(tutorial->stages.size()))
      // A stage done by the work itself (a pick-up, a seat, money, a site) is the bot's own play.
      if (TutorialStage* stage = tutorial->stages[i].Get();
          stage && !dynamic_cast<GoalStage*>(stage) && !Blacklisted(stage->objectId()))
        l.stage = stage;
  }

  Stacker* carried = player->stacker.Get();
  Stacker* customerStack = player->ai_stacker.Get() ? player->ai_stacker.Get() : carried;
  l.onItems = carried && carried == player->item_stacker.Get() && carried != customerStack;
  l.withCustomer = Carrying(customerStack, Pickupable::Type::humanoid);
  l.withItem = Carrying(carried, Pickupable::Type::basic);

  std::vector<Skami*>& chairs = chairs_;
  chairs.clear();
  world().FindAll(chairs);
  std::vector<Trigger*>& mats = mats_;
  mats.clear();
  world().FindAll(mats);
  std::vector<Pickupable*>& items = items_;
  items.clear();
  world().FindAll(items);
  // The plain mat nearest a point.
  auto PlainMatNear = [&](Vec3 at, const Trigger* except) -> Trigger* {
    Trigger* best = nullptr;
    float bestD = 1e9f;
    for (Trigger* m : mats) {
      if (m == except || !m->isActiveAndEnabled() || !PlainMat(*m) || Blacklisted(m->objectId())) continue;
      const float d = FlatDistance(at, MatOf(m->gameObject()));
      if (d < bestD) bestD = d, best = m;
    }
    return best;
  };
  // The stack that waits on rings is put on at the plain mat next to the items; the one that puts
  // customers back in the player's arms is a plain one other than that.
  l.lyingItem = Nearest(items, IsLyingItem, AtMat);
  if (l.lyingItem) l.matByItems = PlainMatNear(MatOf(l.lyingItem->gameObject()), nullptr);
  l.customerMat = PlainMatNear(me, itemMat_.Get() ? itemMat_.Get() : l.matByItems);

  // The customer on top of the stack is seated first, and only at a chair of its service.
  const AI* topCustomer = nullptr;
  if (customerStack && !customerStack->pickups.empty())
    if (const Pickupable* top = customerStack->pickups.back().Get()) topCustomer = top->GetComponent<AI>();
  if (l.withCustomer)
    l.chairForTop = Nearest(
        chairs,
        [topCustomer](Skami& c) { return ChairFree(c) && (!topCustomer || topCustomer->Wants(c.Service())); },
        AtMat);
  l.chairWantingItem = Nearest(
      chairs,
      [](Skami& c) {
        return c.isActiveAndEnabled() && c.needsItemToStart && c.hasCustomer && !c.itemReceived;
      },
      AtMat);
  if (auto* delayed = dynamic_cast<DelayedStacker*>(carried); delayed && l.onItems) {
    l.itemUnderRing = delayed->remainingPickup.Get();
    if (!l.itemUnderRing && !delayed->pickupsDict.empty())
      l.itemUnderRing = delayed->pickupsDict.front().pickupable.Get();
  }

  // On the way to buy something, the desk and the car wait: a far site (the annex) would never be
  // reached if every customer reaching the desk turned the bot back.
  const bool buying = !l.withCustomer && (target_.goal == Goal::PaySite || target_.goal == Goal::BuyUpgrade);
  std::vector<Cashier*>& desks = desks_;
  desks.clear();
  world().FindAll(desks);
  auto LineWaits = [](Cashier& d) {
    const AiTile* tile = d.tile.Get();
    return !d.automateCashing && tile && !tile->IsEmpty() && TriggerBelow(d.gameObject());
  };
  if (!buying)
    l.waitingDesk = Nearest(desks, LineWaits,
                            [](Cashier& d) { return MatOf(TriggerBelow(d.gameObject())->gameObject()); });
  std::vector<AiCar*>& cars = cars_;
  cars.clear();
  world().FindAll(cars);
  auto Waits = [](AiCar& car) {
    const AiTile* stop = car.aiTile.Get();
    // While it boards, the stop's line follows the car instead of the stop.
    return car.isActiveAndEnabled() && stop && !stop->IsEmpty() &&
           stop->follow.Get() == &stop->gameObject() && TriggerBelow(car.gameObject());
  };
  if (!buying)
    l.waitingCar =
        Nearest(cars, Waits, [](AiCar& c) { return MatOf(TriggerBelow(c.gameObject())->gameObject()); });

  std::vector<Construction*>& sites = sites_;
  FindSites();
  auto Payable = [&](Construction& s) {
    if (s.built() || !s.gameObject().activeInHierarchy() || balance <= 0) return false;
    const int remaining = s.moneyCost - s.currentMoney;
    return balance >= std::min(remaining, kMinSitePayment) || target_.id == s.objectId();
  };
  // Customers pay at the desk nearest to their chair: a chair whose nearest desk is still a site
  // would send them off with nowhere to pay, so that desk goes first.
  auto DeskFirst = [&](Construction& site) {
    const engine::GameObject* building = site.buildingObj.Get();
    if (!building || !building->GetComponentInChildren<Skami>(true)) return false;
    const Vec3 at = site.transform().position();
    float active = 1e9f, waiting = 1e9f;
    for (Cashier* d : desks)
      if (d->isActiveAndEnabled()) active = std::min(active, FlatDistance(at, d->transform().position()));
    for (Construction* other : sites) {
      const engine::GameObject* b = other->buildingObj.Get();
      if (other != &site && !other->built() && b && b->GetComponentInChildren<Cashier>(true))
        waiting = std::min(waiting, FlatDistance(at, other->transform().position()));
    }
    return waiting < active;
  };
  Construction* cheapest = nullptr;
  for (Construction* s : sites)
    if (Payable(*s) && !Blacklisted(s->objectId()) && !DeskFirst(*s) &&
        (!cheapest || s->moneyCost - s->currentMoney < cheapest->moneyCost - cheapest->currentMoney ||
         s->objectId() == target_.id))
      cheapest = s;
  l.site = cheapest;
  // With customers coming for ever there is always one to fetch: a site paid for in full in one
  // visit goes first, or nothing would ever be built.
  const bool siteInReach =
      !l.withCustomer && cheapest && cheapest->moneyCost - cheapest->currentMoney <= balance;
  // The cheapest level the balance buys goes before a site it cannot pay in full, and before a
  // dearer one: money waits for nothing dearer while something is in reach.
  std::vector<UpgradeBuilding*>& offices = offices_;
  offices.clear();
  world().FindAll(offices);
  int levelPrice = 0;
  for (UpgradeBuilding* o : offices) {
    if (!o->isActiveAndEnabled() || Blacklisted(o->objectId())) continue;
    for (const Upgrade& u : o->upgrades)
      if (!u.isMaxed && u.NextPrice() <= balance && (!l.levelOffice || u.NextPrice() < levelPrice))
        l.levelOffice = o, levelPrice = u.NextPrice();
  }
  l.siteFirst = cheapest && cheapest->moneyCost - cheapest->currentMoney <= balance &&
                cheapest->moneyCost - cheapest->currentMoney < levelPrice;
  // A level in reach goes before more customers too, or with customers coming for ever no level
  // would be bought after the first minutes.
  const bool levelInReach = !l.withCustomer && l.levelOffice && !l.siteFirst;
  // Money enough for a purchase goes to it first: with many stations some stack always holds a
  // little, and the bot would go from stack to stack for ever.
  l.buyingAtOnce = siteInReach || levelInReach;

  // Free chairs by service, less the customers already carried to them.
  std::array<int, AI::kServiceCount> spare{};
  int freeChairs = 0;
  for (Skami* c : chairs)
    if (ChairFree(*c) && c->Service() >= 0 && c->Service() < AI::kServiceCount)
      ++spare[c->Service()], ++freeChairs;
  if (customerStack)
    for (const auto& r : customerStack->pickups)
      if (const Pickupable* p = r.Get())
        if (const AI* ai = p->GetComponent<AI>(); ai && ai->wantedService >= 0) --spare[ai->wantedService];
  const int room = customerStack ? customerStack->Capacity() - CarriedCount(customerStack) : 0;
  // Items and customers share a stack only where the player has a single one.
  const bool handsFull = l.withItem && customerStack == carried;
  l.roomForCustomer = !l.buyingAtOnce && freeChairs > CarriedCount(customerStack) && room > 0 && !handsFull;
  if (l.roomForCustomer) {
    auto Seatable = [&spare](AI& a) {
      if (!Waiting(a)) return false;
      if (a.wantedService >= 0) return spare[a.wantedService] > 0;
      return spare[0] + spare[1] + spare[2] > 0;
    };
    std::vector<AI*>& customers = customers_;
    customers.clear();
    world().FindAll(customers);
    l.seatable = Nearest(customers, Seatable, [](AI& a) { return a.transform().position(); });
  }

  std::vector<MoneyStacker*>& stacks = stacks_;
  stacks.clear();
  world().FindAll(stacks);
  auto HasMoney = [this](MoneyStacker& s) {
    return s.isActiveAndEnabled() && (s.money >= 20 || (s.money > 0 && target_.id == s.objectId()));
  };
  l.moneyStack = Nearest(stacks, HasMoney, AtMat);
}

// Takes Choose's answer as the new target, then judges how it is going by several clocks: time
// since the target was chosen, since arrival, and since the bot last got closer. Depending on them
// it bans the target, steps off the mat and back, or walks off in another direction.
void AutoplayBot::Decide() {
  const double now = world().time.time;
  std::erase_if(banned_, [now](const Banned& b) { return b.until <= now; });
  // No new choice is made during an unstick walk, so target_ stays as it was and Steer can return
  // to its goal when the time is up.
  if (goal_ == Goal::Unstick && now < unstickUntil_) return;
  Target next = Choose();
  const Vec3 me = Player::Instance()->transform().position();
  // Only a different goal or object restarts the clocks. The same target chosen again keeps them
  // running, which is how a lack of progress shows up.
  if (next.goal != target_.goal || !(next.id == target_.id)) {
    targetSince_ = now;
    arrivedSince_ = -1;
    bestDistance_ = 1e9f;
    lastProgressTime_ = now;
    nextPlan_ = now;
  }
  // A target that moved far (a walking customer) needs a new path.
  if (FlatDistance(next.point, target_.point) > 1.0f) nextPlan_ = now;
  target_ = next;
  goal_ = next.goal;
  // These two goals have no place to reach, so the checks for progress and arrival would mean
  // nothing.
  if (next.goal == Goal::Idle || next.goal == Goal::FollowGuide) return;

  // A desk whose line does not move (its head held off the pay spot) is not worth waiting at.
  if (next.goal == Goal::Cashing) {
    const auto* desk = dynamic_cast<Cashier*>(engine::ObjectTable::Resolve(next.id));
    const int served = desk ? desk->customersServed : 0;
    // Until the bot has arrived the clock is set anew at each decision, so the walk to the desk
    // does not count as waiting.
    if (served != lastServed_ || arrivedSince_ < 0) lastServed_ = served, lastServedTime_ = now;
    if (now - lastServedTime_ > kGiveUpTime && banned_.size() < banned_.capacity()) {
      banned_.push_back({next.id, now + kGiveUpTime});
      lastServedTime_ = now;
    }
  }
  // Goals that mean standing still are exempt, because paying a site or waiting on a ring may take
  // long. The ban takes effect at the next decision, when Choose passes this object over.
  if (now - targetSince_ > kGiveUpTime && !next.stay) {
    if (banned_.size() < banned_.capacity()) banned_.push_back({next.id, now + 2 * kGiveUpTime});
    return;
  }
  const float d = FlatDistance(me, next.point);
  // Holds the last position well outside the mat, which gives the direction for stepping off
  // again.
  if (d > MatReach(next) + 1.5f) approachFrom_ = me;
  // Only a gain of more than 0.2 over the best distance so far counts, so shaking in place or
  // circling does not pass for progress.
  if (d < bestDistance_ - 0.2f) {
    bestDistance_ = d;
    lastProgressTime_ = now;
  }
  const bool there = d < 0.6f;
  // The first moment of arrival is kept while the bot stays within 0.6. Leaving sets it back to
  // -1, so the next arrival is timed from the start.
  if (there && arrivedSince_ < 0) arrivedSince_ = now;
  if (!there) arrivedSince_ = -1;
  // A site whose price does not go down while the bot stands in it has not seen it come in.
  bool siteIdle = false;
  if (next.goal == Goal::PaySite) {
    const auto* site = dynamic_cast<Construction*>(engine::ObjectTable::Resolve(next.id));
    const int remaining = site ? site->moneyCost - site->currentMoney : 0;
    // As at the desk, the clock is held at now until arrival. After that, three seconds with the
    // same amount left mark the site as idle.
    if (remaining != lastRemaining_ || arrivedSince_ < 0)
      lastRemaining_ = remaining, lastRemainingTime_ = now;
    siteIdle = there && now - lastRemainingTime_ > 3.0;
  }
  // Arrived and nothing happened (entered the mat before it could react): step off and on again.
  if (there && ((!next.stay && now - arrivedSince_ > kTouchTime) || siteIdle)) {
    // Restarted so that the site gets another three seconds before it is found idle again.
    lastRemainingTime_ = now;
    // Back the way it came, out past the mat's edge, so the next step in is a new arrival.
    Vec3 away = approachFrom_ - next.point;
    // If the bot did not come from a distinct direction, normalizing would divide by almost zero,
    // so an angle taken from unstickTurn_ is used and changes with each attempt.
    away.y = 0;
    if (glm::length(away) < 0.1f)
      away = Vec3(std::cos(unstickTurn_ * 2.1f), 0, std::sin(unstickTurn_ * 2.1f));
    ++unstickTurn_;
    // For a mat with a reach of 1 this point lies 2.5 from its centre, clear of the edge.
    unstickPoint_ = next.point + glm::normalize(away) * (MatReach(next) + 1.5f);
    unstickUntil_ = now + 1.5;
    goal_ = Goal::Unstick;
    arrivedSince_ = -1;
    bestDistance_ = 1e9f;
    lastProgressTime_ = now;
    return;
  }
  if (!there && now - lastProgressTime_ > kStuckTime) {
    // Each attempt turns 2.4 radians further (0, 2.4, 4.8 and so on), so repeated attempts do not
    // push against the same wall.
    const float a = unstickTurn_ * 2.4f;
    ++unstickTurn_;
    // Only walks caused by a lack of movement are counted here; stepping off a mat above is not.
    ++tally_.unsticks;
    unstickPoint_ = me + Vec3(std::cos(a), 0, std::sin(a)) * 2.0f;
    unstickUntil_ = now + 0.8;
    goal_ = Goal::Unstick;
    bestDistance_ = 1e9f;
    lastProgressTime_ = now;
    // Set to the end of the walk, so the path is planned anew from wherever the bot has ended up.
    nextPlan_ = now + 0.8;
  }
}

void AutoplayBot::Steer() {
  Player* player = Player::Instance();
  const Vec3 me = player->transform().position();
  const double now = world().time.time;
  Vec3 aim = me;
  if (goal_ == Goal::Unstick) {
    aim = unstickPoint_;
    if (now >= unstickUntil_) goal_ = target_.goal;
  } else if (goal_ != Goal::Idle && goal_ != Goal::FollowGuide) {
    if (now >= nextPlan_) {
      nextPlan_ = now + kReplanInterval;
      if (!Plan(me, target_.point)) path_.clear();
      pathIndex_ = 0;
    }
    while (pathIndex_ < path_.size() && FlatDistance(me, path_[pathIndex_]) < 0.45f) ++pathIndex_;
    // Look ahead along the path while the straight line stays on walkable cells.
    aim = target_.point;
    if (pathIndex_ < path_.size()) {
      aim = path_[pathIndex_];
      for (size_t k = pathIndex_ + 1; k < path_.size() && k < pathIndex_ + 4; ++k) aim = path_[k];
      if (pathIndex_ + 4 >= path_.size()) aim = target_.point;
    }
  }
  Vec3 d = aim - me;
  d.y = 0;
  const float len = glm::length(d);
  // A place to stand at is reached well inside its mat: a fast player (speed levels bought) would
  // otherwise swing about a tighter mark and never stand still on a site long enough to pay.
  const float stop = target_.stay ? 0.5f : 0.05f;
  if (len < stop || goal_ == Goal::Idle || goal_ == Goal::FollowGuide) {
    SetStick(Vec2(0.0f));
    return;
  }
  d /= len;
  // The joystick moves along the camera's ground axes, as the player sees them on screen.
  Vec3 forward(0, 0, 1), right(1, 0, 0);
  if (engine::Camera* cam = Helpers::mainCamera()) {
    Vec3 f = cam->transform().forward(), r = cam->transform().right();
    f.y = r.y = 0;
    if (glm::length(f) > 1e-4f) forward = glm::normalize(f);
    if (glm::length(r) > 1e-4f) right = glm::normalize(r);
  }
  // Slow down on the last half metre so a small mat is not overshot.
  const float speed = std::clamp(len / 0.5f, 0.35f, 1.0f);
  Vec2 stick(glm::dot(d, right), glm::dot(d, forward));
  if (glm::length(stick) > 1e-4f) stick = glm::normalize(stick) * speed;
  SetStick(stick);
}

// A tap that closes an open office, then a walk off before choosing again, so the mat is left and
// can open the office later.
void AutoplayBot::TapAndWalkOff(Vec2 at, const UpgradeBuilding& office) {
  ++officeCloseTries_;
  pointerAt_ = at;
  world().Service<engine::Input>().PressPointer(at);
  pointerDown_ = true;
  officeStep_ = OfficeStep::None;
  const Vec3 me = Player::Instance()->transform().position();
  // Away from the office itself: the stand may lie between the mat's middle and the desk.
  Vec3 away = me - office.transform().position();
  away.y = 0;
  unstickPoint_ = me + glm::normalize(away + Vec3(0.01f, 0, 0.01f)) * 3.0f;
  unstickUntil_ = world().time.time + 1.5;
  goal_ = Goal::Unstick;
  target_ = {};
}

void AutoplayBot::PlayOffice() {
  engine::Input& input = world().Service<engine::Input>();
  engine::UiSystem* ui = world().FindService<engine::UiSystem>();
  std::vector<UpgradeBuilding*>& offices = offices_;
  offices.clear();
  world().FindAll(offices);
  UpgradeBuilding* office = nullptr;
  for (UpgradeBuilding* o : offices)
    if (o->isOpen()) office = o;
  officeSeen_ = office != nullptr;
  if (!office) {
    officeStep_ = OfficeStep::None;
    officeWalkOff_ = false;
    officeCloseTries_ = 0;
    return;
  }
  if (officeWalkOff_) {
    // Movement is back (the tap's release): the stick let go for a few frames, then pushed away,
    // closes the office as the keys do; a walk that has not closed it gives the press another go.
    ++officeWalkOffFrames_;
    SetStick(officeWalkOffFrames_ < 6 ? Vec2(0.0f) : Vec2(0.0f, -1.0f));
    if (officeWalkOffFrames_ > 60) officeWalkOff_ = false, officeCloseTries_ = 0;
    return;
  }
  SetStick(Vec2(0.0f));
  goal_ = Goal::BuyUpgrade;
  // Let the panel come in before pressing.
  if (++officeFrames_ < 20) return;
  officeFrames_ = 0;
  const int balance = ResourceManager::Instance()->stats.money;
  FindSites();
  int levels = 0;
  for (UpgradeBuilding* o : offices) levels += LevelsOf(*o);
  if (officeStep_ == OfficeStep::Released && levels > officeLevelsBefore_) ++tally_.levelsBought;

  UpgradePanel* panel = office->upgradePanel.Get();
  if (officeStep_ != OfficeStep::Closing && panel) {
    // The cheapest level the balance pays, by the price its button shows.
    UpgradeButton* pick = nullptr;
    int pickPrice = 0;
    for (const auto& r : panel->buttons) {
      UpgradeButton* b = r.Get();
      Upgrade* u = b ? b->upgrade() : nullptr;
      if (!u || u->isMaxed || u->NextPrice() > balance || !b->button.Get()) continue;
      if (!pick || u->NextPrice() < pickPrice) pick = b, pickPrice = u->NextPrice();
    }
    if (pick && officeStep_ == OfficeStep::None) {
      const engine::UiRect* rect = pick->button.Get()->gameObject().GetComponent<engine::UiRect>();
      if (rect) {
        pointerAt_ = rect->screenRect().center();
        input.PressPointer(pointerAt_);
        pointerDown_ = true;
        officeLevelsBefore_ = levels;
        officeStep_ = OfficeStep::Released;
        return;
      }
    }
  }
  // Done: a press on the joystick closes the office, where no button is.
  officeStep_ = OfficeStep::Closing;
  const Vec2 screen = input.screenSize();
  // The lower middle first, where a thumb rests; then anywhere on a coarse grid.
  // A press that has not closed it twice running did not reach the joystick: walk off instead.
  for (int i = -1; i < 25 && officeCloseTries_ < 2; ++i) {
    const Vec2 c = i < 0 ? Vec2(0.5f, 0.85f) : Vec2(0.1f + 0.2f * (i % 5), 0.1f + 0.2f * (i / 5));
    const Vec2 p = c * screen;
    if (ui && dynamic_cast<engine::Joystick*>(ui->HandlerAt(p))) {
      TapAndWalkOff(p, *office);
      return;
    }
  }
  // No joystick to be seen (the panel lies over it): any tap off the buttons closes the panel too.
  for (int i = 0; i < 25 && officeCloseTries_ < 4; ++i) {
    const Vec2 p = Vec2(0.1f + 0.2f * (i % 5), 0.1f + 0.2f * (i / 5)) * screen;
    if (ui && dynamic_cast<engine::Button*>(ui->HandlerAt(p))) continue;
    TapAndWalkOff(p, *office);
    return;
  }
  // Buttons everywhere, or taps that have not closed it: a tap gives movement back, and walking
  // off closes the office, as keys or a gamepad do.
  pointerAt_ = Vec2(2.0f, 2.0f);
  input.PressPointer(pointerAt_);
  pointerDown_ = true;
  officeStep_ = OfficeStep::None;
  officeWalkOff_ = true;
  officeWalkOffFrames_ = 0;
}

// --- the walkable grid ----------------------------------------------------------------------

int AutoplayBot::CellOf(Vec3 p) const {
  // Floor is needed because a plain cast rounds toward zero and would put a point just outside the
  // origin into cell 0. Points outside the grid give -1, which NearestWalkable passes on.
  const int x = static_cast<int>(std::floor((p.x - gridOrigin_.x) / kCell));
  const int z = static_cast<int>(std::floor((p.z - gridOrigin_.y) / kCell));
  if (x < 0 || z < 0 || x >= gridW_ || z >= gridH_) return -1;
  return z * gridW_ + x;
}

Vec3 AutoplayBot::CellCentre(int cell) const {
  // The inverse of CellOf: with gridW_ at 10, cell 23 is column 3, row 2, and its centre lies 3.5
  // and 2.5 cells from the origin.
  return {gridOrigin_.x + (cell % gridW_ + 0.5f) * kCell, 0.0f,
          gridOrigin_.y + (cell / gridW_ + 0.5f) * kCell};
}

// Builds the grid once per scene. A missing navigation service or bake is not remembered, so the
// next plan tries again; a scene without colliders is, until it unloads.
bool AutoplayBot::BuildGrid() {
  if (gridReady_) return true;
  if (gridFailed_) return false;
  auto* nav = world().FindService<engine::NavigationSystem>();
  if (!nav || !nav->EnsureBaked()) return false;
  // The floor's extent: every collider's bounds.
  std::vector<engine::Collider*> colliders;
  world().FindAll(colliders);
  // The corners start inside out so that the first collider sets both. If they are still reversed
  // after the loop, there was no collider.
  Vec2 lo(1e9f), hi(-1e9f);
  for (engine::Collider* c : colliders) {
    Vec3 centre, half;
    c->WorldBounds(centre, half);
    lo = glm::min(lo, Vec2(centre.x - half.x, centre.z - half.z));
    hi = glm::max(hi, Vec2(centre.x + half.x, centre.z + half.z));
  }
  if (lo.x > hi.x) {
    gridFailed_ = true;
    return false;
  }
  // Limits each side to 200 from the low corner, which bounds the memory and the number of samples
  // below. Whatever lies beyond has no cell.
  hi = glm::min(hi, lo + Vec2(200.0f));
  gridOrigin_ = lo;
  gridW_ = std::max(1, static_cast<int>(std::ceil((hi.x - lo.x) / kCell)));
  gridH_ = std::max(1, static_cast<int>(std::ceil((hi.y - lo.y) / kCell)));
  const size_t n = static_cast<size_t>(gridW_) * gridH_;
  // These four arrays share one index, the cell number, and must keep the same length.
  walkable_.assign(n, 0);
  cost_.assign(n, 0.0f);
  parent_.assign(n, -1);
  closed_.assign(n, 0);
  open_.reserve(n);
  path_.reserve(n);
  const engine::NavWorld& mesh = nav->navWorld();
  for (size_t i = 0; i < n; ++i) {
    // A sample may land away from the point asked for, so the cell counts as walkable only if the
    // mesh lies within 0.1 of its centre.
    const Vec3 c = CellCentre(static_cast<int>(i));
    if (auto p = mesh.SamplePosition(c); p && FlatDistance(*p, c) < 0.1f) walkable_[i] = 1;
  }
  gridReady_ = true;
  return true;
}

// Moves a blocked start or goal, such as a point inside furniture, to a walkable cell by searching
// square rings up to seven cells out. Gives -1 when there is none.
int AutoplayBot::NearestWalkable(int cell) const {
  if (cell < 0) return -1;
  if (walkable_[cell]) return cell;
  const int cx = cell % gridW_, cz = cell / gridW_;
  for (int r = 1; r < 8; ++r)
    for (int dz = -r; dz <= r; ++dz)
      for (int dx = -r; dx <= r; ++dx) {
        // Only the border of the square is looked at; the cells inside it were covered by the
        // smaller rings.
        if (std::max(std::abs(dx), std::abs(dz)) != r) continue;
        const int x = cx + dx, z = cz + dz;
        if (x < 0 || z < 0 || x >= gridW_ || z >= gridH_) continue;
        if (walkable_[z * gridW_ + x]) return z * gridW_ + x;
      }
  return -1;
}

// Fills path_ with cell centres from start to goal. Returns false with path_ empty when there is
// no grid, an end has no walkable cell nearby, or no route joins the two.
bool AutoplayBot::Plan(Vec3 from, Vec3 to) {
  path_.clear();
  if (!BuildGrid()) return false;
  const int start = NearestWalkable(CellOf(from));
  const int goal = NearestWalkable(CellOf(to));
  if (start < 0 || goal < 0) return false;
  std::fill(cost_.begin(), cost_.end(), 1e30f);
  std::fill(closed_.begin(), closed_.end(), 0);
  open_.clear();
  const Vec3 g = CellCentre(goal);
  auto Heuristic = [&](int c) { return FlatDistance(CellCentre(c), g); };
  // The standard heap functions put the largest element first; the reversed comparison brings the
  // lowest estimate to the front.
  auto Greater = [](const std::pair<float, int>& a, const std::pair<float, int>& b) {
    return a.first > b.first;
  };
  cost_[start] = 0;
  // Marks the end for the walk back from the goal. Entries of earlier searches stay in parent_,
  // but cells reached in this search are overwritten before they are read.
  parent_[start] = -1;
  open_.push_back({Heuristic(start), start});
  bool found = false;
  while (!open_.empty()) {
    std::pop_heap(open_.begin(), open_.end(), Greater);
    const int c = open_.back().second;
    open_.pop_back();
    // A cell is pushed again whenever a shorter way to it is found, so older entries for closed
    // cells still turn up and are dropped here.
    if (closed_[c]) continue;
    closed_[c] = 1;
    if (c == goal) {
      found = true;
      break;
    }
    const int cx = c % gridW_, cz = c / gridW_;
    for (int dz = -1; dz <= 1; ++dz)
      for (int dx = -1; dx <= 1; ++dx) {
        if (!dx && !dz) continue;
        const int x = cx + dx, z = cz + dz;
        if (x < 0 || z < 0 || x >= gridW_ || z >= gridH_) continue;
        const int nb = z * gridW_ + x;
        if (!walkable_[nb] || closed_[nb]) continue;
        // No corner cutting past a wall.
        if (dx && dz && (!walkable_[cz * gridW_ + x] || !walkable_[z * gridW_ + cx])) continue;
        const float step = (dx && dz) ? 1.4142f : 1.0f;
        if (cost_[c] + step < cost_[nb]) {
          cost_[nb] = cost_[c] + step;
          parent_[nb] = c;
          if (open_.size() < open_.capacity()) {
            // Costs are counted in cells and the heuristic in world units, so the cost is
            // multiplied by kCell before the two are added.
            open_.push_back({cost_[nb] * kCell + Heuristic(nb), nb});
            std::push_heap(open_.begin(), open_.end(), Greater);
          }
        }
      }
  }
  if (!found) return false;
  // Follows the parents from the goal back to the start, whose parent is -1, so the list comes out
  // backwards and is reversed below.
  for (int c = goal; c >= 0; c = parent_[c]) path_.push_back(CellCentre(c));
  std::reverse(path_.begin(), path_.end());
  return true;
}

}  // namespace game

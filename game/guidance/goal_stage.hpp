#pragma once
// A tutorial stage done by doing the salon's work itself, not by standing somewhere: picking up
// any customer, seating one in a chair, collecting earned money, building a site.
//
// Where the arrow points. Always at the next thing worth doing, with the stage's own goal first:
// a chair with room while the player carries a customer, money waiting on a stack, a site the
// balance can pay off, the desk's mat while a customer waits there to pay, a chair waiting for
// its item (the chair's mat while the player holds one, else the shelf), an upgrade office
// with a level the balance can buy, and otherwise the customer nearest the player. A money stage points at
// its own place (the stack it is aimed at) while no money waits yet, so the arrow does not wander off while
// the bills are still flying.
//
// The lists are optional: no chairs (sites) named means any chair (site) in the salon.
#include <vector>

#include "engine/core/event.hpp"
#include "engine/core/world.hpp"
#include "game/guidance/tutorial_stage.hpp"

namespace game {

class Cashier;
class Construction;
class ItemSupply;
class MoneyStacker;
class PickupableAi;
class Skami;
class UpgradeBuilding;

class GoalStage : public TutorialStage {
 public:
  enum class Goal : int { PickUpCustomer = 0, SeatCustomer = 1, CollectMoney = 2, BuildSite = 3 };

  Goal goal = Goal::PickUpCustomer;
  std::vector<engine::Ref<Skami>> chairs;
  std::vector<engine::Ref<Construction>> sites;

  bool CompleteCondition() override;
  engine::Vec3 ArrowTarget() override;
  void OnEnter() override;
  void OnComplete() override;

  // The next thing worth doing, by the rules above, from the player's place; false when the
  // salon offers nothing (no player).
  bool NextThingToDo(engine::Vec3& point);

 private:
  bool CarryingCustomer() const;
  bool FreeChair(engine::Vec3 from, engine::Vec3& point);
  bool WaitingMoney(engine::Vec3 from, engine::Vec3& point);
  bool AffordableSite(engine::Vec3 from, engine::Vec3& point);
  bool PayingCustomer(engine::Vec3 from, engine::Vec3& point);
  bool ChairWaitingForItem(engine::Vec3 from, engine::Vec3& point);
  bool AffordableUpgrade(engine::Vec3 from, engine::Vec3& point);
  bool CustomerToPickUp(engine::Vec3 from, engine::Vec3& point);
  void StopCounting();
  // The scene's components of a kind, in a vector kept between frames (no allocation per frame).
  template <class T>
  std::vector<T*>& Found(std::vector<T*>& scratch, bool includeInactive = false) {
    scratch.clear();
    world().FindAll(scratch, includeInactive);
    return scratch;
  }

  bool collected_ = false;  // money came in since the stage began (a money stage)
  engine::SubscriptionId moneyListener_ = 0;
  bool listening_ = false;
  std::vector<Skami*> chairsFound_;
  std::vector<MoneyStacker*> stacksFound_;
  std::vector<Construction*> sitesFound_;
  std::vector<Cashier*> desksFound_;
  std::vector<PickupableAi*> customersFound_;
  std::vector<ItemSupply*> shelvesFound_;
  std::vector<UpgradeBuilding*> officesFound_;
};

// Registers GoalStage with the engine; register_guidance_types.cpp calls it.
void RegisterGoalStageType();

}  // namespace game

#pragma once
// A construction site: the player stands in it and pays, bill by bill, until the price is met and
// the finished building replaces the site.
//
// Guarantees. Money leaves the balance only when a bill lands, in the same call that adds it to
// `currentMoney`, so at any moment between frames each unit is either still in the balance or
// already in the site (a save never sees it in neither or in both). A bill never takes more than
// the remaining price nor more than the balance; `currentMoney` never passes `moneyCost`. A site
// runs at most one payment routine: entering again stops the routine of the earlier visit.
// Once built (by paying or by loading) a site takes nothing more, builds nothing more, and
// reports itself fully paid. A player whose object is switched off in the site (getting into the
// car) has left it: the switch-off ends the contact without an exit, so the site notices by itself.
// A stored amount above the price (the price was lowered since the save) is paid back into the
// balance a frame after the load, once the balance has surely been loaded too; until then the site
// keeps saving the stored amount, so a save in between loses none of it.
// Assumptions. `moneyCost` is at least 1, the first transfer frequency is above 0 and the bill
// amounts are not negative; a scene that says otherwise does not load, and shared stats that do
// leave the site closed with one error naming it. The pool "money" holds the bills.
// Walking across a site pays nothing: a visit pays only once the player has stood on the site
// (moving slower than kStandSpeed) for `standTime` seconds without a break.
// Algorithm. The routine waits for the player to stand for `standTime`, then `initialDelay`,
// then sends a bill, raises the amount, waits
// 1 / frequency and raises the frequency while it is below its maximum, as long as the site is
// unpaid, the player is inside and the balance is above 0; `spawnDelay` later it builds the site
// if the price is met. Each bill is a pooled object jumping to the receive point; its landing
// clips its amount and books it. A site finished by paying grows its building out of the ground
// (in place of the stats' punch, whose two values are no longer read); one loaded as built shows
// it at once, at the size and place the scene gave it.
#include "engine/core/game_object.hpp"
#include "engine/routine/routine.hpp"
#include "engine/tween/tween_handle.hpp"
#include "game/core/data/stats_records.hpp"
#include "game/core/save/saveable.hpp"
#include "game/player/interactable.hpp"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

class Construction : public engine::Component, public ISaveable, public IInteractable {
 public:
  using Stats = ConstructionStats;

  int moneyCost = 100;
  int currentMoney = 0;
  bool overrideStats = false;
  Stats stats;
  engine::Ref<engine::GameObject> buildingObj;
  engine::Ref<engine::GameObject> constructionObj;
  engine::Ref<engine::GameObject> moneyReceivePoint;
  engine::Ref<engine::Image> fillImage;
  engine::Ref<engine::Text> moneyValueTxt;
  engine::Ref<engine::GameObject> scaler;
  engine::RoutineHandle buildingCoroutine;
  bool isBuilding = false;
  float standTime = 0.5f;
  // The finished building grows out of the ground: it rises `growDepth` metres and scales up
  // from nearly nothing with a small overshoot, over `growDuration` seconds, and raises dust as
  // it lands. A building loaded as built just stands.
  float growDuration = 0.6f;
  float growDepth = 0.8f;
  static constexpr float kGrowFrom = 0.05f;   // of the building's own scale
  static constexpr float kRiseShare = 0.55f;  // of growDuration: the rise lands before the swell ends
  static constexpr float kDustReach = 0.8f;   // metres from the building's centre

  void StartInteracting(Player& player) override;
  void StopInteracting() override;
  void Save() override;
  void Load() override;

  void SetMoneyValueText();
  bool built() const { return built_; }
  // Why the site's values cannot work (empty when they can).
  static std::string CheckStats(const Stats& stats);

  void OnCreate() override;
  void OnUpdate() override;

  // The smallest price and first frequency a site works with.
  static constexpr int kMinMoneyCost = 1;
  // Slower than this (metres a second) the player counts as standing on the site.
  static constexpr float kStandSpeed = 1.0f;

 private:
  engine::Routine BuildCoroutine(engine::Ref<engine::GameObject> moneySpawnPoint);
  engine::Vec3 VisitorPosition() const;
  void TransferMoney(int moneyAmount, engine::Vec3 moneySpawnPos);
  void Land(int moneyAmount, engine::GameObject* bill);
  void GetMoney(int amount);
  void Build();
  void OnMoneyReceive();
  float Progress() const;
  void ShowBuilt();
  void Grow(engine::GameObject& building);
  void RaiseDust();
  engine::Vec3 ReceivePosition() const;
  engine::Routine RefundLater();
  void Refund();
  // Whether the player of the current visit is still there; ends the visit when it is not.
  bool StillVisited();

  bool built_ = false;
  // Where and how big the building stands when finished, as the scene placed it.
  engine::Vec3 buildingPosition_{0.0f};
  engine::Vec3 buildingScale_{1.0f};
  bool refused_ = false;  // the stats cannot work: the site stays closed
  engine::TweenHandle scaleTween_;
  engine::Ref<Player> visitor_;
  int overpaid_ = 0;       // stored beyond the price, not yet back in the balance
  bool refunded_ = false;  // once per run: a second load reads the same stored amount again
};

// Registers Construction with the engine; register_build_types.cpp calls it.
void RegisterConstructionType();

}  // namespace game

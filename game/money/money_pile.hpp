#pragma once
// A money pile: bills lie on designer-placed points (the children of `moneyParent`, in child
// order) and burst apart with physics when the player collects them, then fly to the player.
//
// The pile holds at most one bill per point; bills of a payment that find no free point jump to
// `moneyParent` and go back to the pool. Money is never limited: every payment counts in full.
//
// Collection timeline: burst (a rigid body per bill, one explosion impulse and a random spin),
// `spreadDuration` later every bill loses its body and chases the player's money point for
// `shrinkTime`, and 0.5 s after that the whole amount is credited, whether or not the bills
// have arrived. A collection releases only the bills it flew: bills that land on the pile after
// the release stay there for the next collection (their money too), and bills an earlier
// collection is still flying are left to it.
#include <random>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/routine/routine.hpp"
#include "game/money/money_stacker.hpp"

namespace game {

class MoneyPile : public MoneyStacker {
 public:
  struct Stats {
    float spreadDuration = 0;   // the burst, before the bills fly to the player
    float shrinkTime = 0;       // flight of each bill to the player
    float receiveTime = 0;      // flight of a received bill, and the closing wait of a payment
    float receiveInterval = 0;  // between two bills of one payment
    float jumpPower = 0;
    float minFroce = 0;  // burst impulse range
    float maxForce = 0;
    float torqueForce = 0;  // bound of each random spin component
  };

  // Filled from moneyParent's children at creation.
  std::vector<engine::Ref<engine::GameObject>> moneyPoints;
  // The bills lying on the pile, last laid on top (the back).
  std::vector<engine::Ref<engine::GameObject>> moneyStack;
  engine::Ref<engine::GameObject> moneyParent;
  Stats stats;

  void ReceiveMoney(engine::Vec3 sourcePos, int meshAmount, int moneyAmount) override;
  void Collect() override;
  // Designer test actions.
  void Test();
  void Test2();

  // The point of the next bill, or null when every point holds one.
  engine::Transform* GetMoneyPoint() const;

  void OnCreate() override;
  void OnStart() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  engine::Routine LayOutAfterLoad();
  engine::Async Receive(engine::Vec3 sourcePos, int meshAmount, int moneyAmount);
  engine::Async CollectAsync();
  engine::Vec3 Centre() const;
  float Uniform(float lo, float hi);

  std::minstd_rand rng_{20240601u};
  // The first flying_ entries of moneyStack are bills a collection has sent to the player and not
  // yet credited. They stay listed until that credit, but a collection started meanwhile leaves
  // them alone: bursting them would cut their flight short and strand them, body and all,
  // outside the pool.
  size_t flying_ = 0;
};

// Registers MoneyPile and its stats with the engine; register_money_types.cpp calls it.
void RegisterMoneyPileTypes();

}  // namespace game

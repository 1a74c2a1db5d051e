#pragma once
// A money stack laid out as a grid of bills: rows along world x (centred on the anchor), rows of
// rows towards world -z (starting at the anchor), layers upwards. The grid ignores the stack's
// own rotation.
//
// With `hasCapacity` the grid holds sizeX * sizeZ * maxHeight bills: a payment that reaches or
// passes capacity (or comes into a grid already full) flies only the bills that fit, none once
// full, and shows the full label, but keeps its whole money amount. No payment is ever lost.
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/routine/routine.hpp"
#include "game/money/money_stacker.hpp"

namespace game {

class MoneyStackerBasic : public MoneyStacker {
 public:
  struct Stats {
    bool hasCapacity = false;
    int maxHeight = 0;
    float spreadDuration = 0;   // not read by the grid
    float shrinkDuration = 0;   // not read by the grid
    float receiveDuration = 0;  // flight of one bill, and the closing wait of a payment
    float receiveInterval = 0;  // between two bills of one payment
    float jumpPower = 0;
    int sizeX = 1;
    int sizeZ = 1;
    engine::Vec3 itemSpacing{0};  // x: along a row, y: between layers, z: between rows
    float minFroce = 0;           // not read by the grid
    float maxForce = 0;           // not read by the grid
    float torqueForce = 0;        // not read by the grid
  };

  Stats stats;
  // The bills shown, last laid on top (the back).
  std::vector<engine::Ref<engine::GameObject>> moneyStack;
  engine::Ref<engine::GameObject> fullTxt;
  engine::Ref<engine::GameObject> startPoint;

  void ReceiveMoney(engine::Vec3 sourcePos, int meshAmount, int moneyAmount) override;
  void Collect() override;
  // A designer's test payment.
  void Test();

  // The grid slot of the next bill (the one after those already in moneyStack).
  engine::Vec3 GetMoneyPosition() const;
  // Lays out the bills of the current money at once: no flight, no capacity, no label.
  void LoadMoneyMeshes();
  void ShowFullText();
  int capacity() const;

  void OnCreate() override;
  void OnStart() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  engine::Routine LayOutAfterLoad();
  engine::Async Receive(engine::Vec3 sourcePos, int meshAmount, int moneyAmount);
  engine::Vec3 Anchor() const;
};

// Registers MoneyStackerBasic and its stats with the engine; register_money_types.cpp calls it.
void RegisterMoneyStackerBasicTypes();

}  // namespace game

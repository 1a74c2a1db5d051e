#pragma once
// The shared tunable records. Each belongs to its component class (as `Stacker::Stats` and so on);
// they are declared here so the data assets can hold them without knowing the components.
#include "engine/core/math.hpp"

namespace game {

struct ResourceManagerStats {
  int money = 0;
};

struct PlayerMovementsStats {
  float moveSpeed = 5;
  float rotationSpeed = 720;
  float minMoveSpeed = 0.1f;
};

struct ConstructionStats {
  float initialDelay = 0;
  float spawnDelay = 0;
  float priceBoxScaleValue = 0;
  float priceBoxScaleDuration = 0;
  float moneyJumpPower = 0;
  float initialMoneyTransferFrequency = 0;
  float increaseFrequencyPerTransfer = 0;
  float maxMoneyTransferFrequency = 0;
  int initialMoneyAmountPerTransfer = 0;
  int increaseMoneyAmountPerTransfer = 0;
  float moneyTransferTime = 0;
  float buildingPunchSize = 0;
  float punchDuration = 0;
};

struct StackerStats {
  // Past these a stack's cell count leaves the int range long before it means anything.
  static constexpr int kMaxHeightLimit = 1000;
  static constexpr int kMaxGridSide = 100;
  int maxHeight = 0;
  int sizeX = 1;
  int sizeZ = 1;
  engine::Vec3 itemSpacing{0};
};

struct PickupableStats {
  float transferDuration = 0;
  float jumpPower = 0;
  float punchScale = 0;
};

}  // namespace game

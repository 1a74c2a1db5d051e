#pragma once

namespace game {

// Registers ResourceManager, MoneyStackerBasic, MoneyPile and their records (idempotent).
void RegisterMoneyTypes();

}  // namespace game

/*
 * Puts the component types of the balance, the grid stack and the pile behind one registration
 * call.
 */
#include "game/money/register_money_types.hpp"

#include "game/money/money_pile.hpp"
#include "game/money/money_stacker_basic.hpp"
#include "game/money/resource_manager.hpp"

namespace game {

void RegisterMoneyTypes() {
  RegisterResourceManagerType();
  RegisterMoneyStackerBasicTypes();
  RegisterMoneyPileTypes();
}

}  // namespace game

/*
 * Shows its object with an amount written after a plus sign, and hides it by deactivating the
 * whole object.
 */
#include "game/core/money_pop_up.hpp"

#include <string>

#include "engine/core/game_object.hpp"

namespace game {

void MoneyPopUp::PopUp(int moneyValue) {
  gameObject().SetActive(true);
  if (engine::Text* text = valueTxt.Get()) text->SetText("+" + std::to_string(moneyValue));
}

void MoneyPopUp::Disable() { gameObject().SetActive(false); }

}  // namespace game

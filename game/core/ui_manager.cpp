/*
 * Writes the money total as plain digits, if a text is wired.
 */
#include "game/core/ui_manager.hpp"

#include <string>

namespace game {

void UiManager::UpdateMoneyUI(int money) {
  if (engine::Text* text = moneyText.Get()) text->SetText(std::to_string(money));
}

}  // namespace game

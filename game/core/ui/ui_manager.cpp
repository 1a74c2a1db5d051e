/*
 * Writes the money total into the wired text and registers the display's references under their
 * field names. UpdateMoneyUI is also registered as an operation, and a missing text makes it do
 * nothing.
 */
#include "game/core/ui/ui_manager.hpp"

#include "engine/core/field_codec.hpp"
#include "game/core/frame/core_registration.hpp"

#include <string>

namespace game {

// Shows exactly the number passed in; no running total is kept here.
void UiManager::UpdateMoneyUI(int money) {
  if (engine::Text* text = moneyText.Get()) text->SetText(std::to_string(money));
}

void RegisterUiManagerType() {
  engine::RegisterComponent<UiManager>("UiManager")
      .Field("joystick", &UiManager::joystick)
      .Field("joystickCanvasGroup", &UiManager::joystickCanvasGroup)
      .Field("moneyText", &UiManager::moneyText)
      .Field("maxResourcePopUp", &UiManager::maxResourcePopUp)
      .Field("objectsParent", &UiManager::objectsParent)
      .Field("moneyPopUp", &UiManager::moneyPopUp)
      .Op("UpdateMoneyUI", &UiManager::UpdateMoneyUI);
}

}  // namespace game

/*
 * Shows a collected amount by switching on its own object and writing the text, so 50 reads "+50".
 * The object becomes active even if no text is wired, and Disable switches the same object off
 * again.
 */
#include "game/core/ui/money_pop_up.hpp"

#include <string>

#include "engine/core/field_codec.hpp"
#include "engine/core/game_object.hpp"
#include "game/core/frame/core_registration.hpp"

namespace game {

void MoneyPopUp::PopUp(int moneyValue) {
  gameObject().SetActive(true);
  if (engine::Text* text = valueTxt.Get()) text->SetText("+" + std::to_string(moneyValue));
}

void MoneyPopUp::Disable() { gameObject().SetActive(false); }

void RegisterMoneyPopUpType() {
  engine::RegisterComponent<MoneyPopUp>("MoneyPopUp")
      .Field("valueTxt", &MoneyPopUp::valueTxt)
      .Op("PopUp", &MoneyPopUp::PopUp)
      .Op("Disable", &MoneyPopUp::Disable);
}

}  // namespace game

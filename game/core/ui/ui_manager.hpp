#pragma once
// The heads-up display's references, reached from anywhere as UiManager::Instance(), and the
// one writer of the money text.
#include "engine/core/game_object.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/joystick.hpp"
#include "engine/ui/text.hpp"
#include "game/core/frame/static_singleton.hpp"
#include "game/core/ui/max_resource_pop_up.hpp"
#include "game/core/ui/money_pop_up.hpp"

namespace game {

class UiManager : public Singleton<UiManager> {
 public:
  engine::Ref<engine::Joystick> joystick;
  engine::Ref<engine::CanvasGroup> joystickCanvasGroup;
  engine::Ref<engine::Text> moneyText;
  engine::Ref<MaxResourcePopUp> maxResourcePopUp;
  engine::Ref<engine::GameObject> objectsParent;  // parent of screen-space markers
  engine::Ref<MoneyPopUp> moneyPopUp;

  // Plain decimal digits: a minus sign for negatives, no grouping or abbreviation.
  void UpdateMoneyUI(int money);
};

}  // namespace game

#pragma once
// The "+amount" shown after money is collected. It stays up until something calls Disable
// (a designer-wired event, e.g. the end of its own animation).
#include "engine/core/component.hpp"
#include "engine/ui/text.hpp"

namespace game {

class MoneyPopUp : public engine::Component {
 public:
  engine::Ref<engine::Text> valueTxt;

  void PopUp(int moneyValue);
  void Disable();
};

}  // namespace game

#pragma once
// The button of one upgrade: icon, name, a line of what it does, level marks and the next level's price
// beside a money icon. A level the balance cannot pay shows its price greyed and a press buys nothing; a
// maxed upgrade reads "Maxed", shows no price and no longer reacts.
#include <cstddef>

#include "engine/core/game_object.hpp"
#include "engine/core/math.hpp"
#include "engine/tween/tween_handle.hpp"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace game {

class Upgrade;
class UpgradeBuilding;
class UpgradeIndicatorManager;

class UpgradeButton : public engine::Component {
 public:
  engine::Ref<engine::Button> button;
  engine::Ref<engine::Image> iconImg;
  engine::Ref<engine::Text> upgradeName;
  engine::Ref<engine::Text> descriptionTxt;
  engine::Ref<engine::Text> levelTxt;
  engine::Ref<engine::Text> priceText;
  engine::Ref<engine::GameObject> moneyIcon;
  engine::Ref<UpgradeIndicatorManager> indicatorManager;
  engine::Vec3 initialScale{1.0f};
  engine::TweenHandle scaleTween;

  static constexpr engine::Color kUnaffordablePrice{0.55f, 0.55f, 0.55f, 1.0f};

  // The button shows the owner's upgrade at `index`, looked up at each use: the list may be
  // replaced while the panel lives (a script, the inspector), and then the button follows the new
  // list, or does nothing once the owner is gone or the list no longer reaches the index.
  void Setup(UpgradeBuilding& owner, size_t index);
  void UpdateUI();
  void OnButtonCliecked();
  Upgrade* upgrade() const;

 private:
  void MarkMaxed();
  engine::Ref<UpgradeBuilding> owner_;
  size_t index_ = 0;
  engine::Color priceColor_{1.0f};
  bool listening_ = false;
};

// Registers UpgradeButton with the engine; register_build_types.cpp calls it.
void RegisterUpgradeButtonType();

}  // namespace game

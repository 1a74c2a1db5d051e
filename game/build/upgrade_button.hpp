#pragma once
// The button of one upgrade: icon, name, a line of what it does, level marks and the next level's price
// beside a money icon. A level the balance cannot pay shows its price greyed and a press buys nothing; a
// maxed upgrade reads "Maxed", shows no price and no longer reacts.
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

  // `owner` holds the upgrade (its building); once it is gone the button does nothing.
  void Setup(Upgrade& upgrade, const engine::Component& owner);
  void UpdateUI();
  void OnButtonCliecked();
  Upgrade* upgrade() const;

 private:
  void MarkMaxed();
  Upgrade* upgrade_ = nullptr;
  engine::Ref<engine::Component> owner_;
  engine::Color priceColor_{1.0f};
  bool listening_ = false;
};

}  // namespace game

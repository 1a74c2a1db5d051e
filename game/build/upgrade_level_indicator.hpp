#pragma once
// One level mark of an upgrade button; its filled image shows once the level is bought.
#include "engine/core/game_object.hpp"

namespace game {

class UpgradeLevelIndicator : public engine::Component {
 public:
  engine::Ref<engine::GameObject> filledImage;

  void Fill() {
    if (engine::GameObject* f = filledImage.Get()) f->SetActive(true);
  }
  bool filled() const { return filledImage && filledImage->activeSelf(); }
};

}  // namespace game

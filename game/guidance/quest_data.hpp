#pragma once
#include <string>

#include "engine/core/asset.hpp"

namespace game {

// A quest's look and goal, designer-made.
class QuestData : public engine::Asset {
 public:
  std::string icon;  // sprite name of the panel's icon
  std::string tag;   // unique within one AchivementSystem
  int steps = 0;
  std::string description;
  // The tag of the quest that starts once this one is done (empty: none), so goals go on after
  // the tutorial's.
  std::string next;
};

}  // namespace game

#pragma once
// The short "full" pop-up a stacker shows when it refuses an item. Every PopUp restarts it: the
// text pops in (0 -> 1.2 over 2/3 of popUpDuration, then 1.2 -> 1 over the last third) and hides
// textDuration - popUpDuration seconds after the latest call, so calling it every frame keeps it
// up.
#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/routine/routine.hpp"
#include "engine/tween/tween_handle.hpp"

namespace game {

class MaxResourcePopUp : public engine::Component {
 public:
  engine::Ref<engine::GameObject> textObj;
  float popUpDuration = 0.5f;
  float textDuration = 1.5f;
  engine::RoutineHandle popUpCoroutine;

  void PopUp();

 private:
  engine::Routine PopUpRoutine();
  engine::TweenHandle scaleTween_;
};

}  // namespace game

#pragma once
// The fields every tutorial stage reads from data, for each kind of stage to register with its own.
#include "engine/core/field_codec.hpp"
#include "game/guidance/tutorial_stage.hpp"

namespace game {

template <class B>
B& StageFields(B& b) {
  b.Field("objectToSpawn", &TutorialStage::objectToSpawn)
      .Field("target", &TutorialStage::target)
      .Field("onStageEnter", &TutorialStage::onStageEnter)
      .Field("stepName", &TutorialStage::stepName)
      .Field("hideWhenDone", &TutorialStage::hideWhenDone)
      .Field("markFollowsArrow", &TutorialStage::markFollowsArrow);
  return b;
}

}  // namespace game

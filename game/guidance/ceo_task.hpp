#pragma once
// One thing the guide says: where it walks, what it says there, and whether the player follows.
// The typing routine lives here and runs on the guide's component.
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/object.hpp"
#include "engine/routine/routine.hpp"

namespace engine {
class NavMeshAgent;
}

namespace game {

class CEO;

class CeoTask {
 public:
  std::string speech;
  engine::Ref<engine::GameObject> destination;
  bool playerFollow = false;
  bool showDestination = false;  // carried for designers; every task shows its destination
  float showDuration = 2;
  bool finishedSpeech = false;

  CeoTask() = default;
  CeoTask(std::string speech, engine::GameObject* destination, bool playerFollow, bool showDestination);
  CeoTask(std::string speech, engine::GameObject* destination, bool playerFollow,
          float showDestinationDuration);

  // Sends the agent to the destination and points the vantage camera at it for showDuration s.
  void GoToDestination(engine::NavMeshAgent& agent);
  // Types the speech into ceo.text. Clears finishedSpeech first, so a task spoken before (queued
  // again) waits for its new typing instead of ending its talk at once. A typing speed of 0 or
  // less shows the whole text at once instead of never finishing. The typed line stays for
  // CEO::ReadTime (or delayAfterSpeech when longer).
  engine::Routine SpeechCoroutine(CEO& ceo);
  bool FinishedSpeech() const { return finishedSpeech; }
};

// Registers CeoTask with the engine; register_guidance_types.cpp calls it.
void RegisterCeoTaskType();

}  // namespace game

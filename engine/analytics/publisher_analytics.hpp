#pragma once
// The publisher's analytics service as the game sees it.
#include <string>

namespace engine {

enum class ProgressionStatus { Start, Complete, Fail };

const char* ProgressionStatusName(ProgressionStatus status);

class PublisherAnalytics {
 public:
  virtual ~PublisherAnalytics() = default;
  virtual void GameplayStarted() = 0;
  virtual void TutorialStepStarted(int tutorialIndex) = 0;
  virtual void TutorialStepCompleted() = 0;
  virtual void TrackProgressionEvent(ProgressionStatus status, const std::string& name, int value) = 0;
};

}  // namespace engine

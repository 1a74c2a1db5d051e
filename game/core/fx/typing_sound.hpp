#pragma once
// Key taps while a text types itself out (the guide's speech): each frame the text has grown, its
// sound plays, at most once every `minInterval` seconds so a fast typist does not buzz. A text
// that is replaced or cleared makes no sound; only growth does.
#include <cstddef>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"

namespace engine {
class AudioSource;
class Text;
}  // namespace engine

namespace game {

class TypingSound : public engine::Component {
 public:
  engine::Ref<engine::Text> text;
  engine::Ref<engine::AudioSource> sound;
  float minInterval = 0.06f;  // seconds of real time between taps

  void OnLateUpdate() override;

 private:
  std::size_t lastLength_ = 0;
  std::string typed_;
  double lastTap_ = -1e9;
};

}  // namespace game

#pragma once
// The game's four one-shot sounds. The latest created SFXManager is the instance (no duplicate
// check); each Play restarts its source from the beginning.
#include "engine/core/component.hpp"
#include "engine/fx/audio_source.hpp"

namespace game {

class SFXManager : public engine::Component {
 public:
  static SFXManager* instance() { return instance_.Get(); }

  engine::Ref<engine::AudioSource> chayrisXma, pickUp_1, pickUp_2, pickUp_3;

  void OnCreate() override { instance_ = this; }

  void PlayChayrisXma();
  void PlayPickUp_1();
  void PlayPickUp_2();
  void PlayPickUp_3();

 private:
  static inline engine::Ref<SFXManager> instance_;
};

}  // namespace game

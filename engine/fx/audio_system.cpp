/*
 * Logs sound requests and passes them to the output if there is one; the log queries work the same
 * in a silent world.
 */
#include "engine/fx/audio_system.hpp"

#include <algorithm>

namespace engine {

uint64_t AudioSystem::Play(const std::string& clip, float volume, float pitch, bool loop) {
  if (recording) plays_.push_back({clip, volume, pitch, loop, world().time.frameCount});
  return output_ ? output_->Play(clip, volume, pitch, loop) : 0;
}

void AudioSystem::Stop(uint64_t id) {
  if (output_ && id != 0) output_->Stop(id);
}

bool AudioSystem::IsPlaying(uint64_t id) const { return output_ && id != 0 && output_->IsPlaying(id); }

int AudioSystem::PlayCount(const std::string& clip) const {
  return static_cast<int>(
      std::count_if(plays_.begin(), plays_.end(), [&](const SoundPlay& p) { return p.clip == clip; }));
}

const SoundPlay* AudioSystem::LastPlay(const std::string& clip) const {
  // Searches from the newest entry back. The pointer refers into the log, so a later recorded play
  // or ClearRecorded() can invalidate it.
  for (auto it = plays_.rbegin(); it != plays_.rend(); ++it)
    if (it->clip == clip) return &*it;
  return nullptr;
}

}  // namespace engine

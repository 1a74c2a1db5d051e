/*
 * Appends each play, stamped with the recorder's current clock, to one list and answers queries by
 * scanning it.
 */
#include "engine/audio/audio_recorder.hpp"

#include <algorithm>

namespace engine {

void AudioRecorder::Record(std::string_view clip, float volume, float pitch, bool loop) {
  plays_.push_back({std::string(clip), volume, pitch, loop, time_});
}

int AudioRecorder::Count(std::string_view clip) const {
  return static_cast<int>(std::count_if(plays_.begin(), plays_.end(), [&](const PlayRecord& p) { return p.clip == clip; }));
}

const PlayRecord* AudioRecorder::Last(std::string_view clip) const {
  // Scans backwards, so the first match is the newest play.
  for (auto it = plays_.rbegin(); it != plays_.rend(); ++it)
    if (it->clip == clip) return &*it;
  return nullptr;
}

}  // namespace engine

/*
 * Logs each play, then starts it on the output or, for a loop asked for in silence, keeps it under
 * an id of its own until an output arrives. Stop and IsPlaying translate ids through VoiceOf
 * first, so callers need not know which kind they hold. Started voices are also listed with their
 * unscaled volume, which channel changes work from.
 */
#include "engine/fx/audio_system.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

uint64_t AudioSystem::Play(const std::string& clip, float volume, float pitch, bool loop,
                           SoundChannel channel) {
  const SoundPlay play{clip, volume, pitch, loop, world().time.frameCount, channel};
  if (recording) plays_.push_back(play);
  if (output_) return Start(play);
  if (!loop) return 0;
  // The top bit tells VoiceOf that this is a waiting id, not an output's voice; the count below it
  // makes each one different, starting at 2^63 + 1.
  waiting_.push_back({kWaitingBit | ++waitingCount_, play});
  return waiting_.back().id;
}

uint64_t AudioSystem::Start(const SoundPlay& play) {
  // Ended voices go before the list grows, so it holds what is playing, not everything ever played.
  std::erase_if(live_, [this](const LiveVoice& v) { return !output_->IsPlaying(v.id); });
  const uint64_t id =
      output_->Play(play.clip, play.volume * channelVolume(play.channel), play.pitch, play.loop);
  // The volume is kept without the channel's share: a play at 0.5 on a channel at 0.4 sounds at
  // 0.2, and moving the channel to 1 gives 0.5.
  if (id != 0) live_.push_back({id, play.channel, play.volume});
  return id;
}

void AudioSystem::SetOutput(std::unique_ptr<AudioOutput> output) {
  output_ = std::move(output);
  if (!output_) return;
  // Started loops stay listed because their callers still hold the waiting id, which VoiceOf maps
  // to the voice stored here.
  for (WaitingLoop& w : waiting_)
    if (w.voice == 0) w.voice = Start(w.play);
}

uint64_t AudioSystem::VoiceOf(uint64_t id) const {
  if ((id & kWaitingBit) == 0) return id;
  for (const WaitingLoop& w : waiting_)
    if (w.id == id) return w.voice;
  return 0;
}

void AudioSystem::Stop(uint64_t id) {
  const uint64_t voice = VoiceOf(id);
  if (output_ && voice != 0) output_->Stop(voice);
  std::erase_if(live_, [voice](const LiveVoice& v) { return v.id == voice; });
  // Dropping the entry also cancels a loop that has not started, so a later SetOutput does not
  // start it.
  std::erase_if(waiting_, [id](const WaitingLoop& w) { return w.id == id; });
}

void AudioSystem::SetChannelVolume(SoundChannel channel, float volume) {
  // NaN and infinities become full volume; otherwise 1.7 gives 1 and -0.2 gives 0.
  const float v = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
  channelVolume_[static_cast<int>(channel)] = v;
  if (!output_) return;
  for (const LiveVoice& voice : live_)
    if (voice.channel == channel) output_->SetVolume(voice.id, voice.volume * v);
}

bool AudioSystem::IsPlaying(uint64_t id) const {
  const uint64_t voice = VoiceOf(id);
  return output_ && voice != 0 && output_->IsPlaying(voice);
}

int AudioSystem::PlayCount(const std::string& clip) const {
  return static_cast<int>(
      std::count_if(plays_.begin(), plays_.end(), [&](const SoundPlay& p) { return p.clip == clip; }));
}

const SoundPlay* AudioSystem::LastPlay(const std::string& clip) const {
  for (auto it = plays_.rbegin(); it != plays_.rend(); ++it)
    if (it->clip == clip) return &*it;
  return nullptr;
}

}  // namespace engine

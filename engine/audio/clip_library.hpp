#pragma once
// The game's clips by name. Clips are stored in nodes that never move, so a pointer from Find()
// (and the samples a playing voice reads) stays valid until the clip is replaced or the library
// is destroyed. Replace clips at start-up, before anything plays them.
//
//   engine::ClipLibrary clips = engine::ClipLibrary::Synthesized();
//   for (const std::string& error : clips.LoadFolder(assets / "Sounds")) spdlog::error(error);
//   mixer.Play(*clips.Find("pop"));
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.hpp"

namespace engine {

class ClipLibrary {
 public:
  // Every clip of SynthesizedClipNames().
  static ClipLibrary Synthesized();

  // Adds the clip, or replaces the one of the same name; returns the stored clip.
  const AudioClip& Add(AudioClip clip);
  const AudioClip* Find(std::string_view name) const;
  std::vector<std::string> Names() const;  // sorted
  int size() const { return static_cast<int>(clips_.size()); }

  // Loads every "*.wav" of `folder` (not its subfolders) over the clip of the same name, in name
  // order. A missing folder is no error (nothing to override); each bad file gives one message
  // and leaves the clip it would have replaced in place.
  std::vector<std::string> LoadFolder(const std::string& folder);

 private:
  std::map<std::string, AudioClip, std::less<>> clips_;
};

}  // namespace engine

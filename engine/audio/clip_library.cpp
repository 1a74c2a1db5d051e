/*
 * Keeps clips in a map keyed by their own names: synthesized ones go in first, then WAV files
 * loaded from a folder replace those of the same name through the same Add().
 */
#include "engine/audio/clip_library.hpp"

#include <algorithm>
#include <filesystem>

#include "engine/audio/clip_synth.hpp"
#include "engine/audio/wav_file.hpp"

namespace engine {

ClipLibrary ClipLibrary::Synthesized() {
  ClipLibrary library;
  // The dereference holds because the name list and the lookup both come from one recipe table.
  for (std::string_view name : SynthesizedClipNames()) library.Add(*SynthesizeClip(name));
  return library;
}

const AudioClip& ClipLibrary::Add(AudioClip clip) {
  // Copied, not moved, since the stored clip keeps its name too.
  std::string key = clip.name;
  return clips_.insert_or_assign(std::move(key), std::move(clip)).first->second;
}

const AudioClip* ClipLibrary::Find(std::string_view name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : &it->second;
}

std::vector<std::string> ClipLibrary::Names() const {
  std::vector<std::string> names;
  names.reserve(clips_.size());
  for (const auto& [name, clip] : clips_) names.push_back(name);
  return names;
}

std::vector<std::string> ClipLibrary::LoadFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<std::string> errors;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return errors;
  std::vector<fs::path> files;
  // Stepped with an error code: a range-for would throw out of here on a folder that fails midway.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // A separate code, so one unreadable entry is skipped without ending the scan.
    std::error_code fileEc;
    if (it->is_regular_file(fileEc) && it->path().extension() == ".wav") files.push_back(it->path());
  }
  // Files listed before the failure still load below.
  if (ec) errors.push_back(folder + ": " + ec.message());
  // Directory order is unspecified; sorting makes overrides and messages repeatable.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    std::string error;
    if (std::optional<AudioClip> clip = LoadWav(file.string(), &error))
      Add(std::move(*clip));
    else
      errors.push_back(std::move(error));
  }
  return errors;
}

}  // namespace engine

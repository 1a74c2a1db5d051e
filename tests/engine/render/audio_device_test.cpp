#include "engine/platform/audio_device.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Sets environment variables for one test and puts the old values back afterwards.
class ScopedEnv {
 public:
  void Set(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    // The old value is copied before setenv runs, as that call may invalidate the pointer from
    // getenv. An empty optional records that the variable was unset, which differs from being set
    // to nothing.
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    // Undone in reverse, so a name set twice ends with its first saved value: going from A to B to
    // C saves A, B and restores B, then A.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second)
        setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        unsetenv(it->first.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(AudioDevice, WithoutAWorkingDriverOpenReturnsNullAndOneLine) {
  ScopedEnv env;
  env.Set("SDL_AUDIODRIVER", "no_such_driver");
  std::string error;
  EXPECT_EQ(engine::AudioDevice::Open([](float*, int) {}, &error), nullptr);
  EXPECT_EQ(error.rfind("no sound: ", 0), 0u) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;

  // The driver is still unusable here, yet the message has to be about the missing mixer.
  EXPECT_EQ(engine::AudioDevice::Open(nullptr, &error), nullptr);
  EXPECT_NE(error.find("mixer"), std::string::npos) << error;
}

// SDL's disk driver writes what the device plays to a file, as fast as the mixer can fill it.
TEST(AudioDevice, TheMixerFillsZeroedInterleavedStereoFloats) {
  const fs::path file = fs::temp_directory_path() / ("salon_audio_" + std::to_string(::getpid()) + ".raw");
  ScopedEnv env;
  env.Set("SDL_AUDIODRIVER", "disk");
  env.Set("SDL_DISKAUDIOFILE", file.string());
  env.Set("SDL_DISKAUDIODELAY", "0");

  std::mutex mutex;
  std::condition_variable called;
  int calls = 0;
  int badFrames = 0;
  {
    std::string error;
    auto device = engine::AudioDevice::Open(
        [&](float* out, int frames) {
          for (int i = 0; i < frames; ++i) {
            out[2 * i] += 0.25f;  // adding only works if the buffer starts silent
            out[2 * i + 1] += -0.5f;
          }
          std::lock_guard lock(mutex);
          if (frames <= 0) ++badFrames;
          ++calls;
          called.notify_all();
        },
        &error);
    ASSERT_NE(device, nullptr) << error;
    EXPECT_EQ(device->sampleRate(), 48000);
    std::unique_lock lock(mutex);
    // A safety net only: the disk driver does not wait for real time.
    ASSERT_TRUE(called.wait_for(lock, std::chrono::seconds(20), [&] { return calls >= 8; }));
  }
  EXPECT_EQ(badFrames, 0);

  std::ifstream in(file, std::ios::binary);
  std::vector<float> samples;
  float value = 0;
  while (in.read(reinterpret_cast<char*>(&value), sizeof(value))) samples.push_back(value);
  in.close();
  fs::remove(file);
  ASSERT_EQ(samples.size() % 2, 0u);
  // SDL's device thread writes silence while the device is still paused or closing, and a loaded
  // machine lets it run before the first callback: whole silent frames around the mixer's are
  // the driver's, not ours. Every other frame must be exactly what the callback added to zero.
  size_t mixed = 0;
  for (size_t i = 0; i < samples.size(); i += 2) {
    if (samples[i] == 0.0f && samples[i + 1] == 0.0f) continue;
    ASSERT_EQ(samples[i], 0.25f) << "left sample of frame " << i / 2;
    ASSERT_EQ(samples[i + 1], -0.5f) << "right sample of frame " << i / 2;
    ++mixed;
  }
  EXPECT_GE(mixed, 2u * 1024u);
}

}  // namespace

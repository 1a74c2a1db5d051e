/*
 * Opens the desktop devices under an SDL audio driver name that does not exist and checks what the
 * AudioSystem is left with. With no output installed, plays are still counted; an output installed
 * beforehand survives both the opening and the closing. The fixture sets the environment variable
 * before each test body and restores it afterwards.
 */
#include "engine/platform/desktop_devices.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/world.hpp"
#include "engine/fx/audio_system.hpp"
#include "engine/fx/haptics.hpp"

using namespace engine;

namespace {

// A driver SDL does not have: the open is attempted and fails, so no device is ever opened.
class NoAudioDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied into a string because the setenv below may invalidate the storage getenv returned. It
    // stays empty if the variable was unset, which tells TearDown to unset it again.
    if (const char* old = std::getenv("SDL_AUDIODRIVER")) saved_ = old;
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
  }
  void TearDown() override {
    if (saved_)
      setenv("SDL_AUDIODRIVER", saved_->c_str(), 1);
    else
      unsetenv("SDL_AUDIODRIVER");
  }
  World world;

 private:
  std::optional<std::string> saved_;
};

struct Silent : AudioOutput {
  // The fixed nonzero id is a marker: a 7 coming back from AudioSystem::Play shows that the call
  // reached this output.
  uint64_t Play(const std::string&, float, float, bool) override { return 7; }
  void Stop(uint64_t) override {}
  bool IsPlaying(uint64_t) const override { return true; }
};

TEST_F(NoAudioDriver, TheGamePlaysOnSilentAndStillRecords) {
  auto devices = OpenDesktopDevices(world, nullptr);
  ASSERT_NE(devices, nullptr);
  EXPECT_FALSE(devices->hasSound());
  EXPECT_FALSE(devices->hasRumble());
  AudioSystem& audio = world.Service<AudioSystem>();
  EXPECT_EQ(audio.output(), nullptr);
  EXPECT_EQ(audio.Play("pop", 1.0f, 1.0f, false), 0u);
  EXPECT_EQ(audio.PlayCount("pop"), 1);
  EXPECT_FALSE(world.Service<Haptics>().rumble);
  devices.reset();
  EXPECT_EQ(audio.output(), nullptr);
}

// What it did not install, it leaves alone, opening and closing alike.
TEST_F(NoAudioDriver, AnOutputSetByOthersIsKept) {
  AudioSystem& audio = world.Service<AudioSystem>();
  audio.SetOutput(std::make_unique<Silent>());
  const AudioOutput* before = audio.output();
  auto devices = OpenDesktopDevices(world, nullptr, "/no/such/folder");
  EXPECT_EQ(audio.output(), before);
  devices.reset();
  EXPECT_EQ(audio.output(), before);
  EXPECT_EQ(audio.Play("pop", 1.0f, 1.0f, false), 7u);
}

}  // namespace

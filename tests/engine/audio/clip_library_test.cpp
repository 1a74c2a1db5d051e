/*
 * Checks that clips are found by name, stay in place while others are added, and can be replaced
 * by wave files from a folder. The folder tests write their own files to a temporary directory and
 * load them over the synthesized set, so a file can replace a clip, add one or be reported as an
 * error.
 */
#include "engine/audio/clip_library.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/audio/clip_synth.hpp"
#include "engine/audio/wav_file.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

TEST(ClipLibrary, SynthesizedHoldsEveryClipByName) {
  ClipLibrary library = ClipLibrary::Synthesized();
  EXPECT_EQ(library.size(), static_cast<int>(SynthesizedClipNames().size()));
  for (std::string_view name : SynthesizedClipNames()) {
    const AudioClip* clip = library.Find(name);
    ASSERT_NE(clip, nullptr) << name;
    EXPECT_EQ(clip->name, name);
    EXPECT_FALSE(clip->empty());
  }
  EXPECT_EQ(library.Find("missing"), nullptr);
}

// Voices hold on to a clip's samples, so adding clips must not move the ones already there.
TEST(ClipLibrary, AddingClipsLeavesOthersInPlace) {
  ClipLibrary library;
  AudioClip first;
  first.name = "first";
  first.samples = {0.1f, 0.2f};
  const AudioClip* stored = &library.Add(first);
  const float* samples = stored->samples.data();
  // A hundred additions are enough to make a plain growing array move its elements several times.
  for (int i = 0; i < 100; ++i) {
    AudioClip other;
    other.name = "clip" + std::to_string(i);
    other.samples = {0.0f};
    library.Add(other);
  }
  EXPECT_EQ(library.Find("first"), stored);
  EXPECT_EQ(library.Find("first")->samples.data(), samples);
  // "clip0" was added after "first" but is listed ahead of it, so the names come sorted and not in
  // order of insertion.
  EXPECT_EQ(library.Names().front(), "clip0");
}

class ClipFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests that run at the same time out of each other's
    // folders.
    folder = fs::temp_directory_path() / ("salon-clips-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same id may have left behind.
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  fs::path folder;
};

TEST_F(ClipFolderTest, DesignerFilesOverrideAndAddButBadOnesKeepTheOriginal) {
  AudioClip recorded;
  // Differs from both file names, to show that clips are looked up by file name without the
  // extension.
  recorded.name = "whatever";
  recorded.sampleRate = 44100;
  recorded.samples.assign(441, 0.25f);
  std::string error;
  ASSERT_TRUE(SaveWav(recorded, (folder / "pop.wav").string(), &error)) << error;
  ASSERT_TRUE(SaveWav(recorded, (folder / "doorbell.wav").string(), &error)) << error;
  // The temporary stream closes at the end of the statement, so the text is on disk before
  // LoadFolder reads it.
  std::ofstream((folder / "cash.wav").string()) << "not a wave file";
  std::ofstream((folder / "readme.txt").string()) << "pop replaces the synthesized pop";

  ClipLibrary library = ClipLibrary::Synthesized();
  // A copy, not a reference, so it still holds the old samples if loading changes the clip.
  const std::vector<float> cashBefore = library.Find("cash")->samples;
  std::vector<std::string> errors = library.LoadFolder(folder.string());

  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find((folder / "cash.wav").string()), std::string::npos) << errors[0];
  EXPECT_EQ(library.Find("pop")->sampleRate, 44100);
  EXPECT_EQ(library.Find("pop")->frames(), 441);
  ASSERT_NE(library.Find("doorbell"), nullptr);
  EXPECT_EQ(library.Find("cash")->samples, cashBefore);
  EXPECT_EQ(library.Find("readme"), nullptr);
}

// A folder that does not exist gives no errors and leaves the clips as they were, unlike a file
// that cannot be read as a wave.
TEST_F(ClipFolderTest, MissingFolderIsNothingToOverride) {
  ClipLibrary library = ClipLibrary::Synthesized();
  EXPECT_TRUE(library.LoadFolder((folder / "absent").string()).empty());
  EXPECT_EQ(library.size(), static_cast<int>(SynthesizedClipNames().size()));
}

}  // namespace
}  // namespace engine

/*
 * Writes small files into a per-process temporary folder and reads them back, checking that
 * contents survive unchanged and that an empty file differs from a failed read.
 */
#include "engine/core/read_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;

TEST(ReadWholeFile, ReadsEveryByteAndRefusesWhatIsNoFile) {
  const fs::path folder = fs::temp_directory_path() / ("salon_read_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  // The explicit length 6 counts a, NUL, b, CR, LF and 0xff; without it the string would end at
  // the NUL.
  const std::string bytes("a\0b\r\n\xff", 6);
  // The temporary stream closes at the end of the statement, so the bytes are flushed before the
  // read below.
  std::ofstream(folder / "data.bin", std::ios::binary) << bytes;
  std::ofstream(folder / "empty.txt").close();

  EXPECT_EQ(engine::ReadWholeFile((folder / "data.bin").string()), bytes);
  EXPECT_EQ(engine::ReadWholeFile((folder / "empty.txt").string()), std::string());
  EXPECT_EQ(engine::ReadWholeFile((folder / "missing.json").string()), std::nullopt);
  EXPECT_EQ(engine::ReadWholeFile(folder.string()), std::nullopt);  // a folder opens but is no file
  fs::remove_all(folder);
}

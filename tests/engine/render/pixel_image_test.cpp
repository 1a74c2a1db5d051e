/*
 * Writes images with WritePng and examines the files twice, first as raw PNG header bytes and then
 * decoded by stb_image, so the writer is not judged by its own reader. The fixture gives a test a
 * temporary folder before it runs and removes it afterwards. Refused input, error texts and the
 * clamping of PixelImage::At are checked too.
 */
#include "engine/platform/pixel_image.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <stb_image.h>

namespace {

namespace fs = std::filesystem;

class PngTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the folder name, which keeps tests running side by side out of
    // each other's files. It can be asked for here because gtest knows the current test while
    // SetUp runs.
    dir_ = fs::temp_directory_path() /
           ("salon_png_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// Top row red, bottom row blue, so an upside-down file is caught.
engine::PixelImage TwoBands(int w, int h) {
  engine::PixelImage image{w, h, std::vector<std::uint8_t>(static_cast<size_t>(w) * h * 4)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &image.rgba[(static_cast<size_t>(y) * w + x) * 4];
      bool top = y < h / 2;
      p[0] = top ? 255 : 0;
      // Green holds the column, so a picture mirrored left to right or with shifted rows also
      // differs. The cast wraps from column 256 on, beyond the widths used here.
      p[1] = static_cast<std::uint8_t>(x);
      p[2] = top ? 0 : 255;
      p[3] = 255;
    }
  return image;
}

TEST_F(PngTest, WritesAnUprightPngThatReadsBackTheSame) {
  const engine::PixelImage image = TwoBands(37, 20);
  const std::string path = (dir_ / "shot.png").string();
  std::string error;
  ASSERT_TRUE(engine::WritePng(path, image, &error)) << error;

  std::ifstream file(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The height field ends at byte 23, so this has to hold before be32 may index that far.
  ASSERT_GT(bytes.size(), 24u);
  const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  EXPECT_TRUE(std::equal(signature, signature + 8, bytes.begin()));
  // PNG stores its integers with the highest byte first, so the value is put together by hand
  // whatever the byte order of the machine.
  auto be32 = [&](size_t at) {
    return (bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3];
  };
  EXPECT_EQ(be32(16), 37);  // IHDR width
  EXPECT_EQ(be32(20), 20);  // IHDR height

  int w = 0, h = 0, n = 0;
  // Asking for four channels makes the decoded buffer width * height * 4 bytes long, the same as
  // image.rgba. The size checks below must pass before the two are compared, or the comparison
  // could read past the decoded data.
  unsigned char* decoded = stbi_load(path.c_str(), &w, &h, &n, 4);
  ASSERT_NE(decoded, nullptr);
  ASSERT_EQ(w, 37);
  ASSERT_EQ(h, 20);
  EXPECT_TRUE(std::equal(image.rgba.begin(), image.rgba.end(), decoded));
  EXPECT_EQ(decoded[0], 255);  // the first row in the file is the red top row
  stbi_image_free(decoded);
}

TEST_F(PngTest, RefusesEmptyImagesAndUnwritablePaths) {
  std::string error;
  EXPECT_FALSE(engine::WritePng((dir_ / "empty.png").string(), engine::PixelImage{}, &error));
  EXPECT_NE(error.find("empty"), std::string::npos) << error;

  // A 4 by 4 image needs 64 bytes, so 10 do not match its stated size.
  engine::PixelImage shortData{4, 4, std::vector<std::uint8_t>(10)};
  EXPECT_FALSE(engine::WritePng((dir_ / "short.png").string(), shortData, &error));

  const std::string missing = (dir_ / "no_such_folder" / "shot.png").string();
  EXPECT_FALSE(engine::WritePng(missing, TwoBands(4, 4), &error));
  EXPECT_NE(error.find(missing), std::string::npos) << error;
  // The message must stay on one line.
  EXPECT_EQ(error.find('\n'), std::string::npos);
}

TEST(PixelImage, AtCountsFromTheTopLeftAndClampsToTheEdge) {
  const engine::PixelImage image = TwoBands(8, 6);
  EXPECT_EQ(image.At(3, 0), glm::u8vec4(255, 3, 0, 255));
  EXPECT_EQ(image.At(3, 5), glm::u8vec4(0, 3, 255, 255));
  // Column -4 clamps to 0 and row 99 clamps to 5, the last of six rows.
  EXPECT_EQ(image.At(-4, 99), image.At(0, 5));
  EXPECT_EQ(engine::PixelImage{}.At(0, 0), glm::u8vec4(0));
}

}  // namespace

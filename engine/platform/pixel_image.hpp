#pragma once
// An RGBA8 picture in memory, and PNG output for screenshots. (Not named Image: the UI's Image
// component owns that name in this namespace, and two classes of one name break the link.)
//
// Rows are stored top row first, the way screen pixels, UI coordinates and PNG files count them.
// Window::ReadPixels turns the bottom-up rows that OpenGL reads into this order, so a PixelImage
// can be sampled with the same (x, y) a caller got from CameraView::WorldToScreen and written as is.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, top row first

  bool empty() const { return width <= 0 || height <= 0 || rgba.empty(); }
  // Pixel at (x, y), origin top-left; coordinates outside the picture are clamped to its edge.
  glm::u8vec4 At(int x, int y) const;
};

// Writes `rgba` (width * height * 4 bytes, top row first) as a PNG file. On failure returns false
// and, when `error` is given, a one-line reason.
bool WritePng(const std::string& path, int width, int height, const std::uint8_t* rgba,
              std::string* error = nullptr);
bool WritePng(const std::string& path, const PixelImage& image, std::string* error = nullptr);

}  // namespace engine

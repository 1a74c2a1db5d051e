/*
 * Reads single pixels from an RGBA8 picture and saves pictures as PNG through stb_image_write; the
 * PixelImage overload checks the buffer length, then hands over to the raw-pointer one, which
 * rejects empty input.
 */
#include "engine/platform/pixel_image.hpp"

#include <algorithm>

#include <stb_image_write.h>

namespace engine {

glm::u8vec4 PixelImage::At(int x, int y) const {
  if (empty()) return glm::u8vec4(0);
  x = std::clamp(x, 0, width - 1);
  y = std::clamp(y, 0, height - 1);
  // Widening to size_t before multiplying keeps the offset of a large picture from overflowing
  // int. In a picture 4 wide, (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
  const std::uint8_t* p = rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

bool WritePng(const std::string& path, int width, int height, const std::uint8_t* rgba, std::string* error) {
  if (width <= 0 || height <= 0 || rgba == nullptr) {
    if (error) *error = "cannot write " + path + ": empty image";
    return false;
  }
  // The flip flag is global in stb; our rows are already top first, so make sure it is off.
  stbi_flip_vertically_on_write(0);
  if (stbi_write_png(path.c_str(), width, height, 4, rgba, width * 4) == 0) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

bool WritePng(const std::string& path, const PixelImage& image, std::string* error) {
  if (image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4) {
    if (error) *error = "cannot write " + path + ": image data is shorter than its size";
    return false;
  }
  return WritePng(path, image.width, image.height, image.rgba.data(), error);
}

}  // namespace engine

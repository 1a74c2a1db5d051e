#pragma once
// A screenshot read back as RGB bytes, for tests that sample the colours where the camera puts
// known objects.
#include <stb/stb_image.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.hpp"

namespace e2e {

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  bool Inside(engine::Vec2 p) const { return p.x >= 0 && p.y >= 0 && p.x < width && p.y < height; }
  engine::Vec3 At(engine::Vec2 p) const {
    const size_t i = (static_cast<size_t>(p.y) * width + static_cast<size_t>(p.x)) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

// False when the file is not a picture stb can read.
inline bool LoadPicture(const std::string& file, Picture& out) {
  int n = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> data(
      stbi_load(file.c_str(), &out.width, &out.height, &n, 3), stbi_image_free);
  if (!data) return false;
  out.rgb.assign(data.get(), data.get() + static_cast<size_t>(out.width) * out.height * 3);
  return true;
}

}  // namespace e2e

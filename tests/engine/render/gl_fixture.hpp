#pragma once
// A hidden window plus renderer for tests that draw and read pixels back. With no display SDL
// renders offscreen through EGL; only when no OpenGL context can be made at all is the test
// skipped.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/platform/window.hpp"
#include "engine/render/renderer.hpp"

namespace render_test {

class GlTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 240;

  virtual engine::GlApi Api() const { return engine::GlApi::Auto; }

  void SetUp() override {
    engine::WindowDesc desc;
    desc.title = "test_render";
    desc.width = kWidth;
    desc.height = kHeight;
    desc.visible = false;
    desc.resizable = false;
    desc.api = Api();
    std::string error;
    window_ = engine::Window::Open(desc, &error);
    if (!window_) GTEST_SKIP() << "no OpenGL context can be created here: " << error;
    ASSERT_EQ(window_->size(), glm::ivec2(kWidth, kHeight));
    renderer_ = engine::Renderer::Create(*window_, &error);
    ASSERT_NE(renderer_, nullptr) << error;
  }

  void TearDown() override {
    renderer_.reset();
    window_.reset();
  }

  engine::PixelImage Draw(const engine::RenderFrame& frame) {
    renderer_->Render(frame, kWidth, kHeight);
    engine::PixelImage image = window_->ReadPixels();
    window_->Swap();
    return image;
  }

  glm::vec3 Project(const engine::RenderFrame& frame, glm::vec3 world) const {
    return frame.camera.WorldToScreen(world, kWidth, kHeight);
  }

  std::unique_ptr<engine::Window> window_;
  std::unique_ptr<engine::Renderer> renderer_;
};

inline glm::ivec3 Rgb(const engine::PixelImage& image, glm::vec2 pixel) {
  return glm::ivec3(glm::u8vec3(image.At(static_cast<int>(pixel.x), static_cast<int>(pixel.y))));
}

inline glm::ivec3 Rgb255(glm::vec3 color) {
  return glm::ivec3(glm::round(glm::clamp(color, 0.0f, 1.0f) * 255.0f));
}

inline int Brightness(glm::ivec3 c) { return c.r + c.g + c.b; }

// Largest per-channel difference.
inline int Distance(glm::ivec3 a, glm::ivec3 b) {
  glm::ivec3 d = glm::abs(a - b);
  return std::max(d.r, std::max(d.g, d.b));
}

}  // namespace render_test

// gtest prints glm vectors as bytes otherwise.
namespace glm {
inline void PrintTo(const glm::ivec3& v, std::ostream* os) {
  *os << "(" << v.r << ", " << v.g << ", " << v.b << ")";
}
}  // namespace glm

#pragma once
// The shipped salon loaded in-process and drawn into a hidden window through the window's own
// frame path (DrawWorld), so a test reads the pixels a player would see. Without any OpenGL
// context the test is skipped.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/app/frame_builder.hpp"
#include "engine/camera/camera_system.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/renderer.hpp"
#include "tests/support/test_world.hpp"

namespace frame_test {

inline std::string ReadSalon() {
  std::ifstream in(testing_support::AssetsFolder() + "/scenes/salon.json");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class WorldPicture : public ::testing::Test {
 protected:
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 720;

  void SetUp() override {
    engine::WindowDesc desc;
    desc.title = "test_frame";
    desc.width = kWidth;
    desc.height = kHeight;
    desc.visible = false;
    desc.resizable = false;
    std::string error;
    window_ = engine::Window::Open(desc, &error);
    if (!window_) GTEST_SKIP() << "no OpenGL context can be created here: " << error;
    renderer_ = engine::Renderer::Create(*window_, &error);
    ASSERT_NE(renderer_, nullptr) << error;
  }
  void TearDown() override {
    renderer_.reset();
    window_.reset();
  }

  // Loads the salon into `tw` (or another world, a restart's) with the screen size the window has.
  void LoadSalon() { LoadSalon(tw); }
  void LoadSalon(testing_support::TestWorld& into) {
    into.LoadScene(ReadSalon());
    into->Service<engine::Input>().SetScreenSize({kWidth, kHeight});
    into->Service<engine::CameraSystem>().SetScreenSize(kWidth, kHeight);
  }

  // The picture of the world as it stands, through the window's path; `frame` keeps what was drawn.
  engine::PixelImage Draw() { return Draw(tw); }
  engine::PixelImage Draw(testing_support::TestWorld& of) {
    engine::DrawWorld(of.world(), *renderer_, {kWidth, kHeight}, frame);
    return ReadAndSwap();
  }
  // The same frame drawn again after `edit`, to tell what one part of it adds to the picture.
  template <class Edit>
  engine::PixelImage DrawEdited(Edit edit) {
    engine::RenderFrame copy = frame;
    edit(copy);
    renderer_->Render(copy, kWidth, kHeight);
    return ReadAndSwap();
  }
  engine::Vec2 Project(engine::Vec3 p) const {
    const glm::vec3 s = frame.camera.WorldToScreen(p, kWidth, kHeight);
    return {s.x, s.y};
  }

  testing_support::TestWorld tw;
  engine::RenderFrame frame;

 private:
  engine::PixelImage ReadAndSwap() {
    engine::PixelImage image = window_->ReadPixels();
    window_->Swap();
    return image;
  }
  std::unique_ptr<engine::Window> window_;
  std::unique_ptr<engine::Renderer> renderer_;
};

// Pixels whose colour differs by more than `threshold` (largest channel) between two pictures.
struct Difference {
  int count = 0;
  engine::Vec2 sum{0.0f};
  std::vector<engine::Vec2> pixels;
  engine::Vec2 centre() const { return count ? sum / static_cast<float>(count) : engine::Vec2(-1); }
};

inline Difference Compare(const engine::PixelImage& a, const engine::PixelImage& b, int threshold = 24) {
  Difference d;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const glm::ivec4 p(a.At(x, y)), q(b.At(x, y));
      const glm::ivec4 delta = glm::abs(p - q);
      if (std::max({delta.r, delta.g, delta.b}) <= threshold) continue;
      ++d.count;
      d.sum += engine::Vec2(x + 0.5f, y + 0.5f);
      d.pixels.emplace_back(x + 0.5f, y + 0.5f);
    }
  return d;
}

}  // namespace frame_test

/*
 * Checks the camera's projection both ways on an 800 by 600 viewport. Hand-computed pixels fix the
 * axis conventions first, and LookingAt is then judged through WorldToScreen. The inverse
 * functions are fed WorldToScreen's own output, so that test shows only that they agree with it;
 * the absolute result rests on the earlier ones.
 */
#include "engine/render/camera_view.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

namespace {

using engine::CameraView;

constexpr int kW = 800, kH = 600;

void ExpectNear(glm::vec3 a, glm::vec3 b, float tol, const std::string& what) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << what << " component " << i;
}

CameraView Yawed(float degrees) {
  CameraView c;
  c.rotation = glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0));
  return c;
}

struct ProjectionCase {
  const char* name;
  CameraView camera;
  glm::vec3 world;
  glm::vec3 expected;  // pixel x, pixel y, depth
};

TEST(CameraView, WorldToScreenFollowsTheAxisConventions) {
  // At depth 5 the view reaches 5 * tan30, about 2.89, above the centre, which is pixel y 0. The
  // 4:3 viewport widens that to about 3.85 sideways, which is pixel x 800.
  const float tan30 = std::tan(glm::radians(30.0f));  // half of the default 60 degree field of view
  const std::vector<ProjectionCase> cases = {
      {"straight ahead lands in the centre", CameraView{}, {0, 0, 5}, {400, 300, 5}},
      {"+X is right on screen", CameraView{}, {5 * tan30 * 4.0f / 3.0f, 0, 5}, {800, 300, 5}},
      {"+Y is up, so a smaller pixel y", CameraView{}, {0, 5 * tan30, 5}, {400, 0, 5}},
      {"a positive yaw looks towards +X", Yawed(90), {7, 0, 0}, {400, 300, 7}},
      {"behind the camera has negative depth", CameraView{}, {0, 0, -3}, {400, 300, -3}},
  };
  for (const auto& c : cases) ExpectNear(c.camera.WorldToScreen(c.world, kW, kH), c.expected, 1e-2f, c.name);
}

TEST(CameraView, LookingAtPutsTheTargetInTheCentreWithWorldUpOnTop) {
  CameraView c = CameraView::LookingAt({3, 8, -6}, {1, 0, 2}, 45.0f);
  // The depth expected is the whole distance from eye to target, about 11.49, because the target
  // lies on the view axis.
  ExpectNear(c.WorldToScreen({1, 0, 2}, kW, kH), {400, 300, glm::length(glm::vec3(2, 8, -8))}, 1e-2f,
             "target");
  EXPECT_LT(c.WorldToScreen({1, 1, 2}, kW, kH).y, 300.0f);            // a point above the target is higher up
  EXPECT_NEAR(glm::dot(c.right(), glm::vec3(0, 1, 0)), 0.0f, 1e-5f);  // no roll
  // Straight down is a degenerate up vector; the view must still be valid.
  CameraView down = CameraView::LookingAt({0, 10, 0}, {0, 0, 0});
  ExpectNear(down.forward(), {0, -1, 0}, 1e-5f, "down");
  ExpectNear(down.WorldToScreen({0, 0, 0}, kW, kH), {400, 300, 10}, 1e-2f, "down centre");
}

TEST(CameraView, ScreenToWorldAndRaysInvertTheProjection) {
  CameraView c = CameraView::LookingAt({-2, 5, -7}, {0, 0, 0}, 55.0f);
  for (glm::vec3 world : {glm::vec3(0, 0, 0), glm::vec3(1.5f, 0.2f, 3), glm::vec3(-4, 2, 1)}) {
    glm::vec3 screen = c.WorldToScreen(world, kW, kH);
    // The z of the screen point is the depth from WorldToScreen, and it picks the one point along
    // the pixel's ray.
    ExpectNear(c.ScreenToWorld(screen, kW, kH), world, 1e-3f, "round trip");
    engine::CameraRay ray = c.ScreenPointToRay(glm::vec2(screen), kW, kH);
    EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
    glm::vec3 toPoint = glm::normalize(world - ray.origin);
    // A dot product of 0.99999 allows about a quarter of a degree between the two unit vectors.
    EXPECT_GT(glm::dot(ray.direction, toPoint), 0.99999f);
  }
}

}  // namespace

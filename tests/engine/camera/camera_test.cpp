/*
 * Checks the camera's conversions between world and screen space, and the lookup of a world's main
 * camera. The fixture builds a world with one camera from a row of screen size, pose and field of
 * view, so the CameraScreen tests run once per row. They derive their sample points from the
 * camera's own position and axes, which lets the same expectations hold for any pose. The plain
 * tests at the end make their own worlds instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/camera/camera.hpp"
#include "engine/camera/camera_system.hpp"
#include "engine/core/world.hpp"

using namespace engine;

namespace {

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

struct ScreenCase {
  int width, height;
  Vec3 position;
  Vec3 euler;
  float fieldOfView;
};

class CameraScreen : public ::testing::TestWithParam<ScreenCase> {
 protected:
  void SetUp() override {
    const ScreenCase& c = GetParam();
    world.Service<CameraSystem>().SetScreenSize(c.width, c.height);
    GameObject& go = world.CreateObject("Camera");
    go.transform().SetPosition(c.position);
    go.transform().SetEulerAngles(c.euler);
    camera = &go.AddComponent<Camera>();
    camera->fieldOfView = c.fieldOfView;
  }
  World world;
  // Points at a component held by the world above, so it is valid only as long as that world.
  Camera* camera = nullptr;
};

}  // namespace

TEST_P(CameraScreen, PointStraightAheadLandsAtScreenCentreWithItsDepth) {
  const ScreenCase& c = GetParam();
  const Transform& t = camera->transform();
  const Vec3 s = camera->WorldToScreenPoint(t.position() + t.forward() * 7.0f);
  // Depth is the distance along forward in world units, not a normalised value: a point 7 units
  // ahead must come back with z = 7.
  ExpectNear(s, {c.width * 0.5f, c.height * 0.5f, 7.0f}, 1e-3f);
}

TEST_P(CameraScreen, YCountsFromTheTopAndXFromTheLeft) {
  const ScreenCase& c = GetParam();
  const Transform& t = camera->transform();
  const Vec3 ahead = t.position() + t.forward() * 5.0f;
  // Half the view's height at depth 5, with fieldOfView as the full vertical angle in degrees: 60
  // gives 5 * tan(30 degrees), about 2.89.
  const float edge = 5.0f * std::tan(c.fieldOfView * kDeg2Rad * 0.5f);
  // The top edge of the view at that depth is y = 0; its bottom edge is the screen height.
  EXPECT_NEAR(camera->WorldToScreenPoint(ahead + t.up() * edge).y, 0.0f, 1e-2f);
  EXPECT_NEAR(camera->WorldToScreenPoint(ahead - t.up() * edge).y, static_cast<float>(c.height), 1e-2f);
  // Without the casts, integer division would turn 1280 / 720 into 1 and 720 / 1280 into 0.
  const float aspect = static_cast<float>(c.width) / static_cast<float>(c.height);
  EXPECT_NEAR(camera->WorldToScreenPoint(ahead + t.right() * edge * aspect).x, static_cast<float>(c.width),
              1e-2f);
  EXPECT_NEAR(camera->WorldToScreenPoint(ahead - t.right() * edge * aspect).x, 0.0f, 1e-2f);
}

TEST_P(CameraScreen, ScreenToWorldUndoesWorldToScreen) {
  const Transform& t = camera->transform();
  const std::vector<Vec3> points = {t.position() + t.forward() * 3.0f + t.right() * 1.5f,
                                    t.position() + t.forward() * 40.0f - t.up() * 9.0f,
                                    t.position() + t.forward() * 0.5f - t.right() * 0.2f};
  for (Vec3 p : points) {
    const Vec3 s = camera->WorldToScreenPoint(p);
    ASSERT_GT(s.z, 0.0f);
    // The tolerance widens with depth: 0.0015 at depth 0.5, but 0.041 at depth 40.
    ExpectNear(camera->ScreenToWorldPoint(s), p, 1e-3f * (1.0f + s.z));
  }
}

TEST_P(CameraScreen, RayThroughAPixelStartsOnTheNearPlaneAndPassesThroughWhatIsDrawnThere) {
  const ScreenCase& c = GetParam();
  const Transform& t = camera->transform();
  const Ray centre = camera->ScreenPointToRay({c.width * 0.5f, c.height * 0.5f});
  ExpectNear(centre.direction, t.forward(), 1e-4f);
  ExpectNear(centre.origin, t.position() + t.forward() * camera->nearClip, 1e-4f);

  const Vec3 p = t.position() + t.forward() * 12.0f + t.right() * 2.0f + t.up() * 1.0f;
  const Vec3 s = camera->WorldToScreenPoint(p);
  const Ray ray = camera->ScreenPointToRay({s.x, s.y});
  EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
  const Vec3 towards = glm::normalize(p - ray.origin);
  ExpectNear(ray.direction, towards, 1e-4f);
}

TEST_P(CameraScreen, ProjectionMapsTheClipPlanesToTheDepthRange) {
  const Transform& t = camera->transform();
  const Mat4 viewProjection = camera->projectionMatrix() * camera->viewMatrix();
  auto ndcDepth = [&](float distance) {
    // With w = 1 the view's translation applies to the point; the division by clip.w then turns
    // clip space into the normalised depth.
    const Vec4 clip = viewProjection * Vec4(t.position() + t.forward() * distance, 1.0f);
    return clip.z / clip.w;
  };
  EXPECT_NEAR(ndcDepth(camera->nearClip), -1.0f, 1e-4f);
  EXPECT_NEAR(ndcDepth(camera->farClip), 1.0f, 1e-3f);
}

// The rows cover landscape and portrait sizes, and the last one pitches by 90 degrees so that
// forward lies along the vertical axis.
INSTANTIATE_TEST_SUITE_P(Screens, CameraScreen,
                         ::testing::Values(ScreenCase{1280, 720, {0, 0, 0}, {0, 0, 0}, 60.0f},
                                           ScreenCase{720, 1280, {1, 2, 3}, {20, 30, 0}, 60.0f},
                                           ScreenCase{800, 600, {-4, 10, 2}, {60, -135, 0}, 35.0f},
                                           ScreenCase{1920, 1080, {0, 15, -10}, {90, 0, 0}, 90.0f}));

TEST(Camera, PointBehindTheCameraHasNegativeDepth) {
  World world;
  Camera& camera = world.CreateObject("Camera").AddComponent<Camera>();
  // An unrotated camera at the origin looks along +z, so z = -5 is behind it.
  EXPECT_LT(camera.WorldToScreenPoint({0, 0, -5}).z, 0.0f);
}

TEST(MainCamera, IsTheEnabledCameraOnAnActiveObjectTaggedMainCamera) {
  World world;
  EXPECT_EQ(Camera::Main(world), nullptr);
  Camera& untagged = world.CreateObject("Other").AddComponent<Camera>();
  GameObject& inactive = world.CreateObject("Inactive");
  inactive.tag = Camera::kMainTag;
  inactive.AddComponent<Camera>();
  inactive.SetActive(false);
  GameObject& disabledObject = world.CreateObject("Disabled");
  disabledObject.tag = Camera::kMainTag;
  disabledObject.AddComponent<Camera>().SetEnabled(false);
  // The three cameras so far each miss one condition: the tag, an active object, or being enabled.
  EXPECT_EQ(Camera::Main(world), nullptr);

  GameObject& mainObject = world.CreateObject("Main");
  mainObject.tag = Camera::kMainTag;
  Camera& main = mainObject.AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(world), &main);
  EXPECT_EQ(Camera::Main(), &main);  // the current world

  // Retagging or activation changes are seen at once; nothing is cached stale.
  untagged.gameObject().tag = Camera::kMainTag;
  // Two cameras qualify now, and the one created earlier is expected.
  EXPECT_EQ(Camera::Main(world), &untagged);
  untagged.gameObject().SetActive(false);
  EXPECT_EQ(Camera::Main(world), &main);
  world.Destroy(mainObject);
  // The step completes the destroy; the other tagged camera is still inactive, so none is left.
  world.Step();
  EXPECT_EQ(Camera::Main(world), nullptr);
}

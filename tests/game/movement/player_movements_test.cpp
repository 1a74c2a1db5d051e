#include <cmath>
#include <string>
#include <vector>

#include "game/core/data/data_manager.hpp"
#include "tests/game/movement/movement_fixture.hpp"

namespace movement_test {
namespace {

using engine::Vec2;
using engine::Vec3;

TEST_F(MovementTest, StatsComeFromGeneralDataUnlessOverridden) {
  const game::GeneralData* data = game::DataManager::GetGeneralData();
  ASSERT_NE(data, nullptr);
  struct Case {
    bool overrideStats;
    game::PlayerMovements::Stats expected;
  };
  const game::PlayerMovements::Stats own{1.0f, 2.0f, 3.0f};
  for (const Case& c : std::vector<Case>{{false, data->playerMovements}, {true, own}}) {
    engine::GameObject& go = tw->world().CreateObject("Other");
    go.SetActive(false);
    auto& m = go.AddComponent<game::PlayerMovements>();
    m.overrideStats = c.overrideStats;
    m.stats = own;
    go.SetActive(true);
    EXPECT_EQ(m.stats.moveSpeed, c.expected.moveSpeed) << "override " << c.overrideStats;
    EXPECT_EQ(m.stats.rotationSpeed, c.expected.rotationSpeed) << "override " << c.overrideStats;
    EXPECT_EQ(m.stats.minMoveSpeed, c.expected.minMoveSpeed) << "override " << c.overrideStats;
  }
}

TEST_F(MovementTest, StartTakesTheUiJoystickAndLeavesItAsTheSceneHasIt) {
  joystick->gameObject().SetActive(false);
  EXPECT_EQ(movements->joystick.Get(), nullptr);
  tw->Step();
  EXPECT_EQ(movements->joystick.Get(), joystick);
  EXPECT_EQ(manager->currentMovementState.Get(), movements);
  // Becoming current at start is not an Enable(): the joystick stays hidden.
  EXPECT_FALSE(joystick->gameObject().activeSelf());
}

struct WalkCase {
  const char* name;
  Vec3 cameraEuler;
  Vec2 stick;
  Vec3 direction;  // expected unit walking direction, zero when the player must stand
  float unitSpeed;
};
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

class WalkDirectionTest : public MovementTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(WalkDirectionTest, StickMapsThroughTheFlattenedCamera) {
  const WalkCase& c = GetParam();
  camera->transform().SetEulerAngles(c.cameraEuler);
  tw->Step();  // start hooks
  const Vec3 start = PlayerPosition();
  const engine::Quat startRotation = player->transform().rotation();
  joystick->SetScriptedInput(c.stick);
  const int frames = 10;
  tw->Step(frames);

  EXPECT_NEAR(movements->unitSpeed, c.unitSpeed, 1e-5f);
  const Vec3 moved = PlayerPosition() - start;
  const Vec3 expected = c.direction * (c.unitSpeed * kMoveSpeed * frames * dt());
  EXPECT_NEAR(moved.x, expected.x, 1e-3f);
  EXPECT_NEAR(moved.y, 0.0f, 1e-4f);  // no gravity or other vertical motion
  EXPECT_NEAR(moved.z, expected.z, 1e-3f);

  const bool walks = glm::length(c.direction) > 0.0f;
  EXPECT_FLOAT_EQ(AnimSpeed(), walks ? c.unitSpeed : 0.0f);
  if (walks) {
    const Vec3 facing = player->transform().forward();
    EXPECT_GT(glm::dot(facing, c.direction), 0.5f) << "turns towards where it walks";
  } else {
    const engine::Quat r = player->transform().rotation();
    EXPECT_EQ(r, startRotation) << "standing still never turns";
  }
}

const float kDiag = std::sqrt(0.5f);
INSTANTIATE_TEST_SUITE_P(
    Cases, WalkDirectionTest,
    ::testing::Values(
        WalkCase{"AtRest", {45, 0, 0}, {0, 0}, {0, 0, 0}, 0.0f},
        // 0.1 x 4 = 0.4 is under the 0.5 minimum: no move and speed 0, not 0.1.
        WalkCase{"BelowMinimum", {45, 0, 0}, {0.1f, 0}, {0, 0, 0}, 0.1f},
        WalkCase{"JustAboveMinimum", {45, 0, 0}, {0.13f, 0}, {1, 0, 0}, 0.13f},
        WalkCase{"UpWithCameraNorth", {45, 0, 0}, {0, 1}, {0, 0, 1}, 1.0f},
        WalkCase{"DiagonalHalf", {45, 0, 0}, {0.5f * kDiag, 0.5f * kDiag}, {kDiag, 0, kDiag}, 0.5f},
        WalkCase{"UpWithCameraEast", {30, 90, 0}, {0, 1}, {1, 0, 0}, 1.0f},
        WalkCase{"RightWithCameraEast", {30, 90, 0}, {1, 0}, {0, 0, -1}, 1.0f},
        // Looking straight down the forward axis flattens to nothing: only the horizontal axis counts.
        WalkCase{"CameraDownUpDoesNothing", {90, 0, 0}, {0, 1}, {0, 0, 0}, 0.0f},
        WalkCase{"CameraDownDiagonal", {90, 0, 0}, {0.6f, 0.8f}, {1, 0, 0}, 0.6f}),
    [](const ::testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

TEST_F(MovementTest, ScriptedStickWalksAcrossTheFloorAtMoveSpeed) {
  tw->Step();
  const Vec3 start = PlayerPosition();
  ScriptJoystick({1, 0});

  // One frame of turning: a normalised linear blend from +Z towards +X by rotationSpeed x dt,
  // which turns a little less than a spherical blend would.
  tw->Step();
  const float t = kRotationSpeed * dt();
  const float h = std::sqrt(0.5f);
  const float nlerpYaw = 2.0f * std::atan2(t * h, (1 - t) + t * h) * engine::kRad2Deg;
  const float slerpYaw = 90.0f * t;
  EXPECT_NEAR(Yaw(player->transform().rotation()), nlerpYaw, 0.02f);
  EXPECT_GT(std::abs(nlerpYaw - slerpYaw), 0.5f);
  EXPECT_FLOAT_EQ(AnimSpeed(), 1.0f);

  // One second in all at full deflection.
  tw->Step(79);
  Vec3 p = PlayerPosition();
  EXPECT_NEAR(p.x - start.x, kMoveSpeed * 1.0f, 0.01f);
  EXPECT_NEAR(p.z, start.z, 1e-4f);
  EXPECT_NEAR(p.y, start.y, 1e-4f);
  EXPECT_NEAR(Yaw(player->transform().rotation()), 90.0f, 0.1f);
  EXPECT_NEAR(movements->GetCurrentSpeed(), kMoveSpeed, 0.01f);

  // Half a second at half deflection: half the speed, and the walk animation follows.
  ScriptJoystick({0.5f, 0});
  tw->Step(40);
  EXPECT_NEAR(PlayerPosition().x - p.x, 0.5f * kMoveSpeed * 0.5f, 0.01f);
  EXPECT_FLOAT_EQ(AnimSpeed(), 0.5f);

  // Back to rest: stands where it is and the animation drops to 0.
  ScriptJoystick({0, 0});
  tw->Step();
  p = PlayerPosition();
  tw->Step(20);
  EXPECT_EQ(PlayerPosition(), p);
  EXPECT_FLOAT_EQ(AnimSpeed(), 0.0f);
  EXPECT_EQ(movements->unitSpeed, 0.0f);
  EXPECT_LT(p.x, 6.0f) << "still on the 12-unit floor";
}

}  // namespace
}  // namespace movement_test

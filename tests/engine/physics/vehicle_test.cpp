// Raycast vehicles: a four-wheeled car on a floor settles on grounded wheels, drives forward on
// motor torque, turns with steering and stops on brakes.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "tests/engine/physics/physics_test_world.hpp"

namespace engine {
namespace {

using test::PhysicsTestWorld;

// Doubles as the expected height of a resting wheel's centre, since the floor surface is at y = 0.
constexpr float kWheelRadius = 0.35f;

// Each test starts from a settled car. At spawn a fully extended wheel would have its underside at
// 1.0 - 0.2 - 0.4 - 0.35 = 0.05, just above the floor, so the car drops only a little before the
// springs take its weight.
class Car : public testing::Test {
 protected:
  void SetUp() override {
    w.Floor(200);
    ColliderDesc d;
    d.shape = ShapeDesc::Box({0.9f, 0.3f, 2.0f});
    d.position = {0, 1.0f, 0};
    d.body = BodyKind::Dynamic;
    d.mass = 800.0f;
    chassis = w.world.CreateCollider(d);
    vehicle = w.world.CreateVehicle(chassis);
    // The loop order fixes the indices: z = 1.4 comes first, so wheels[0] and wheels[1] are the
    // front pair that the steering test turns.
    for (float z : {1.4f, -1.4f}) {
      for (float x : {-0.8f, 0.8f}) {
        WheelDesc wheel;
        wheel.connectionPoint = {x, -0.2f, z};
        wheel.radius = kWheelRadius;
        wheel.suspensionRestLength = 0.4f;
        wheels.push_back(w.world.AddWheel(vehicle, wheel));
      }
    }
    w.Steps(90);  // settle on the suspension
  }
  void Drive(float torque, int frames) {
    // Torque is set once, before the steps, and has to hold for all of them.
    for (WheelId wheel : wheels) w.world.SetWheelMotorTorque(wheel, torque);
    w.Steps(frames);
  }
  glm::vec3 Position() const { return w.world.GetColliderPose(chassis).position; }

  PhysicsTestWorld w;
  ColliderId chassis;
  VehicleId vehicle;
  std::vector<WheelId> wheels;  // front left, front right, rear left, rear right
};

TEST_F(Car, SettlesOnGroundedWheelsThatTouchTheFloor) {
  for (WheelId wheel : wheels) {
    EXPECT_TRUE(w.world.IsWheelGrounded(wheel));
    EXPECT_NEAR(w.world.GetWheelPose(wheel).position.y, kWheelRadius, 0.02f);
  }
  EXPECT_LT(std::fabs(w.world.GetVehicleSpeed(vehicle)), 0.05f);
  EXPECT_NEAR(Position().z, 0.0f, 0.01f);
}

TEST_F(Car, MotorTorqueDrivesItForwardAlongPlusZ) {
  Drive(400.0f, 120);
  const glm::vec3 p = Position();
  EXPECT_GT(p.z, 2.0f);
  EXPECT_NEAR(p.x, 0.0f, 0.05f);
  EXPECT_GT(w.world.GetVehicleSpeed(vehicle), 1.0f);
  for (WheelId wheel : wheels) EXPECT_TRUE(w.world.IsWheelGrounded(wheel));
  // The wheels roll: at this speed a wheel turns by v dt / r each step, about its X axle.
  const glm::quat before = w.world.GetWheelPose(wheels[0]).rotation;
  w.Steps(1);
  const glm::quat turn = glm::inverse(before) * w.world.GetWheelPose(wheels[0]).rotation;
  const float expected = w.world.GetVehicleSpeed(vehicle) * test::kDt / kWheelRadius;
  // A quaternion's w is the cosine of half the angle. The absolute value treats q and -q as the
  // same turn, and the clamp keeps rounding above 1 from making acos return NaN.
  EXPECT_NEAR(2.0f * std::acos(std::min(std::fabs(turn.w), 1.0f)), expected, 0.1f * expected);

  // Twice the frames of the forward run, because the reverse torque must first cancel the forward
  // speed before the signed speed can go negative.
  Drive(-400.0f, 240);
  EXPECT_LT(w.world.GetVehicleSpeed(vehicle), -0.5f);
}

TEST_F(Car, PositiveSteeringTurnsTowardsPlusX) {
  w.world.SetWheelSteerAngle(wheels[0], 25.0f);
  w.world.SetWheelSteerAngle(wheels[1], 25.0f);
  Drive(400.0f, 60);  // a second: well into the turn, not yet round it
  EXPECT_GT(Position().x, 0.5f);
  const glm::vec3 forward = w.world.GetColliderPose(chassis).rotation * glm::vec3(0, 0, 1);
  EXPECT_GT(forward.x, 0.2f);
}

TEST_F(Car, BrakesStopIt) {
  Drive(400.0f, 120);
  ASSERT_GT(w.world.GetVehicleSpeed(vehicle), 1.0f);
  for (WheelId wheel : wheels) w.world.SetWheelBrakeTorque(wheel, 3000.0f);
  // Zero torque is applied before any step runs, so the brakes never work against the motor.
  Drive(0.0f, 180);
  EXPECT_LT(std::fabs(w.world.GetVehicleSpeed(vehicle)), 0.05f);
}

TEST_F(Car, LoweringTheCentreOfMassLeavesTheWheelsWhereTheyWere) {
  // Taken relative to the chassis, so that any shift of the whole car cancels out.
  const glm::vec3 before = w.world.GetWheelPose(wheels[0]).position - Position();
  w.world.SetCenterOfMass(chassis, {0, -0.3f, 0});
  w.Steps(60);
  const glm::vec3 after = w.world.GetWheelPose(wheels[0]).position - Position();
  EXPECT_NEAR(after.x, before.x, 0.01f);
  EXPECT_NEAR(after.y, before.y, 0.02f);
  EXPECT_NEAR(after.z, before.z, 0.01f);
  for (WheelId wheel : wheels) EXPECT_TRUE(w.world.IsWheelGrounded(wheel));
}

TEST_F(Car, DestroyingTheChassisEndsTheVehicle) {
  w.world.DestroyCollider(chassis);
  EXPECT_FALSE(w.world.IsValid(vehicle));
  EXPECT_FALSE(w.world.IsWheelGrounded(wheels[0]));
  w.world.SetWheelMotorTorque(wheels[0], 100.0f);  // stale: ignored
  // Stepping afterwards shows that the world still runs after the stale call.
  w.Steps(2);
}

}  // namespace
}  // namespace engine

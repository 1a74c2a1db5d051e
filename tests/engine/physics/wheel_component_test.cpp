// Wheel colliders under a chassis Rigidbody: the vehicle is built in the physics phase, settles
// on grounded wheels, drives forward on motor torque and turns with steering.
#include <gtest/gtest.h>

#include "tests/engine/physics/component_world.hpp"

namespace engine {
namespace {

using test::ComponentWorld;

constexpr float kWheelRadius = 0.35f;

class CarComponent : public testing::Test {
 protected:
  void SetUp() override {
    w.Floor(400);
    car = &w.Object("CarComponent", {0, 1, 0});
    w.Box(*car, {1.8f, 0.6f, 4.0f});
    body = &car->AddComponent<Rigidbody>();
    body->mass = 800.0f;
    for (float z : {1.4f, -1.4f}) {
      for (float x : {-0.8f, 0.8f}) {
        GameObject& o = w.Object("Wheel", {x, 0.8f, z}, &car->transform());
        auto& wheel = o.AddComponent<WheelCollider>();
        wheel.radius = kWheelRadius;
        wheel.suspensionDistance = 0.4f;
        wheels.push_back(&wheel);
      }
    }
    w.Step(160);  // settle on the suspension
  }
  void Drive(float torque, int frames) {
    for (WheelCollider* wheel : wheels) wheel->motorTorque = torque;
    w.Step(frames);
  }
  Vec3 Position() const { return car->transform().position(); }

  ComponentWorld w;
  GameObject* car = nullptr;
  Rigidbody* body = nullptr;
  std::vector<WheelCollider*> wheels;  // front left, front right, rear left, rear right
};

TEST_F(CarComponent, SettlesOnGroundedWheels) {
  for (WheelCollider* wheel : wheels) {
    EXPECT_TRUE(wheel->isGrounded());
    Vec3 p;
    Quat q;
    wheel->GetWorldPose(p, q);
    EXPECT_NEAR(p.y, kWheelRadius, 0.03f);
  }
  EXPECT_NEAR(Position().z, 0.0f, 0.02f);
  // At rest. (The velocity read between steps carries the suspension's last push against one
  // step of gravity, so the pose is what shows it.)
  const Vec3 before = Position();
  w.Step(10);
  EXPECT_LT(glm::length(Position() - before), 0.005f);
  EXPECT_LT(std::fabs(body->velocity().z), 0.05f);
}

TEST_F(CarComponent, MotorTorqueDrivesItForward) {
  Drive(400.0f, 120);
  EXPECT_GT(Position().z, 2.0f);
  EXPECT_NEAR(Position().x, 0.0f, 0.05f);
  EXPECT_GT(body->velocity().z, 1.0f);
  Drive(0.0f, 1);
  for (WheelCollider* wheel : wheels) wheel->brakeTorque = 3000.0f;
  w.Step(160);
  EXPECT_LT(std::fabs(body->velocity().z), 0.1f);
}

TEST_F(CarComponent, PositiveSteeringTurnsTowardsPlusX) {
  wheels[0]->steerAngle = 25.0f;
  wheels[1]->steerAngle = 25.0f;
  Drive(400.0f, 80);
  EXPECT_GT(Position().x, 0.3f);
  EXPECT_GT(car->transform().forward().x, 0.1f);
}

TEST_F(CarComponent, AWheelRemovedRebuildsTheVehicleWithTheOthers) {
  w.world.Destroy(wheels[3]->gameObject());
  wheels.pop_back();
  w.Step(2);
  for (WheelCollider* wheel : wheels) EXPECT_TRUE(wheel->isGrounded());
  Drive(400.0f, 60);
  EXPECT_GT(Position().z, 0.5f);
}

TEST_F(CarComponent, WheelFieldsChangedAtRunTimeApply) {
  // Bigger wheels on the same suspension lift the chassis by the difference in radius.
  const float before = Position().y;
  for (WheelCollider* wheel : wheels) wheel->radius = kWheelRadius + 0.2f;
  w.Step(160);
  EXPECT_NEAR(Position().y - before, 0.2f, 0.03f);
  for (WheelCollider* wheel : wheels) {
    EXPECT_TRUE(wheel->isGrounded());
    Vec3 p;
    Quat q;
    wheel->GetWorldPose(p, q);
    EXPECT_NEAR(p.y, kWheelRadius + 0.2f, 0.03f);
  }
}

TEST_F(CarComponent, AWheelWithoutChassisElsewhereLeavesTheCarAlone) {
  GameObject& loose = w.Object("LooseWheel", {5, 0.3f, 5});
  loose.AddComponent<WheelCollider>();
  w.Step();
  // The car's wheels roll on from where they were: the vehicle was not built again.
  Vec3 p;
  Quat before, after;
  Drive(400.0f, 20);
  wheels[2]->GetWorldPose(p, before);
  w.Step();
  wheels[2]->GetWorldPose(p, after);
  EXPECT_GT(Angle(before, after), 1.0f);
}

TEST(WheelWithoutChassis, ReportsItsTransformAndIsNotGrounded) {
  ComponentWorld w;
  w.Floor();
  GameObject& o = w.Object("Wheel", {1, 0.3f, 2});
  auto& wheel = o.AddComponent<WheelCollider>();
  w.Step(5);
  EXPECT_FALSE(wheel.isGrounded());
  Vec3 p;
  Quat q;
  wheel.GetWorldPose(p, q);
  EXPECT_NEAR(glm::length(p - Vec3(1, 0.3f, 2)), 0.0f, 1e-6f);
}

}  // namespace
}  // namespace engine

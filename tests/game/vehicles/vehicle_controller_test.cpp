/*
 * Drives a four-wheeled car with a scripted stick and checks the throttle, steering, brakes and
 * wheel poses that come out. A test first calls Build, which fills the fixture's pointers, then
 * scripts the stick and steps the world, and only then reads the controller and its wheel
 * colliders. One step is enough for the stick to reach torque and steering, while the driving test
 * needs many for the car to settle, roll and stop. Expected torques are scaled by the world's
 * fixed step, so they follow it if it changes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_registration.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/wheel_collider.hpp"
#include "engine/ui/joystick.hpp"
#include "game/vehicles/register_vehicle_types.hpp"
#include "game/vehicles/vehicle_controller.hpp"
#include "tests/support/test_world.hpp"

namespace {

using engine::Quat;
using engine::Vec2;
using engine::Vec3;
using game::VehicleController;

// A four-wheeled car standing on a floor, its wheel models loose in the scene so that only the
// controller puts them where they are.
class VehicleTest : public ::testing::Test {
 protected:
  // Types are registered before the world exists and before any component is added. This runs for
  // each test, so the registration calls must bear being repeated in one process.
  void SetUp() override {
    testing_support::RegisterAllTypes();
    engine::RegisterPhysicsTypes();
    game::RegisterVehicleTypes();
    tw = std::make_unique<testing_support::TestWorld>();
  }

  void Build(float yawDegrees, float maxAcceleration = 30.0f) {
    engine::World& w = tw->world();
    engine::GameObject& floor = w.CreateObject("Floor");
    floor.transform().SetPosition({0, -0.5f, 0});
    // The box is 1 thick and centred at -0.5, which puts the top of the floor at y 0.
    floor.AddComponent<engine::BoxCollider>().size = {60, 1, 60};

    joystick = &w.CreateObject("Joystick").AddComponent<engine::Joystick>();
    joystick->useKeyboard = false;

    engine::GameObject& car = w.CreateObject("Car");
    // The car stays inactive until its wheel list is complete, so the controller does not start
    // with wheels missing.
    car.SetActive(false);
    // The wheel mounts start at 0.9 - 0.2 = 0.7, while suspension and radius together reach 0.65.
    // The wheels therefore begin about 0.05 above the floor, and the car needs some frames to
    // settle.
    car.transform().SetPosition({0, 0.9f, 0});
    car.transform().SetEulerAngles({0, yawDegrees, 0});
    body = &car.AddComponent<engine::Rigidbody>();
    body->mass = 800.0f;
    car.AddComponent<engine::BoxCollider>().size = {1.6f, 0.5f, 3.6f};
    controller = &car.AddComponent<VehicleController>();
    controller->joystick = joystick;
    controller->maxAcceleration = maxAcceleration;
    controller->_centerOfMass = {0, -0.3f, 0.1f};
    // The order matters: indices 0 and 1 are the front pair and 2 and 3 the rear. The axel choice
    // below and the steering checks in the tests rely on it.
    const Vec3 corners[4] = {
        {-0.8f, -0.2f, 1.2f}, {0.8f, -0.2f, 1.2f}, {-0.8f, -0.2f, -1.2f}, {0.8f, -0.2f, -1.2f}};
    for (int i = 0; i < 4; ++i) {
      engine::GameObject& wheel = w.CreateObject("Wheel" + std::to_string(i), &car.transform());
      wheel.transform().SetLocalPosition(corners[i]);
      engine::WheelCollider& wc = wheel.AddComponent<engine::WheelCollider>();
      wc.radius = 0.35f;
      wc.suspensionDistance = 0.3f;
      engine::GameObject& model = w.CreateObject("WheelModel" + std::to_string(i));
      VehicleController::Wheel record;
      record.wheelModel = &model;
      record.wheelCollider = &wc;
      record.axel = i < 2 ? VehicleController::Axel::Front : VehicleController::Axel::Rear;
      controller->wheels.push_back(record);
    }
    car.SetActive(true);
  }

  engine::WheelCollider& Collider(int i) { return *controller->wheels[i].wheelCollider; }
  float dt() const { return tw->world().fixedStep; }

  std::unique_ptr<testing_support::TestWorld> tw;
  engine::Joystick* joystick = nullptr;
  engine::Rigidbody* body = nullptr;
  VehicleController* controller = nullptr;
};

// Turns a compass-like angle into a stick vector: 0 gives (0, 1), 90 gives (1, 0), and negative
// angles point left. The length scales both parts.
Vec2 StickAt(float degreesRightOfNorth, float length = 1.0f) {
  const float r = degreesRightOfNorth * engine::kDeg2Rad;
  return {std::sin(r) * length, std::cos(r) * length};
}

struct InputCase {
  const char* name;
  float carYaw;
  Vec2 stick;
  float moveInput;
  float steerInput;
};
void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

class VehicleInputTest : public VehicleTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(VehicleInputTest, StickBecomesThrottleSteeringAndBrakes) {
  const InputCase& c = GetParam();
  Build(c.carYaw);
  joystick->SetScriptedInput(c.stick);
  tw->Step();

  EXPECT_NEAR(controller->moveInput, c.moveInput, 1e-4f);
  EXPECT_NEAR(controller->steerInput, c.steerInput, 1e-4f);
  // Full throttle gives 600 x 30 = 18000 times the step on all four wheels. Brakes come on only
  // when the throttle is exactly 0, so a wheel is never driven and braked together.
  const float motor = c.moveInput * 600.0f * 30.0f * dt();
  const float brake = c.moveInput == 0.0f ? 300.0f * 50.0f * dt() : 0.0f;
  for (int i = 0; i < 4; ++i) {
    const engine::WheelCollider& w = Collider(i);
    EXPECT_NEAR(w.motorTorque, motor, 0.01f) << "wheel " << i;
    EXPECT_FLOAT_EQ(w.brakeTorque, brake) << "wheel " << i;
    // One late tick closes 60 % of the gap from 0; rear wheels never steer.
    const float steer = i < 2 ? 0.6f * c.steerInput * 30.0f : 0.0f;
    EXPECT_NEAR(w.steerAngle, steer, 1e-3f) << "wheel " << i;
  }
}

// The angle from the car's heading to the stick decides the result. Going forward, steering is the
// angle over 90, capped at 1: 45 gives 0.5, and both 90 and 120 give 1. In the cases from 151 up
// the car reverses at half throttle and steers by what is left to 180, so 170 gives 10 / 90. Stick
// length scales the throttle but not the steering, as the half-stick case shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, VehicleInputTest,
    ::testing::Values(InputCase{"AtRestBrakes", 0, {0, 0}, 0.0f, 0.0f},
                      InputCase{"AlongHeading", 0, {0, 1}, 1.0f, 0.0f},
                      InputCase{"HalfAlongHeading", 0, {0, 0.5f}, 0.5f, 0.0f},
                      InputCase{"FortyFiveRight", 0, StickAt(45), 1.0f, 0.5f},
                      InputCase{"FortyFiveLeft", 0, StickAt(-45), 1.0f, -0.5f},
                      InputCase{"RightAngleRight", 0, {1, 0}, 1.0f, 1.0f},
                      InputCase{"HundredTwentyStillDrivesForward", 0, StickAt(120), 1.0f, 1.0f},
                      InputCase{"HundredTwentyLeft", 0, StickAt(-120), 1.0f, -1.0f},
                      InputCase{"HundredFiftyOneBacksUp", 0, StickAt(151), -0.5f, 29.0f / 90.0f},
                      InputCase{"HundredSeventyBacksUp", 0, StickAt(170), -0.5f, 10.0f / 90.0f},
                      InputCase{"HundredSeventyLeftHalfStick", 0, StickAt(-170, 0.5f), -0.25f,
                                -10.0f / 90.0f},
                      // The stick is read in world terms: with the car facing +X, "up" lies to its left.
                      InputCase{"CarFacingEastStickUp", 90, {0, 1}, 1.0f, -1.0f},
                      InputCase{"CarFacingEastStickRight", 90, {1, 0}, 1.0f, 0.0f}),
    [](const ::testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

TEST_F(VehicleTest, FrontWheelsCloseSixtyPercentOfTheGapEachLateTick) {
  Build(0, /*maxAcceleration=*/0.0f);  // no drive, so the heading stays put
  joystick->SetScriptedInput(StickAt(45));
  // The target is 0.5 x 30 = 15 degrees, and each tick leaves 40 % of the gap: 15 - 6 = 9, then 15
  // - 2.4 = 12.6, 15 - 0.96 = 14.04 and 15 - 0.384 = 14.616.
  const std::vector<float> expected{9.0f, 12.6f, 14.04f, 14.616f};
  for (size_t frame = 0; frame < expected.size(); ++frame) {
    tw->Step();
    EXPECT_NEAR(Collider(0).steerAngle, expected[frame], 1e-3f) << "frame " << frame;
    EXPECT_NEAR(Collider(1).steerAngle, expected[frame], 1e-3f) << "frame " << frame;
    EXPECT_EQ(Collider(2).steerAngle, 0.0f);
    EXPECT_EQ(Collider(3).steerAngle, 0.0f);
  }
}

TEST_F(VehicleTest, InputSettersAreOverwrittenByTheNextInputStep) {
  Build(0);
  tw->Step();
  // The setters write the fields at once, but the values last only until the next step reads the
  // stick again. No script is set here, so the stick rests and the brakes return.
  controller->MoveInput(0.8f);
  controller->SteerInput(-1.0f);
  EXPECT_EQ(controller->moveInput, 0.8f);
  EXPECT_EQ(controller->steerInput, -1.0f);
  tw->Step();  // stick at rest
  EXPECT_EQ(controller->moveInput, 0.0f);
  EXPECT_EQ(controller->steerInput, 0.0f);
  EXPECT_FLOAT_EQ(Collider(2).brakeTorque, 300.0f * 50.0f * dt());
}

TEST_F(VehicleTest, StartGivesTheBodyItsCentreOfMass) {
  Build(0);
  tw->Step();
  // Build never sets carRb, so finding it filled shows that the controller looked up the body on
  // its own object during the first step.
  EXPECT_EQ(controller->carRb.Get(), body);
  const Vec3 com = body->centerOfMass();
  EXPECT_NEAR(com.x, 0.0f, 1e-5f);
  EXPECT_NEAR(com.y, -0.3f, 1e-5f);
  EXPECT_NEAR(com.z, 0.1f, 1e-5f);
}

TEST_F(VehicleTest, DrivesOffAndWheelModelsRideOnTheirColliders) {
  Build(0);
  tw->Step(40);  // settle on the suspension with the brakes on
  const Vec3 start = body->gameObject().transform().position();
  joystick->SetScriptedInput(Vec2(0, 1));
  tw->Step(80);
  const Vec3 end = body->gameObject().transform().position();
  EXPECT_GT(end.z - start.z, 0.3f) << "motor torque drives the car along its heading";
  EXPECT_NEAR(end.x, start.x, 0.1f);

  for (int i = 0; i < 4; ++i) {
    Vec3 p;
    Quat r;
    Collider(i).GetWorldPose(p, r);
    const engine::Transform& model = controller->wheels[i].wheelModel->transform();
    EXPECT_NEAR(glm::distance(model.position(), p), 0.0f, 1e-5f) << "wheel " << i;
    // A quaternion and its negative are the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(model.rotation(), r)), 1.0f, 1e-5f) << "wheel " << i;
    // Under its connection point, not where the model was left in the scene.
    const Vec3 mount = Collider(i).gameObject().transform().position();
    EXPECT_NEAR(model.position().x, mount.x, 0.05f) << "wheel " << i;
    EXPECT_NEAR(model.position().z, mount.z, 0.05f) << "wheel " << i;
  }
  // The wheels spin as the car rolls, so the models' rotations are not the chassis'.
  const Quat chassis = body->gameObject().transform().rotation();
  // Wheel 2 is a rear wheel and never steers, so a difference from the chassis can only come from
  // rolling. The limit of 0.9999 stands for a turn of about 1.6 degrees.
  EXPECT_LT(std::abs(glm::dot(controller->wheels[2].wheelModel->transform().rotation(), chassis)), 0.9999f);

  // Let go: no throttle means the brakes come on and the car comes to rest.
  joystick->SetScriptedInput(Vec2(0, 0));
  tw->Step(160);
  EXPECT_GT(Collider(0).brakeTorque, 0.0f);
  EXPECT_LT(glm::length(body->velocity()), 0.2f);
}

}  // namespace

// Dynamic bodies: gravity, resting on static floors, explosion and torque impulses, centre of
// mass, kinematic pushes, teleports.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <limits>

#include "tests/engine/physics/physics_test_world.hpp"

namespace engine {
namespace {

using test::kDt;
using test::PhysicsTestWorld;

// Drives dynamic and kinematic bodies straight through PhysicsWorld, without components, and
// compares the result with hand-worked mechanics. Each test builds its own world, changes a body
// through its ColliderId, runs fixed steps of kDt and reads pose or velocity back. Tests that
// isolate one impulse or spin switch gravity off first. Impulses show in the velocity at once,
// while poses change with the steps, so the order of set, step and read matters. Expected values
// depend on the exact step counts.
TEST(RigidBody, FallsUnderGravityOntoTheFloorAndRests) {
  PhysicsTestWorld w;
  w.Floor();
  const ColliderId crate = w.Box({0, 5, 0}, {0.5f, 0.5f, 0.5f}, BodyKind::Dynamic);
  w.Steps(30);
  // Half a second of free fall (Bullet integrates velocity first: n(n+1)/2 steps of g dt^2).
  const float fallen = 9.81f * kDt * kDt * 30 * 31 / 2;
  // The drop is 9.81 / 3600 * 465, about 1.27, so the crate is near 3.73 and has not touched the
  // floor yet.
  EXPECT_NEAR(w.world.GetColliderPose(crate).position.y, 5.0f - fallen, 1e-3f);
  EXPECT_NEAR(w.world.GetLinearVelocity(crate).y, -9.81f * 0.5f, 1e-3f);

  w.Steps(270);
  const Pose rest = w.world.GetColliderPose(crate);
  EXPECT_NEAR(rest.position.y, 0.5f, 0.02f);
  EXPECT_NEAR(rest.position.x, 0.0f, 1e-3f);
  EXPECT_LT(glm::length(w.world.GetLinearVelocity(crate)), 0.05f);
  // A quaternion and its negative are the same rotation, so the sign of w is dropped.
  EXPECT_GT(std::fabs(rest.rotation.w), 0.9999f);  // landed flat, did not tip
  w.Steps(300);
  EXPECT_TRUE(w.world.IsSleeping(crate));
  EXPECT_NEAR(w.world.GetColliderPose(crate).position.y, rest.position.y, 1e-3f);
}

TEST(RigidBody, GravityCanBeSwitchedOffAndOn) {
  PhysicsTestWorld w;
  const ColliderId ball = w.Sphere({0, 5, 0}, 0.5f, BodyKind::Dynamic);
  w.world.SetUseGravity(ball, false);
  w.Steps(60);
  // Compared exactly: without gravity nothing may move the ball, not even by rounding.
  EXPECT_EQ(w.world.GetColliderPose(ball).position.y, 5.0f);
  // The ball has been motionless for a second by now, so switching gravity on must also get a
  // resting body moving.
  w.world.SetUseGravity(ball, true);
  w.Steps(10);
  EXPECT_LT(w.world.GetColliderPose(ball).position.y, 5.0f);
}

struct ExplosionCase {
  const char* name;
  float radius;
  float upwards;
  glm::vec3 velocity;  // of a 2 kg body at (3, 0, 0) after a force 10 blast at the origin
};

// The length of (3, 1, 0), the way from the blast point lowered by 1 to the body. It has to stay
// above the table, which reads it during static initialisation in order of definition.
const float kRootTen = std::sqrt(10.0f);
// At distance 3 of radius 10 the falloff leaves 0.7 of force 10, and 7 over 2 kg gives 3.5 m/s.
// Lifting turns that speed along (3, 1, 0) / root 10 but keeps its size, so the falloff uses the
// distance to the real blast point. Radius 2.9 misses although the sphere's surface is at 2.5,
// because the centre counts. Radius 0 means full force: 10 / 2 = 5.
const ExplosionCase kExplosions[] = {
    {"level", 10, 0, {3.5f, 0, 0}},
    {"lifted", 10, 1, {3.5f * 3 / kRootTen, 3.5f / kRootTen, 0}},
    {"out of reach", 2.9f, 1, {0, 0, 0}},
    {"no falloff", 0, 0, {5, 0, 0}},
};

class Explosion : public testing::TestWithParam<ExplosionCase> {};

TEST_P(Explosion, IsAnImpulseAwayFromTheLoweredPointWithLinearFalloff) {
  const ExplosionCase& c = GetParam();
  PhysicsTestWorld w;
  w.world.SetGravity({0, 0, 0});
  const ColliderId body = w.Sphere({3, 0, 0}, 0.5f, BodyKind::Dynamic);
  // Set before the blast, since the impulse is divided by the mass the body has at that moment.
  w.world.SetMass(body, 2.0f);
  w.world.AddExplosionForce(body, 10.0f, {0, 0, 0}, c.radius, c.upwards);
  const glm::vec3 v = w.world.GetLinearVelocity(body);
  EXPECT_NEAR(v.x, c.velocity.x, 1e-4f);
  EXPECT_NEAR(v.y, c.velocity.y, 1e-4f);
  EXPECT_NEAR(v.z, c.velocity.z, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cases, Explosion, testing::ValuesIn(kExplosions),
                         [](const testing::TestParamInfo<ExplosionCase>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

TEST(RigidBody, ExplosionThrowsABodyOffTheFloorAwayAndUp) {
  PhysicsTestWorld w;
  w.Floor();
  const ColliderId crate = w.Box({2, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, BodyKind::Dynamic);
  w.Steps(60);  // settle and sleep is fine: the blast must wake it
  const glm::vec3 before = w.world.GetColliderPose(crate).position;
  // At distance 2 of radius 6 two thirds of the force remain, about 5.3 m/s for 1 kg, directed
  // along (2, 1, 0). Ten steps of that clear both thresholds below with room to spare.
  w.world.AddExplosionForce(crate, 8.0f, {0, 0.5f, 0}, 6.0f, 1.0f);
  w.Steps(10);
  const glm::vec3 after = w.world.GetColliderPose(crate).position;
  EXPECT_GT(after.x, before.x + 0.3f);
  EXPECT_GT(after.y, before.y + 0.1f);
  EXPECT_NEAR(after.z, 0.0f, 1e-3f);
}

TEST(RigidBody, TorqueImpulseSpinsAboutItsAxis) {
  PhysicsTestWorld w;
  w.world.SetGravity({0, 0, 0});
  const ColliderId ball = w.Sphere({0, 0, 0}, 0.5f, BodyKind::Dynamic);
  w.world.AddTorqueImpulse(ball, {0, 1, 0});
  // A solid 1 kg ball of radius 0.5 has inertia 2/5 m r^2 = 0.1.
  EXPECT_NEAR(w.world.GetAngularVelocity(ball).y, 10.0f, 1e-3f);
  w.Steps(6);  // 0.1 s at 10 rad/s
  const glm::quat r = w.world.GetColliderPose(ball).rotation;
  EXPECT_NEAR(glm::angle(r), 1.0f, 0.02f);
  EXPECT_NEAR(glm::axis(r).y, 1.0f, 1e-3f);
  EXPECT_NEAR(glm::length(w.world.GetColliderPose(ball).position), 0.0f, 1e-5f);
}

TEST(RigidBody, SpinsAboutAnOffsetCentreOfMass) {
  PhysicsTestWorld w;
  w.world.SetGravity({0, 0, 0});
  const ColliderId body = w.Box({0, 0, 0}, {0.5f, 0.5f, 0.5f}, BodyKind::Dynamic);
  w.world.SetCenterOfMass(body, {1, 0, 0});
  // Damping would slow the spin, and the body would fall short of the half turn.
  w.world.SetDamping(body, 0, 0);
  EXPECT_NEAR(w.world.GetWorldCenterOfMass(body).x, 1.0f, 1e-6f);
  w.world.SetAngularVelocity(body, {0, 3.14159265f, 0});
  w.Steps(60);  // half a turn about the centre of mass at (1, 0, 0)
  EXPECT_NEAR(w.world.GetWorldCenterOfMass(body).x, 1.0f, 1e-3f);
  // The origin starts 1 to the left of the centre of mass, so half a turn carries it 1 to the
  // right, from x = 0 to x = 2.
  EXPECT_NEAR(w.world.GetColliderPose(body).position.x, 2.0f, 0.02f);
  EXPECT_NEAR(w.world.GetColliderPose(body).position.z, 0.0f, 0.02f);
}

TEST(RigidBody, KinematicBodyPushesADynamicOne) {
  PhysicsTestWorld w;
  w.Floor();
  const ColliderId crate = w.Box({2, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, BodyKind::Dynamic);
  const ColliderId pusher = w.Box({0, 0.6f, 0}, {0.5f, 0.5f, 0.5f}, BodyKind::Kinematic);
  w.Steps(30);
  for (int i = 0; i < 60; ++i) {
    // Moves 1/30 m per step, 2 m/s, and ends at x = 2. Its front face meets the crate after 1 m,
    // so the second half of the run is the push.
    w.world.SetColliderPose(pusher, {2.0f * (i + 1) * kDt, 0.6f, 0}, {1, 0, 0, 0});
    w.world.Step(kDt);
  }
  // The pusher went from 0 to 2; the crate stays ahead of it instead of being passed through.
  EXPECT_GT(w.world.GetColliderPose(crate).position.x, 2.0f + 0.95f);
}

TEST(RigidBody, KinematicMovesMadeWhileNothingWasSimulatedDoNotFling) {
  PhysicsTestWorld w;
  const ColliderId platform = w.Box({0, -30, 0}, {2, 0.5f, 2}, BodyKind::Kinematic);
  for (int i = 1; i <= 30; ++i) {  // no dynamic body yet: no dynamics step, no velocity either
    w.world.SetColliderPose(platform, {0, i - 30.0f, 0}, {1, 0, 0, 0});
    w.world.Step(kDt);
  }
  // A crate put on the risen platform stays on it rather than taking its 30 m rise as speed.
  const ColliderId crate = w.Box({0, 1.0f, 0}, {0.5f, 0.5f, 0.5f}, BodyKind::Dynamic);
  // The platform ended at y = 0 with its top at 0.5, so the crate at 1.0 starts in contact. A
  // leftover speed of 1 m per step would throw it up at once.
  w.Steps(30);
  EXPECT_NEAR(w.world.GetColliderPose(crate).position.y, 1.0f, 0.02f);
}

TEST(RigidBody, SettingAPoseTeleports) {
  PhysicsTestWorld w;
  w.world.SetGravity({0, 0, 0});
  const ColliderId ball = w.Sphere({0, 0, 0}, 0.5f, BodyKind::Dynamic);
  w.world.SetLinearVelocity(ball, {1, 0, 0});
  w.Steps(6);
  w.world.SetColliderPose(ball, {10, 0, 0}, {1, 0, 0, 0});
  w.Steps(6);
  // Six steps at 1 m/s add 0.1 to the new place, so the teleport replaces the position and keeps
  // the velocity.
  EXPECT_NEAR(w.world.GetColliderPose(ball).position.x, 10.1f, 1e-4f);
  EXPECT_NEAR(w.world.GetLinearVelocity(ball).x, 1.0f, 1e-5f);
}

// Numbers that cannot be simulated (a game's division by zero) are ignored. Bullet would take a
// body whose bounds are not finite out of the simulation for good, so that it never fell again,
// even once it was put back.
TEST(RigidBody, NonFiniteInputIsIgnoredAndTheBodyGoesOnFalling) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (const glm::vec3 bad : {glm::vec3(nan, 0, 0), glm::vec3(0, inf, 0), glm::vec3(-inf, nan, inf)}) {
    PhysicsTestWorld w;
    const ColliderId ball = w.Sphere({0, 5, 0}, 0.5f, BodyKind::Dynamic);
    w.world.SetColliderPose(ball, bad, {1, 0, 0, 0});
    w.world.SetColliderPose(ball, {0, 5, 0}, glm::quat(bad.x, bad.y, bad.z, 1));
    w.world.SetLinearVelocity(ball, bad);
    w.world.AddImpulse(ball, bad);
    w.world.SetAngularVelocity(ball, bad);
    w.world.AddTorqueImpulse(ball, bad);
    w.world.SetCenterOfMass(ball, bad);
    w.Steps(1);
    EXPECT_EQ(w.world.GetColliderPose(ball).position,
              glm::vec3(0, 5, 0) - glm::vec3(0, 9.81f * kDt * kDt, 0));
    w.Steps(29);
    EXPECT_NEAR(w.world.GetColliderPose(ball).position.y, 5.0f - 9.81f * kDt * kDt * 30 * 31 / 2, 1e-3f);
    EXPECT_EQ(w.world.GetAngularVelocity(ball), glm::vec3(0.0f));
  }
}

TEST(RigidBody, DisabledBodyHoldsStillAndResumes) {
  PhysicsTestWorld w;
  const ColliderId ball = w.Sphere({0, 5, 0}, 0.5f, BodyKind::Dynamic);
  w.world.SetColliderEnabled(ball, false);
  w.Steps(30);
  EXPECT_EQ(w.world.GetColliderPose(ball).position.y, 5.0f);
  w.world.SetColliderEnabled(ball, true);
  w.Steps(30);
  // Half a second of falling from rest drops the ball about 1.27, to 3.73.
  EXPECT_LT(w.world.GetColliderPose(ball).position.y, 4.0f);
}

TEST(RigidBody, BodyAddedToAnExistingColliderAtRunTime) {
  PhysicsTestWorld w;
  w.Floor();
  const ColliderId crate = w.Box({0, 3, 0}, {0.5f, 0.5f, 0.5f});
  w.Steps(30);
  EXPECT_EQ(w.world.GetColliderPose(crate).position.y, 3.0f);
  // The same id goes on working: the collider becomes a body in place, without being created
  // again.
  w.world.SetBodyKind(crate, BodyKind::Dynamic);
  w.world.SetMass(crate, 5.0f);
  w.Steps(120);
  EXPECT_NEAR(w.world.GetColliderPose(crate).position.y, 0.5f, 0.02f);
  EXPECT_EQ(w.world.GetMass(crate), 5.0f);
}

}  // namespace
}  // namespace engine

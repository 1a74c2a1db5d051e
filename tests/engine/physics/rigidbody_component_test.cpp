// Rigid bodies through the component layer: added and removed at run time, forces, explosions,
// bodies made of several colliders, and teleports through the transform.
#include <gtest/gtest.h>

#include "tests/engine/physics/component_world.hpp"

namespace engine {
namespace {

using test::ComponentWorld;

// Puts objects into a fresh world with a floor, gives them a Rigidbody, advances the world with
// w.Step and checks what the simulation wrote back to transforms, velocities and collider kinds.
// The link between collider and body and the centre of mass are also read before a step, while the
// effects of gravity, forces and a destroy are read after one. Forty steps make half a second, so
// one step is 1/80 s, and the distance and speed bounds in the tests follow from that.
class RigidbodyComponent : public testing::Test {
 protected:
  void SetUp() override { w.Floor(); }
  // A 1 m crate standing on the floor (or held at `y`), not yet a body.
  GameObject& Crate(Vec3 position = {0, 0.5f, 0}) {
    GameObject& o = w.Object("Crate", position);
    w.Box(o, {1, 1, 1});
    return o;
  }
  // Runs one second of simulation so that the crate is at rest on the floor before a test disturbs
  // it. Movement measured afterwards then comes from the test's own push and not from landing.
  Rigidbody& Settle(GameObject& crate) {
    auto& rb = crate.AddComponent<Rigidbody>();
    w.Step(80);
    return rb;
  }
  ComponentWorld w;
};

TEST_F(RigidbodyComponent, AddedAtRunTimeFallsUnderGravityAndLandsOnTheFloor) {
  GameObject& crate = Crate({0, 3, 0});
  Collider& box = *crate.GetComponent<Collider>();
  w.Step(10);
  EXPECT_FLOAT_EQ(crate.transform().position().y, 3.0f);
  EXPECT_FALSE(box.IsBody());

  auto& rb = crate.AddComponent<Rigidbody>();
  // The collider must know its body as soon as the component is added, before a step has run.
  EXPECT_EQ(box.attachedRigidbody(), &rb);
  EXPECT_TRUE(box.IsBody());
  w.Step(20);
  EXPECT_EQ(box.bodyKind(), BodyKind::Dynamic);
  // Twenty steps are 0.25 s; under ordinary gravity that is a fall of about 0.3 m, from 3 to
  // roughly 2.7, at about 2.5 m/s. The bounds leave room for the integration method.
  EXPECT_LT(crate.transform().position().y, 2.8f);
  EXPECT_LT(rb.velocity().y, -1.0f);
  w.Step(240);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.03f);
  EXPECT_NEAR(glm::length(rb.velocity()), 0.0f, 0.05f);
}

TEST_F(RigidbodyComponent, RemovedItLeavesAColliderThatStaysWhereItIs) {
  GameObject& crate = Crate({0, 6, 0});
  auto& rb = crate.AddComponent<Rigidbody>();
  w.Step(20);
  w.world.Destroy(rb);
  // This step lets the queued destroy take effect, and the crate may still fall during it, so the
  // height is read afterwards. From here rb must not be used.
  w.Step();
  const float y = crate.transform().position().y;
  w.Step(20);
  Collider& box = *crate.GetComponent<Collider>();
  EXPECT_FLOAT_EQ(crate.transform().position().y, y);
  EXPECT_FALSE(box.IsBody());
  EXPECT_EQ(box.bodyKind(), BodyKind::None);
  EXPECT_EQ(box.attachedRigidbody(), nullptr);
}

TEST_F(RigidbodyComponent, VelocitySetInTheFrameItIsAddedMovesIt) {
  GameObject& crate = Crate();
  auto& rb = crate.AddComponent<Rigidbody>();
  // The crate touches the floor. Without gravity nothing presses it down, so friction does not
  // brake the slide and 2 m/s for 0.5 s gives 1 m.
  rb.useGravity = false;
  rb.SetVelocity({2, 0, 0});
  w.Step(40);  // half a second
  EXPECT_NEAR(crate.transform().position().x, 1.0f, 0.15f);
}

// What is set on a body that is not simulated yet is kept, read back as set, and handed to the
// world when it starts.
TEST_F(RigidbodyComponent, MotionSetWhileInactiveStartsItOnceActive) {
  GameObject& crate = Crate({0, 3, 0});
  crate.SetActive(false);
  auto& rb = crate.AddComponent<Rigidbody>();
  rb.useGravity = false;
  rb.SetVelocity({2, 0, 0});
  rb.SetAngularVelocity({0, 1, 0});
  // The shifted centre stays on the vertical line through the origin, so the spin about Y does not
  // move the transform sideways and the X check below measures the linear velocity alone.
  rb.SetCenterOfMass({0, 0.25f, 0});
  w.Step(10);
  EXPECT_FLOAT_EQ(crate.transform().position().x, 0.0f);
  EXPECT_EQ(rb.velocity(), Vec3(2, 0, 0));
  EXPECT_EQ(rb.angularVelocity(), Vec3(0, 1, 0));
  EXPECT_EQ(rb.centerOfMass(), Vec3(0, 0.25f, 0));
  crate.SetActive(true);
  w.Step(40);  // half a second
  EXPECT_NEAR(crate.transform().position().x, 1.0f, 0.15f);
  EXPECT_NEAR(rb.angularVelocity().y, 1.0f, 0.05f);
  EXPECT_NEAR(glm::length(rb.centerOfMass() - Vec3(0, 0.25f, 0)), 0.0f, 1e-4f);
}

struct ExplosionCase {
  const char* name;
  Vec3 at;
  // A radius of 0 stands for unlimited reach without falloff, not for an explosion that touches
  // nothing.
  float radius;
  bool pushes;
};

// The base fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class ExplosionComponent : public RigidbodyComponent, public testing::WithParamInterface<ExplosionCase> {};

TEST_P(ExplosionComponent, PushesAwayAndUpWithinItsRadius) {
  GameObject& crate = Crate();
  Rigidbody& rb = Settle(crate);
  const Vec3 before = crate.transform().position();
  // The explosions are at the height of the crate's centre, 0.5, so without the upwards modifier
  // of 2 the push would be level and the upward checks would fail.
  rb.AddExplosionForce(800.0f, GetParam().at, GetParam().radius, 2.0f);
  w.Step();
  // Taken right after the first step, before gravity and landing can change the velocity much; the
  // displacement is measured over eleven steps.
  const Vec3 v = rb.velocity();
  w.Step(10);
  const Vec3 moved = crate.transform().position() - before;
  if (GetParam().pushes) {
    EXPECT_GT(v.x, 1.0f);  // away from an explosion on its -X side
    EXPECT_GT(v.y, 1.0f);  // and up, from the upwards modifier
    EXPECT_GT(moved.x, 0.2f);
    EXPECT_GT(moved.y, 0.1f);
  } else {
    EXPECT_LT(glm::length(v), 0.01f);
    EXPECT_LT(glm::length(moved), 0.01f);
  }
}

// Near is 1 m from the crate's centre with a radius of 5. OutOfReach is 6 m from the centre and
// 5.5 m from the nearest face, so it misses by either measure.
INSTANTIATE_TEST_SUITE_P(Radii, ExplosionComponent,
                         testing::Values(ExplosionCase{"Near", {-1, 0.5f, 0}, 5.0f, true},
                                         ExplosionCase{"NoFalloff", {-3, 0.5f, 0}, 0.0f, true},
                                         ExplosionCase{"OutOfReach", {-6, 0.5f, 0}, 5.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RigidbodyComponent, ForceModesGiveTheSameVelocityForTheirUnits) {
  struct Case {
    ForceMode mode;
    Vec3 push;
  };
  // A mass other than 1 tells the modes apart. With mass 4 and a step of 1/80 s, Force is 320 and
  // gives 320 / 80 / 4 = 1 m/s, Acceleration is 80 and gives 80 / 80 = 1, Impulse gives 4 / 4 = 1.
  const float mass = 4.0f;
  const float dt = w.dt();
  // Each push is meant to change the velocity by 1 m/s along X.
  for (const Case& c :
       {Case{ForceMode::Impulse, {mass, 0, 0}}, Case{ForceMode::VelocityChange, {1, 0, 0}},
        Case{ForceMode::Force, {mass / dt, 0, 0}}, Case{ForceMode::Acceleration, {1 / dt, 0, 0}}}) {
    GameObject& crate = Crate({0, 5, 0});
    auto& rb = crate.AddComponent<Rigidbody>();
    rb.mass = mass;
    rb.useGravity = false;
    rb.AddForce(c.push, c.mode);
    w.Step();
    EXPECT_NEAR(rb.velocity().x, 1.0f, 1e-3f) << static_cast<int>(c.mode);
    w.world.Destroy(crate);
    // The destroy is carried out during this step, so the next crate, made at the same place, does
    // not start inside the old one.
    w.Step();
  }
}

TEST_F(RigidbodyComponent, TorqueImpulseSpinsItAboutTheAxis) {
  GameObject& crate = Crate({0, 5, 0});
  auto& rb = crate.AddComponent<Rigidbody>();
  rb.useGravity = false;
  rb.angularDrag = 0.0f;
  rb.AddTorque({0, 0.5f, 0}, ForceMode::Impulse);
  w.Step();
  // A 1 m cube has an inertia of mass / 6, so at mass 1 an impulse of 0.5 would give 3 rad/s; over
  // eleven steps that is about 24 degrees, well above the 5 asked for below.
  EXPECT_GT(rb.angularVelocity().y, 1.0f);
  EXPECT_NEAR(rb.angularVelocity().x, 0.0f, 1e-4f);
  w.Step(10);
  EXPECT_GT(crate.transform().eulerAngles().y, 5.0f);
}

TEST_F(RigidbodyComponent, CentreOfMassIsInTheBodyFrame) {
  GameObject& crate = Crate({0, 5, 0});
  crate.transform().SetEulerAngles({0, 90, 0});
  auto& rb = crate.AddComponent<Rigidbody>();
  // With no centre set, it is the middle of the box, which is the crate's own position. No step is
  // run in this test, so these reads must work on a body just added.
  EXPECT_NEAR(glm::length(rb.worldCenterOfMass() - Vec3(0, 5, 0)), 0.0f, 1e-4f);
  rb.SetCenterOfMass({0, 0, 0.25f});
  EXPECT_NEAR(glm::length(rb.centerOfMass() - Vec3(0, 0, 0.25f)), 0.0f, 1e-5f);
  // Local +Z of a body turned 90 degrees is world +X.
  EXPECT_NEAR(glm::length(rb.worldCenterOfMass() - Vec3(0.25f, 5, 0)), 0.0f, 1e-4f);
}

TEST_F(RigidbodyComponent, SettingTheTransformTeleportsIt) {
  GameObject& crate = Crate({0, 10, 0});
  auto& rb = crate.AddComponent<Rigidbody>();
  w.Step(20);
  crate.transform().SetPosition({5, 8, 0});
  w.Step();
  const Vec3 p = crate.transform().position();
  EXPECT_NEAR(p.x, 5.0f, 1e-4f);
  EXPECT_LT(p.y, 8.0f);
  // By now the crate falls at about 2.5 m/s, which is some 0.03 m in one step. A height between
  // 7.8 and 8 shows one step of falling from the new place, not a return to the old path.
  EXPECT_GT(p.y, 7.8f);
  EXPECT_LT(rb.velocity().y, -1.0f);  // the fall goes on
}

// Bodies built in other shapes: colliders on children, several colliders, none at all.
TEST_F(RigidbodyComponent, ChildCollidersFallAsOneBody) {
  GameObject& body = w.Object("Body", {0, 4, 0});
  w.Box(body, {1, 1, 1});
  // Object takes a world position, so the arm ends up 1 m along Z from its parent. The two boxes
  // meet face to face at z = 0.5, where separate bodies could push each other away.
  GameObject& arm = w.Object("Arm", {0, 4, 1}, &body.transform());
  BoxCollider& armBox = w.Box(arm, {1, 1, 1});
  auto& rb = body.AddComponent<Rigidbody>();
  w.Step(240);
  EXPECT_EQ(armBox.attachedRigidbody(), &rb);
  EXPECT_EQ(armBox.bodyKind(), BodyKind::Kinematic);  // carried by the simulated one
  EXPECT_NEAR(body.transform().position().y, 0.5f, 0.05f);
  EXPECT_NEAR(glm::length(arm.transform().localPosition() - Vec3(0, 0, 1)), 0.0f, 1e-4f);
  EXPECT_LT(glm::length(rb.velocity()), 0.05f);  // the two parts do not push each other apart
}

TEST_F(RigidbodyComponent, BodyWithItsColliderOnAChildWritesItsOwnTransform) {
  GameObject& body = w.Object("Body", {0, 4, 0});
  GameObject& shell = w.Object("Shell", {0, 5, 0}, &body.transform());
  w.Box(shell, {1, 1, 1});
  body.AddComponent<Rigidbody>();
  w.Step(240);
  EXPECT_NEAR(shell.transform().position().y, 0.5f, 0.05f);
  // The shell is 1 m above the body's origin and comes to rest at 0.5, so the origin ends at -0.5,
  // below the floor. That is right, as the origin itself has no shape.
  EXPECT_NEAR(body.transform().position().y, -0.5f, 0.05f);
}

TEST_F(RigidbodyComponent, BodyWithoutColliderStillFalls) {
  GameObject& body = w.Object("Point", {0, 4, 0});
  auto& rb = body.AddComponent<Rigidbody>();
  w.Step(40);
  // Half a second of free fall is about 1.2 m, from 4 to roughly 2.8, at nearly 5 m/s.
  EXPECT_LT(body.transform().position().y, 3.0f);
  EXPECT_LT(rb.velocity().y, -3.0f);
  EXPECT_TRUE(rb.bodyId());
}

TEST_F(RigidbodyComponent, KinematicFollowsItsTransformAndSwitchesAtRunTime) {
  GameObject& crate = Crate({0, 4, 0});
  auto& rb = crate.AddComponent<Rigidbody>();
  rb.isKinematic = true;
  w.Step(40);
  // Gravity is left on, so an unchanged height shows that the kinematic state holds the crate.
  EXPECT_FLOAT_EQ(crate.transform().position().y, 4.0f);
  EXPECT_EQ(crate.GetComponent<Collider>()->bodyKind(), BodyKind::Kinematic);
  rb.isKinematic = false;
  w.Step(40);
  EXPECT_LT(crate.transform().position().y, 3.5f);
}

TEST_F(RigidbodyComponent, DisablingTheObjectFreezesTheBodyAndEnablingResumesIt) {
  GameObject& crate = Crate({0, 8, 0});
  crate.AddComponent<Rigidbody>();
  w.Step(20);
  crate.SetActive(false);
  const float y = crate.transform().position().y;
  w.Step(20);
  EXPECT_FLOAT_EQ(crate.transform().position().y, y);
  crate.SetActive(true);
  w.Step(20);
  // Even if the fall starts again from rest, 0.25 s gives about 0.3 m, so the bound does not
  // depend on whether the old speed was kept.
  EXPECT_LT(crate.transform().position().y, y - 0.1f);
}

}  // namespace
}  // namespace engine

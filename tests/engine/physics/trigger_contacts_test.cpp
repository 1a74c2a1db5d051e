// Trigger contacts through the world: who contacts whom, exact enter and exit frames, silent ends
// on disable and destroy, and the order of events.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "tests/engine/physics/physics_test_world.hpp"

namespace engine {
namespace {

using test::PhysicsTestWorld;
using Kind = ContactEventKind;

int Count(const std::vector<TriggerEvent>& events, Kind kind) {
  return static_cast<int>(
      std::count_if(events.begin(), events.end(), [kind](const TriggerEvent& e) { return e.kind == kind; }));
}

// A kinematic capsule walking along +Z through a 2 m trigger cube centred on the origin.
class WalkThroughTrigger : public testing::Test {
 protected:
  void SetUp() override {
    zone = w.Box({0, 1, 0}, {1, 1, 1}, BodyKind::None, true);
    walker = w.Capsule({0, 0, -3});
  }
  // Walks until the capsule's z passes `z`, returning the events seen on the way.
  std::vector<TriggerEvent> WalkTo(float z) {
    std::vector<TriggerEvent> all;
    while (position < z) {
      position += kStride;
      w.Place(walker, {0, 0, position});
      for (const TriggerEvent& e : w.Step()) {
        all.push_back(e);
        (e.kind == Kind::Enter ? enterZ : exitZ) = position;
      }
    }
    return all;
  }

  static constexpr float kStride = 0.037f;  // not a divisor of the distances, so no exact touch
  PhysicsTestWorld w;
  ColliderId zone;
  ColliderId walker;
  float position = -3.0f;
  float enterZ = 0.0f;
  float exitZ = 0.0f;
};

TEST_F(WalkThroughTrigger, GivesOneEnterAndOneExitOnTheExactFrames) {
  const std::vector<TriggerEvent> events = WalkTo(3.0f);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, Kind::Enter);
  EXPECT_EQ(events[1].kind, Kind::Exit);
  EXPECT_EQ(events[0].trigger, zone);
  EXPECT_EQ(events[0].other, walker);
  // The capsule front (z + 0.5) reaches the near face at z = -1 on the enter frame, not before;
  // its back (z - 0.5) leaves the far face at z = 1 on the exit frame, not after.
  EXPECT_GE(enterZ + 0.5f, -1.0f);
  EXPECT_LT(enterZ + 0.5f - kStride, -1.0f);
  EXPECT_GT(exitZ - 0.5f, 1.0f);
  EXPECT_LE(exitZ - 0.5f - kStride, 1.0f);
}

TEST(TriggerContacts, EnterAndExitFollowTheShapesNotTheirBounds) {
  // A trigger cube turned 45 degrees (a diamond from above, |x| + |z| <= sqrt 2), passed 0.6 m off
  // its centre line by a capsule of radius 0.5. Bounds would meet at z = -1.914; the shapes meet
  // when the capsule's axis is 0.5 from the diamond's edge, at z = -(sqrt 2 - 0.6 + 0.5 sqrt 2),
  // and part at the mirror image on the far side.
  PhysicsTestWorld w;
  ColliderDesc d;
  d.shape = ShapeDesc::Box({1, 1, 1});
  d.position = {0, 1, 0};
  d.rotation = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0));
  d.isTrigger = true;
  w.world.CreateCollider(d);
  const ColliderId walker = w.Capsule({0.6f, 0, -3});
  const float touch = std::sqrt(2.0f) - 0.6f + 0.5f * std::sqrt(2.0f);
  constexpr float kStride = 0.0123f;
  float enterZ = 0.0f;
  float exitZ = 0.0f;
  int events = 0;
  for (float z = -3.0f; z < 3.0f; z += kStride) {
    w.Place(walker, {0.6f, 0, z});
    for (const TriggerEvent& e : w.Step()) {
      (e.kind == Kind::Enter ? enterZ : exitZ) = z;
      ++events;
    }
  }
  EXPECT_EQ(events, 2);
  EXPECT_GE(enterZ, -touch - 1e-4f);
  EXPECT_LT(enterZ - kStride, -touch + 1e-4f);
  EXPECT_GT(exitZ, touch - 1e-4f);
  EXPECT_LE(exitZ - kStride, touch + 1e-4f);
}

TEST_F(WalkThroughTrigger, StandingStillInsideGivesNothingMore) {
  WalkTo(0.0f);
  ASSERT_TRUE(w.world.InContact(zone, walker));
  for (int i = 0; i < 30; ++i) EXPECT_TRUE(w.Step().empty());
  EXPECT_TRUE(w.world.InContact(walker, zone));
}

// Ending a contact by disabling either side is silent; enabling inside gives a fresh enter.
class DisableInsideTrigger : public WalkThroughTrigger, public testing::WithParamInterface<bool> {};

TEST_P(DisableInsideTrigger, EndsWithoutExitAndReentersOnEnable) {
  const bool disableTheTrigger = GetParam();
  const ColliderId target = disableTheTrigger ? zone : walker;
  ASSERT_EQ(WalkTo(0.0f).size(), 1u);
  w.world.SetColliderEnabled(target, false);
  EXPECT_FALSE(w.world.InContact(zone, walker));
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(w.Step().empty());

  w.world.SetColliderEnabled(target, true);
  const std::vector<TriggerEvent> events = w.Step();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, Kind::Enter);

  // Walking on out now gives the one exit that belongs to the new contact.
  const std::vector<TriggerEvent> rest = WalkTo(3.0f);
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(rest[0].kind, Kind::Exit);
}

TEST_P(DisableInsideTrigger, DisableAndEnableBetweenStepsStillGivesANewEnter) {
  const ColliderId target = GetParam() ? zone : walker;
  WalkTo(0.0f);
  w.world.SetColliderEnabled(target, false);
  w.world.SetColliderEnabled(target, true);
  const std::vector<TriggerEvent> events = w.Step();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, Kind::Enter);
}

TEST_P(DisableInsideTrigger, MovingOutWhileDisabledGivesNoEvents) {
  const ColliderId target = GetParam() ? zone : walker;
  WalkTo(0.0f);
  w.world.SetColliderEnabled(target, false);
  WalkTo(3.0f);
  w.world.SetColliderEnabled(target, true);
  EXPECT_TRUE(w.Step().empty());
}

INSTANTIATE_TEST_SUITE_P(Sides, DisableInsideTrigger, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "Trigger" : "Body";
                         });

TEST_F(WalkThroughTrigger, DestroyingEitherSideInsideGivesNoExit) {
  WalkTo(0.0f);
  w.world.DestroyCollider(walker);
  EXPECT_FALSE(w.world.IsValid(walker));
  EXPECT_TRUE(w.Step().empty());

  // The freed slot is reused by the next collider; the old id stays dead and no contact leaks.
  const ColliderId second = w.Capsule({0, 0, 0});
  EXPECT_EQ(second.index, walker.index);
  EXPECT_NE(second, walker);
  const std::vector<TriggerEvent> events = w.Step();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].other, second);
  w.world.DestroyCollider(zone);
  EXPECT_TRUE(w.Step().empty());
  w.world.SetColliderPose(walker, {0, 0, 9}, {1, 0, 0, 0});  // stale id: ignored
  EXPECT_EQ(w.world.GetColliderPose(second).position.z, 0.0f);
}

TEST_F(WalkThroughTrigger, ResizingDecidesAtTheNextStepWithoutRestarting) {
  WalkTo(-1.2f);  // front at -0.7: inside the near face
  ASSERT_TRUE(w.world.InContact(zone, walker));
  w.world.SetColliderShape(walker, ShapeDesc::Capsule(0.6f, 2.0f));
  EXPECT_TRUE(w.Step().empty());
  w.world.SetColliderShape(zone, ShapeDesc::Box({1, 1, 0.1f}));
  std::vector<TriggerEvent> events = w.Step();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, Kind::Exit);
  w.world.SetColliderShape(zone, ShapeDesc::Box({1, 1, 0.7f}));
  events = w.Step();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, Kind::Enter);
}

TEST_F(WalkThroughTrigger, BodyKindChangeKeepsTheContactWhileItStillCounts) {
  WalkTo(0.0f);
  w.world.SetBodyKind(walker, BodyKind::Dynamic);
  w.world.SetUseGravity(walker, false);
  EXPECT_TRUE(w.Step().empty());
  // No body on either side any more: the contact ends, with an exit, as it would by moving away.
  w.world.SetBodyKind(walker, BodyKind::Static);
  const std::vector<TriggerEvent> events = w.Step();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, Kind::Exit);
}

// A trigger flag flipped on one of two overlapping colliders. Whether the lower or the higher id
// is the trigger decides how the contact is keyed: a pair that stays in contact must give nothing,
// however its key turns, and its later exit names the collider that is the trigger now.
struct FlipCase {
  const char* name;
  bool lowerTrigger, higherTrigger;  // before
  bool flipLower;                    // else the higher one flips
  ColliderId (*exitTrigger)(ColliderId lower, ColliderId higher);
};

const FlipCase kFlips[] = {
    {"solid lower becomes a trigger", false, true, true, [](ColliderId lower, ColliderId) { return lower; }},
    {"solid higher becomes a trigger", true, false, false,
     [](ColliderId lower, ColliderId) { return lower; }},
    {"lower of two triggers becomes solid", true, true, true,
     [](ColliderId, ColliderId higher) { return higher; }},
    {"higher of two triggers becomes solid", true, true, false,
     [](ColliderId lower, ColliderId) { return lower; }},
};

void PrintTo(const FlipCase& c, std::ostream* os) { *os << c.name; }

class TriggerFlip : public testing::TestWithParam<FlipCase> {};

TEST_P(TriggerFlip, KeepsAContactThatStillHoldsWithoutEvents) {
  const FlipCase& c = GetParam();
  PhysicsTestWorld w;
  const ColliderId lower = w.Box({0, 0, 0}, {1, 1, 1}, BodyKind::Kinematic, c.lowerTrigger);
  const ColliderId higher = w.Box({0.5f, 0, 0}, {1, 1, 1}, BodyKind::Kinematic, c.higherTrigger);
  ASSERT_LT(lower, higher);
  ASSERT_EQ(w.Step().size(), 1u);
  const ColliderId flipped = c.flipLower ? lower : higher;
  w.world.SetColliderTrigger(flipped, !w.world.IsColliderTrigger(flipped));
  EXPECT_TRUE(w.Step().empty());
  EXPECT_TRUE(w.world.InContact(lower, higher));
  w.Place(higher, {5, 0, 0});
  const std::vector<TriggerEvent> events = w.Step();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, Kind::Exit);
  EXPECT_EQ(events[0].trigger, c.exitTrigger(lower, higher));
}

INSTANTIATE_TEST_SUITE_P(Cases, TriggerFlip, testing::ValuesIn(kFlips), [](const auto& info) {
  std::string name = info.param.name;
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
});

// Colliders given what cannot be placed (a position or size that is not finite) are left where
// they were and clamped; none may hide the others from the trigger pass or from rays, as a bound
// of NaN merged into a tree's node would hide everything under it.
TEST(TriggerContacts, NonFiniteInputHidesNoOtherCollider) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (const float bad : {nan, inf, -inf}) {
    PhysicsTestWorld w;
    std::vector<ColliderId> solids;
    for (int i = 0; i < 60; ++i) {
      solids.push_back(w.Box({i * 3.0f, 0, (i % 7) * 3.0f}, {1, 1, 1}));
      if (i % 10 == 5) {
        w.Box({bad, 0, 0}, {1, 1, 1});
        w.Box({0, -50, 0}, glm::vec3(bad));
        w.world.SetColliderPose(w.Box({0, -50, 0}, {1, 1, 1}), {0, bad, 0}, {1, 0, 0, 0});
      }
    }
    const ColliderId probe = w.Box({0, 0, 0}, {0.5f, 0.5f, 0.5f}, BodyKind::Kinematic, true);
    for (int i = 0; i < 60; ++i) {
      const glm::vec3 at{i * 3.0f, 0, (i % 7) * 3.0f};
      const RaycastHit hit = w.world.Raycast(at + glm::vec3(0, 5, 0), {0, -1, 0}, 10);
      EXPECT_EQ(hit.collider, solids[i]) << bad << " " << i;
      w.Place(probe, at);
      w.Steps(1);
      EXPECT_TRUE(w.world.InContact(probe, solids[i])) << bad << " " << i;
    }
  }
}

// Which pairs count: at least one side a Kinematic or Dynamic body, at least one a trigger.
struct PairCase {
  const char* name;
  BodyKind triggerBody;
  BodyKind otherBody;
  bool otherIsTrigger;
  bool contact;
};

const PairCase kPairs[] = {
    {"bare trigger, bare solid", BodyKind::None, BodyKind::None, false, false},
    {"static trigger, static solid", BodyKind::Static, BodyKind::Static, false, false},
    {"bare trigger, static solid", BodyKind::None, BodyKind::Static, false, false},
    {"static trigger, bare trigger", BodyKind::Static, BodyKind::None, true, false},
    {"bare trigger, kinematic solid", BodyKind::None, BodyKind::Kinematic, false, true},
    {"bare trigger, dynamic solid", BodyKind::None, BodyKind::Dynamic, false, true},
    {"kinematic trigger, bare solid", BodyKind::Kinematic, BodyKind::None, false, true},
    {"dynamic trigger, static solid", BodyKind::Dynamic, BodyKind::Static, false, true},
    {"kinematic trigger, bare trigger", BodyKind::Kinematic, BodyKind::None, true, true},
    {"kinematic trigger, kinematic trigger", BodyKind::Kinematic, BodyKind::Kinematic, true, true},
    {"kinematic trigger, kinematic solid", BodyKind::Kinematic, BodyKind::Kinematic, false, true},
};

class TriggerPairs : public testing::TestWithParam<PairCase> {};

TEST_P(TriggerPairs, ContactOnlyWhenABodyIsInvolved) {
  const PairCase& c = GetParam();
  PhysicsTestWorld w;
  w.world.SetGravity({0, 0, 0});  // keep dynamic ones in place
  const ColliderId trigger = w.Sphere({0, 0, 0}, 1.0f, c.triggerBody, true);
  const ColliderId other = w.Box({0.5f, 0, 0}, {1, 1, 1}, c.otherBody, c.otherIsTrigger);
  const std::vector<TriggerEvent> events = w.Step();
  ASSERT_EQ(events.size(), c.contact ? 1u : 0u);
  EXPECT_EQ(w.world.InContact(trigger, other), c.contact);
  if (c.contact) {
    // Reported once; between two triggers the lower id comes first.
    EXPECT_EQ(events[0].trigger, trigger);
    EXPECT_EQ(events[0].other, other);
    EXPECT_EQ(events[0].kind, Kind::Enter);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, TriggerPairs, testing::ValuesIn(kPairs),
                         [](const testing::TestParamInfo<PairCase>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

TEST(TriggerContacts, SolidsNeverContactEachOther) {
  PhysicsTestWorld w;
  w.world.SetGravity({0, 0, 0});
  const ColliderId a = w.Box({0, 0, 0}, {1, 1, 1}, BodyKind::Kinematic);
  const ColliderId b = w.Box({0.5f, 0, 0}, {1, 1, 1}, BodyKind::Dynamic);
  w.Box({0, 0.5f, 0}, {1, 1, 1});
  EXPECT_TRUE(w.Step().empty());
  EXPECT_FALSE(w.world.InContact(a, b));
}

TEST(TriggerContacts, TriggerPairOfTwoBodiesIsReportedOnceWithTheLowerIdFirst) {
  PhysicsTestWorld w;
  const ColliderId first = w.Sphere({10, 0, 0}, 1.0f, BodyKind::Kinematic, true);
  const ColliderId second = w.Sphere({0, 0, 0}, 1.0f, BodyKind::Kinematic, true);
  w.Step();
  w.Place(first, {0.5f, 0, 0});  // the higher id stays put, the lower one moves in
  const std::vector<TriggerEvent> events = w.Step();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].trigger, first);
  EXPECT_EQ(events[0].other, second);
}

TEST(TriggerContacts, CollidersOfOneBodyGroupNeverContact) {
  PhysicsTestWorld w;
  ColliderDesc d;
  d.shape = ShapeDesc::Sphere(1.0f);
  d.body = BodyKind::Kinematic;
  d.bodyGroup = 7;
  const ColliderId solid = w.world.CreateCollider(d);
  d.isTrigger = true;
  const ColliderId sensor = w.world.CreateCollider(d);
  const ColliderId stranger = w.Sphere({0.5f, 0, 0}, 1.0f, BodyKind::Kinematic);
  const std::vector<TriggerEvent> events = w.Step();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].trigger, sensor);
  EXPECT_EQ(events[0].other, stranger);
  EXPECT_FALSE(w.world.InContact(sensor, solid));
}

TEST(TriggerContacts, UserDataTravelsWithEvents) {
  PhysicsTestWorld w;
  ColliderDesc d;
  d.shape = ShapeDesc::Sphere(1.0f);
  d.isTrigger = true;
  d.userData = 0xABCDEF0123ull;
  w.world.CreateCollider(d);
  d.isTrigger = false;
  d.body = BodyKind::Kinematic;
  d.userData = 42;
  w.world.CreateCollider(d);
  const std::vector<TriggerEvent> events = w.Step();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].triggerUserData, 0xABCDEF0123ull);
  EXPECT_EQ(events[0].otherUserData, 42u);
}

// Several triggers and bodies, created out of spatial order, all meeting in one step.
struct Crowd {
  explicit Crowd(PhysicsTestWorld& w) {
    const float triggerX[] = {3, -2, 0, 5, -4};
    for (float x : triggerX) triggers.push_back(w.Box({x, 0, 0}, {0.6f, 1, 1}, BodyKind::None, true));
    for (int i = 0; i < 3; ++i) bodies.push_back(w.Capsule({0, 0, 20.0f + 5.0f * i}));
  }
  std::vector<ColliderId> triggers;
  std::vector<ColliderId> bodies;
};

TEST(TriggerContacts, SimultaneousEventsComeSortedByIdPair) {
  PhysicsTestWorld w;
  Crowd crowd(w);
  w.Step();
  // One long capsule lying along X through every trigger, and two bodies into two triggers each.
  w.world.SetColliderShape(crowd.bodies[1], ShapeDesc::Capsule(0.3f, 12.0f));
  w.world.SetColliderPose(crowd.bodies[1], {0, 0, 0},
                          glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
  w.Place(crowd.bodies[2], {-3, -1, 0});
  w.Place(crowd.bodies[0], {4, -1, 0});
  std::vector<TriggerEvent> events = w.Step();
  ASSERT_EQ(events.size(), 5u + 2u + 2u);
  EXPECT_EQ(Count(events, Kind::Enter), 9);
  const auto key = [](const TriggerEvent& e) { return std::tuple(e.trigger, e.other); };
  EXPECT_TRUE(std::is_sorted(events.begin(), events.end(),
                             [&](const TriggerEvent& a, const TriggerEvent& b) { return key(a) < key(b); }));
  EXPECT_EQ(events.front().trigger, crowd.triggers[0]);  // the lowest id, though not the leftmost

  // Leaving one trigger for another in the same step: exits and enters share the one order.
  w.Place(crowd.bodies[0], {0, -1, 0});  // out of triggers at 3 and 5, into the one at 0
  events = w.Step();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].trigger, crowd.triggers[0]);
  EXPECT_EQ(events[0].kind, Kind::Exit);
  EXPECT_EQ(events[1].trigger, crowd.triggers[2]);
  EXPECT_EQ(events[1].kind, Kind::Enter);
  EXPECT_EQ(events[2].trigger, crowd.triggers[3]);
  EXPECT_EQ(events[2].kind, Kind::Exit);
}

// Bodies made after others were destroyed take the freed ids but join the end of the walk, so
// the pairs are found out of id order; a crowd in one zone as well as a few.
class CrowdIntoOneTrigger : public testing::TestWithParam<int> {};

TEST_P(CrowdIntoOneTrigger, EventsComeSortedWhateverOrderTheBodiesWereMadeIn) {
  const int count = GetParam();
  PhysicsTestWorld w;
  const ColliderId low = w.Box({0, 1, 0}, {4, 4, 4}, BodyKind::None, true);
  std::vector<ColliderId> bodies;
  for (int i = 0; i < count; ++i) bodies.push_back(w.Capsule({100, 0, 0}));
  const ColliderId high = w.Box({0, 1, 0}, {4, 4, 4}, BodyKind::None, true);
  for (int i = 0; i < count / 2; ++i) w.world.DestroyCollider(bodies[static_cast<size_t>(i)]);
  for (int i = 0; i < count / 2; ++i) bodies[static_cast<size_t>(i)] = w.Capsule({100, 0, 0});
  w.Step();
  for (int i = 0; i < count; ++i)
    w.Place(bodies[static_cast<size_t>(i)], {0.01f * static_cast<float>(i), 0, 0});
  const std::vector<TriggerEvent> events = w.Step();
  ASSERT_EQ(events.size(), 2u * static_cast<size_t>(count));
  EXPECT_EQ(Count(events, Kind::Enter), 2 * count);
  const auto key = [](const TriggerEvent& e) { return std::tuple(e.trigger, e.other); };
  EXPECT_TRUE(std::is_sorted(events.begin(), events.end(),
                             [&](const TriggerEvent& a, const TriggerEvent& b) { return key(a) < key(b); }));
  EXPECT_EQ(events.front().trigger, low);
  EXPECT_EQ(events.back().trigger, high);
  for (size_t i = 1; i < events.size(); ++i) EXPECT_NE(key(events[i - 1]), key(events[i]));
}

INSTANTIATE_TEST_SUITE_P(Sizes, CrowdIntoOneTrigger, testing::Values(6, 80));

TEST(TriggerContacts, SameCallsGiveTheSameEventsInEveryWorld) {
  auto run = [] {
    PhysicsTestWorld w;
    Crowd crowd(w);
    std::vector<std::tuple<uint32_t, uint32_t, Kind>> log;
    for (int frame = 0; frame < 240; ++frame) {
      for (size_t i = 0; i < crowd.bodies.size(); ++i) {
        const float t = frame * test::kDt;
        w.Place(crowd.bodies[i], {6.0f * std::sin(t * (1.0f + i)), -1, 0.3f * i});
      }
      for (const TriggerEvent& e : w.Step()) log.emplace_back(e.trigger.index, e.other.index, e.kind);
    }
    return log;
  };
  const auto first = run();
  EXPECT_GT(first.size(), 20u);
  EXPECT_EQ(first, run());
}

TEST(TriggerContacts, FallingDynamicBodyEntersAStaticTrigger) {
  PhysicsTestWorld w;
  w.Floor();
  const ColliderId zone = w.Box({0, 0.5f, 0}, {2, 0.5f, 2}, BodyKind::None, true);
  const ColliderId crate = w.Box({0, 5, 0}, {0.25f, 0.25f, 0.25f}, BodyKind::Dynamic);
  int enters = 0;
  for (int i = 0; i < 120; ++i) {
    for (const TriggerEvent& e : w.Step()) {
      EXPECT_EQ(e.trigger, zone);
      EXPECT_EQ(e.other, crate);
      EXPECT_EQ(e.kind, Kind::Enter);
      // It enters when its bottom crosses the trigger's top at y = 1.
      EXPECT_LE(w.world.GetColliderPose(crate).position.y - 0.25f, 1.0f);
      ++enters;
    }
  }
  EXPECT_EQ(enters, 1);
  EXPECT_TRUE(w.world.InContact(zone, crate));
}

}  // namespace
}  // namespace engine

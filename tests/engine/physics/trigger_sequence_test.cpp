// Seeded random sequences against the trigger pass: colliders of every shape and body kind made,
// moved (a little, across cell borders, onto cells that share a bucket, far away and back),
// turned, resized, flipped between trigger and solid, enabled, disabled and destroyed between
// steps; after each step the events must turn last step's contacts into exactly the pairs a
// brute-force overlap of the same shapes finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/physics/physics_world.hpp"
#include "engine/physics/world_shape.hpp"
#include "tests/support/random_world.hpp"

namespace engine {
namespace {

using testing_support::SeededRng;

constexpr float kDt = 1.0f / 60.0f;

// The model is fed by the world's events alone, never by the brute-force result. Mutate touches it
// only where a change drops or renames contacts without an event, and Step then demands that it
// equal a fresh overlap of everything live.
struct Sequence {
  explicit Sequence(uint64_t seed) : rng{seed}, seed(seed) {}

  SeededRng rng;
  uint64_t seed;
  PhysicsWorld world{PhysicsSettings{.gravity = {0, 0, 0}}};
  std::vector<ColliderId> live;
  std::set<std::pair<ColliderId, ColliderId>> model;  // contacts as the events tell them
  std::vector<std::string> faults;

  float Pick(std::initializer_list<float> values) { return values.begin()[rng.Below(values.size())]; }
  // The draw has 10001 values, so both ends can come up: for -9 to 9, a draw of 5000 gives exactly
  // 0.
  float Uniform(float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(rng.Below(10001)) / 10000.0f;
  }

  // Mostly near the origin, some on cell borders, on cells 128 m off that share a bucket, or far.
  glm::vec3 Position() {
    glm::vec3 p{Uniform(-9, 9), Uniform(-1, 3), Uniform(-9, 9)};
    switch (rng.Below(8)) {
      case 0:
        // The cast to int comes before the subtraction so that it can go negative: draws 0 to 8
        // become even coordinates from -8 to 8, a draw of 1 giving -6.
        p.x = 2.0f * static_cast<float>(static_cast<int>(rng.Below(9)) - 4);
        break;
      case 1:
        p.z = 2.0f * static_cast<float>(static_cast<int>(rng.Below(9)) - 4);
        break;
      case 2:
        p.x += Pick({128.0f, -128.0f, 256.0f});
        break;
      case 3:
        // At 5e7 neighbouring floats are 4 apart, so the offset of a few metres drawn above is
        // rounded to that grid; at 1e5 it survives to within a centimetre.
        if (rng.Chance(20)) p.x += Pick({1e5f, -3e6f, 5e7f});
        break;
      default:
        break;
    }
    return p;
  }
  glm::quat Rotation() {
    if (rng.Chance(60)) return {1, 0, 0, 0};
    // The axis has a y of at least 0.1, so it can't be the zero vector, which normalize could not
    // handle.
    return glm::angleAxis(glm::radians(Uniform(-180, 180)),
                          glm::normalize(glm::vec3(Uniform(-1, 1), Uniform(0.1f, 1), Uniform(-1, 1))));
  }
  ShapeDesc Shape() {
    const float big = rng.Chance(10) ? Pick({40.0f, 150.0f, 3000.0f}) : 1.0f;
    switch (rng.Below(3)) {
      case 0:
        return ShapeDesc::Box(glm::vec3(Uniform(0.05f, 2.5f), Uniform(0.05f, 2), Uniform(0.05f, 2.5f)) * big);
      case 1:
        return ShapeDesc::Sphere(Uniform(0.05f, 2) * big);
      default: {
        // The radius is at most 1, so the lower bound 2 * r stays under 4. Only the second
        // argument is scaled, and as big is at least 1 it never drops below twice the radius.
        const float r = Uniform(0.1f, 1);
        return ShapeDesc::Capsule(r, Uniform(2 * r, 4) * big);
      }
    }
  }
  BodyKind Kind() {
    // Kinematic is listed twice to be drawn two times in five.
    const BodyKind kinds[] = {BodyKind::None, BodyKind::Static, BodyKind::Kinematic, BodyKind::Kinematic,
                              BodyKind::Dynamic};
    return kinds[rng.Below(5)];
  }

  void Create() {
    ColliderDesc d;
    d.shape = Shape();
    if (rng.Chance(30)) d.center = {Uniform(-1, 1), Uniform(0, 1), Uniform(-1, 1)};
    d.position = Position();
    d.rotation = Rotation();
    d.body = Kind();
    d.isTrigger = rng.Chance(45);
    d.enabled = rng.Chance(90);
    // Zero means no group. Just three group numbers are used, so that colliders often share one.
    d.bodyGroup = rng.Chance(20) ? static_cast<uint32_t>(1 + rng.Below(3)) : 0;
    const ColliderId id = world.CreateCollider(d);
    // Nothing goes into the model here: whatever the new collider touches must arrive as Enter
    // events in the next step.
    live.push_back(id);
    center[id] = d.center;
  }

  void Forget(ColliderId id) {
    // Used for a collider that is destroyed or disabled. Its contacts end without an event, so an
    // Exit sent for one later is reported as "exit without enter".
    std::erase_if(model, [id](const auto& key) { return key.first == id || key.second == id; });
  }

  // A contact outlives a trigger flag flip of either side, named as the flags now name it.
  void Rekey(ColliderId id) {
    std::set<std::pair<ColliderId, ColliderId>> out;
    for (auto [a, b] : model) {
      if (a == id || b == id) {
        const bool ta = world.IsColliderTrigger(a), tb = world.IsColliderTrigger(b);
        // The trigger is named first, and of two triggers the lower id. If 3/5 are both triggers
        // and 3 turns solid, the pair becomes 5/3. If neither is a trigger any more the name
        // stays, and the next step's Exit has to use it.
        if ((ta && tb && b < a) || (tb && !ta)) std::swap(a, b);
      }
      out.insert({a, b});
    }
    model = out;
  }

  void Mutate() {
    // The empty check comes first, as the code below needs a collider to pick.
    if (live.empty() || rng.Chance(8)) return Create();
    const size_t at = rng.Below(live.size());
    const ColliderId id = live[at];
    const Pose pose = world.GetColliderPose(id);
    switch (rng.Below(13)) {
      case 0:
        world.DestroyCollider(id);
        Forget(id);
        center.erase(id);
        live.erase(live.begin() + static_cast<std::ptrdiff_t>(at));
        break;
      case 1:
        // This must be asked before the flip below. Enabling forgets nothing, since a disabled
        // collider has no pairs in the model and its contacts come back as Enter events.
        if (world.IsColliderEnabled(id)) Forget(id);
        world.SetColliderEnabled(id, !world.IsColliderEnabled(id));
        break;
      case 2:
        // Moves, like the shape, body and group changes below, leave the model alone: the contacts
        // they make or break must be told by the next step's events.
        world.SetColliderPose(id, Position(), pose.rotation);
        break;
      case 3:
        world.SetColliderPose(id, pose.position, Rotation());
        break;
      case 4:
        world.SetColliderShape(id, Shape());
        break;
      case 5:
        world.SetColliderTrigger(id, !world.IsColliderTrigger(id));
        Rekey(id);
        break;
      case 6:
        world.SetBodyKind(id, Kind());
        break;
      case 7:
        world.SetBodyGroup(id, rng.Chance(50) ? 0 : static_cast<uint32_t>(1 + rng.Below(3)));
        break;
      case 8:
        // Kept equal to what the world is given, or Placed would build the shape in the wrong
        // spot.
        center[id] = {Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1)};
        world.SetColliderCenter(id, center[id]);
        break;
      case 9:
        // Far away and straight back before the next step: nothing to see.
        world.SetColliderPose(id, pose.position + glm::vec3(5e4f, 0, 0), pose.rotation);
        world.SetColliderPose(id, pose.position, pose.rotation);
        break;
      case 10: {
        const glm::vec3 step{Uniform(-1, 1), Uniform(-0.5f, 0.5f), Uniform(-1, 1)};
        // The character may end up somewhere other than pose plus step; the check still holds
        // because Placed reads the pose back from the world.
        if (world.GetBodyKind(id) == BodyKind::Kinematic &&
            world.GetColliderShape(id).type == ShapeType::Capsule)
          world.MoveCharacter(id, step);
        else
          world.SetColliderPose(id, pose.position + step, pose.rotation);
        break;
      }
      default: {
        // Small moves, which mostly stay within their cells.
        const glm::vec3 step{Uniform(-0.3f, 0.3f), 0, Uniform(-0.3f, 0.3f)};
        world.SetColliderPose(id, pose.position + step, pose.rotation);
        break;
      }
    }
  }

  WorldShape Placed(ColliderId id) const {
    const Pose pose = world.GetColliderPose(id);
    return MakeWorldShape(world.GetColliderShape(id), center.at(id), pose.position, pose.rotation);
  }

  std::set<std::pair<ColliderId, ColliderId>> BruteForce() const {
    std::set<std::pair<ColliderId, ColliderId>> out;
    // Both orders of each pair are visited, because only the first may be the trigger. A trigger 7
    // and a solid 3 are found as 7/3; two triggers 3 and 7 only as 3/7.
    for (size_t i = 0; i < live.size(); ++i)
      for (size_t j = 0; j < live.size(); ++j) {
        const ColliderId a = live[i], b = live[j];
        if (a == b || !world.IsColliderEnabled(a) || !world.IsColliderEnabled(b)) continue;
        if (!world.IsColliderTrigger(a)) continue;
        if (world.IsColliderTrigger(b) && b < a) continue;  // two triggers: the lower is `trigger`
        const auto body = [&](ColliderId c) {
          const BodyKind k = world.GetBodyKind(c);
          return k == BodyKind::Kinematic || k == BodyKind::Dynamic;
        };
        // At least one side needs a kinematic or dynamic body; two static or bodiless colliders
        // make no contact however they overlap.
        if (!body(a) && !body(b)) continue;
        const uint32_t g = world.GetBodyGroup(a);
        if (g != 0 && g == world.GetBodyGroup(b)) continue;
        if (ShapesOverlap(Placed(a), Placed(b))) out.insert({a, b});
      }
    return out;
  }

  void Step() {
    world.Step(kDt);
    // Events are applied before any comparison. A failed insert means a second Enter with no Exit
    // between, and an erase of nothing means an Exit for a contact never entered.
    for (const TriggerEvent& e : world.triggerEvents()) {
      const std::pair key{e.trigger, e.other};
      if (e.kind == ContactEventKind::Enter) {
        if (!model.insert(key).second) faults.push_back(Describe("enter again", key));
      } else if (model.erase(key) == 0) {
        faults.push_back(Describe("exit without enter", key));
      }
    }
    const auto expected = BruteForce();
    for (const auto& key : expected)
      if (!model.count(key)) faults.push_back(Describe("missed", key));
    for (const auto& key : model)
      if (!expected.count(key)) faults.push_back(Describe("extra", key));
    for (const auto& key : expected)
      if (!world.InContact(key.first, key.second)) faults.push_back(Describe("InContact says no", key));
  }

  std::string Describe(const char* what, const std::pair<ColliderId, ColliderId>& key) const {
    return "step " + std::to_string(steps) + ": " + what + " " + std::to_string(key.first.index) + "/" +
           std::to_string(key.second.index);
  }

  std::map<ColliderId, glm::vec3> center;  // what each was given, which the world does not report
  int steps = 0;
};

TEST(TriggerSequence, EventsFollowABruteForceOverlapOfTheSameShapes) {
  size_t contactsSeen = 0;
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    Sequence s(seed);
    for (int i = 0; i < 24; ++i) s.Create();
    // The model is not corrected after a fault, so one wrong contact can be reported again at
    // every later step; eight faults are enough to stop the seed.
    for (s.steps = 0; s.steps < 60 && s.faults.size() < 8; ++s.steps) {
      const int changes = static_cast<int>(s.rng.Below(6));
      for (int i = 0; i < changes; ++i) s.Mutate();
      s.Step();
      contactsSeen += s.model.size();
    }
    EXPECT_TRUE(s.faults.empty()) << testing_support::SeedFaults(seed, s.faults);
  }
  // Guards against passing on empty sets, where every comparison would hold.
  EXPECT_GT(contactsSeen, 1000u);  // the sequences do make contacts
}

}  // namespace
}  // namespace engine

// Physics components from scene data: every registered type with its fields by name.
#include <gtest/gtest.h>

#include "engine/scene/scene_loader.hpp"
#include "tests/engine/physics/component_world.hpp"

namespace engine {
namespace {

// Each object carries the component types under test, with field values the test below repeats by
// hand, so a number changed here must be changed there too. Pillar is the one disabled collider,
// and Wheel is nested under Cart so that lookup by path and a collider below a kinematic body are
// both covered.
constexpr const char* kScene = R"({"objects": [
  {"name": "Floor", "position": [0, -0.5, 0], "navigationStatic": true,
   "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
  {"name": "Zone", "position": [4, 1, 0],
   "components": [{"type": "SphereCollider", "isTrigger": true, "radius": 1.5,
                   "center": [0, 0.5, 0]}]},
  {"name": "Pillar", "position": [-4, 1, 0],
   "components": [{"type": "CapsuleCollider", "radius": 0.3, "height": 2.5, "enabled": false}]},
  {"name": "Crate", "position": [0, 3, 0],
   "components": [{"type": "BoxCollider", "center": [0, 0.1, 0]},
                  {"type": "Rigidbody", "mass": 3, "useGravity": true, "isKinematic": false,
                   "drag": 0.1, "angularDrag": 0.2}]},
  {"name": "Player", "position": [0, 0.05, 5],
   "components": [{"type": "CharacterController", "center": [0, 1, 0], "radius": 0.4,
                   "height": 1.8, "skinWidth": 0.02}]},
  {"name": "Cart", "position": [8, 1, 8],
   "components": [{"type": "BoxCollider", "size": [1, 0.4, 2]},
                  {"type": "Rigidbody", "mass": 50, "isKinematic": true}],
   "children": [{"name": "Wheel", "position": [0.5, -0.2, 0.8],
                 "components": [{"type": "WheelCollider", "radius": 0.25,
                                 "suspensionDistance": 0.2, "suspensionStiffness": 30,
                                 "suspensionDamping": 3, "frictionSlip": 8, "motorTorque": 5,
                                 "brakeTorque": 1, "steerAngle": 10}]}]}
]})";

TEST(PhysicsScene, LoadsEveryTypeWithItsFieldsAndRuns) {
  // The constructor registers the physics types, so this has to exist before any scene text naming
  // them is loaded.
  test::ComponentWorld w;
  std::string error;
  const auto r = LoadSceneText(w.world, kScene, "physics.json", /*place=*/true, &error);
  // Stops here on a failed load, because the lookups below dereference what Find returns without
  // checking it.
  ASSERT_TRUE(r.has_value()) << error;

  auto* zone = w.world.Find("Zone")->GetComponent<SphereCollider>();
  ASSERT_NE(zone, nullptr);
  EXPECT_TRUE(zone->isTrigger);
  EXPECT_FLOAT_EQ(zone->radius, 1.5f);
  EXPECT_FLOAT_EQ(zone->center.y, 0.5f);

  auto* pillar = w.world.Find("Pillar")->GetComponent<CapsuleCollider>();
  ASSERT_NE(pillar, nullptr);
  EXPECT_FLOAT_EQ(pillar->height, 2.5f);
  EXPECT_FALSE(pillar->enabled());
  EXPECT_FALSE(pillar->id());  // never enabled, never created

  GameObject& crate = *w.world.Find("Crate");
  auto* rb = crate.GetComponent<Rigidbody>();
  ASSERT_NE(rb, nullptr);
  EXPECT_FLOAT_EQ(rb->mass, 3.0f);
  EXPECT_FLOAT_EQ(rb->drag, 0.1f);
  EXPECT_FLOAT_EQ(rb->angularDrag, 0.2f);

  auto* cc = w.world.Find("Player")->GetComponent<CharacterController>();
  ASSERT_NE(cc, nullptr);
  EXPECT_FLOAT_EQ(cc->radius, 0.4f);
  EXPECT_FLOAT_EQ(cc->height, 1.8f);
  EXPECT_FLOAT_EQ(cc->skinWidth, 0.02f);
  // The scene gives Player no Rigidbody; the controller itself reports the kinematic kind.
  EXPECT_EQ(cc->bodyKind(), BodyKind::Kinematic);

  // A child is found by its path from the root object, parent name first.
  auto* wheel = w.world.Find("Cart/Wheel")->GetComponent<WheelCollider>();
  ASSERT_NE(wheel, nullptr);
  EXPECT_FLOAT_EQ(wheel->radius, 0.25f);
  EXPECT_FLOAT_EQ(wheel->suspensionDistance, 0.2f);
  EXPECT_FLOAT_EQ(wheel->suspensionStiffness, 30.0f);
  EXPECT_FLOAT_EQ(wheel->suspensionDamping, 3.0f);
  EXPECT_FLOAT_EQ(wheel->frictionSlip, 8.0f);
  EXPECT_FLOAT_EQ(wheel->motorTorque, 5.0f);
  EXPECT_FLOAT_EQ(wheel->brakeTorque, 1.0f);
  EXPECT_FLOAT_EQ(wheel->steerAngle, 10.0f);

  w.Step(200);
  // The box centre sits 0.1 above the object, so resting at y = 0.4 puts that centre at 0.5, half
  // of a 1 m box above the floor top at 0. Coming down from y = 3 also shows that useGravity and
  // isKinematic were read.
  EXPECT_NEAR(crate.transform().position().y, 0.4f, 0.05f);  // landed, its box 0.1 above it
  // Floor, Zone, Crate, Player and Cart make five; the disabled Pillar and the wheel do not count.
  EXPECT_EQ(w.physics().enabledColliderCount(), 5);
  // Cart's box starts with its underside at 0.8, clear of the floor, so a body under gravity would
  // have dropped.
  EXPECT_FLOAT_EQ(w.world.Find("Cart")->transform().position().y, 1.0f);  // kinematic
}

TEST(PhysicsScene, UnknownFieldIsALoadError) {
  test::ComponentWorld w;
  std::string error;
  const auto r = LoadSceneText(
      w.world, R"({"objects": [{"name": "A", "components": [{"type": "BoxCollider", "sise": [1, 1, 1]}]}]})",
      "bad.json", /*place=*/true, &error);
  EXPECT_FALSE(r.has_value());
  // Looks only for the misspelt field name, so the rest of the message may be reworded freely.
  EXPECT_NE(error.find("sise"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine

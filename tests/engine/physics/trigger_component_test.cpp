// Trigger hooks through the component layer: which objects hear of a contact, in what order,
// and what disabling, deactivating and destroying during and between contacts do.
#include <gtest/gtest.h>

#include <functional>

#include "tests/engine/physics/component_world.hpp"

namespace engine {
namespace {

using test::ComponentWorld;
using test::ContactRecorder;
using Log = std::vector<std::string>;

// How the body is carried across the zone.
enum class Mover { Character, KinematicRigidbody, DynamicRigidbody, ChildOfKinematicBody };

// Moves bodies into and out of trigger zones and compares the hooks heard, kept as lines such as
// "Zone enter Mover" in w.contacts, with an exact expected list. A line names the listener's
// object first and the other collider's object last, and its place in the list is the order of
// delivery. Tests set up the world, run a step with the body in its starting place, change
// something, step again and compare. Several tests act from inside a hook through
// ContactRecorder::onEnter, to check what a change does to deliveries still to come.
struct WalkCase {
  const char* name;
  Mover mover;
};

class WalkThroughTrigger : public testing::TestWithParam<WalkCase> {};

TEST_P(WalkThroughTrigger, GivesOneEnterAndOneExitOnBothSides) {
  ComponentWorld w;
  w.Zone("Zone", {0, 1, 0});
  const Mover mover = GetParam().mover;
  GameObject* carrier = nullptr;
  GameObject* moved = nullptr;
  CharacterController* character = nullptr;
  // The carrier has the Rigidbody and no collider, the mover the collider and no Rigidbody, so
  // this case shows that a contact of a child also reaches the object of its body.
  if (mover == Mover::ChildOfKinematicBody) {
    carrier = &w.Object("Carrier", {-4, 0, 0});
    carrier->AddComponent<Rigidbody>().isKinematic = true;
    w.Record(*carrier);
    moved = &w.Object("Mover", {-4, 0, 0}, &carrier->transform());
  } else {
    moved = &w.Object("Mover", {-4, 0, 0});
  }
  w.Record(*moved);
  switch (mover) {
    case Mover::Character:
      character = &w.Character(*moved);
      break;
    case Mover::KinematicRigidbody:
      // The objects move at height 0 and the zone's centre is at height 1, so the shapes are
      // raised by 1 to pass through its middle.
      moved->AddComponent<CapsuleCollider>().center = {0, 1, 0};
      moved->AddComponent<Rigidbody>().isKinematic = true;
      break;
    case Mover::DynamicRigidbody: {
      moved->AddComponent<SphereCollider>().center = {0, 1, 0};
      auto& rb = moved->AddComponent<Rigidbody>();
      // This world has no floor; with gravity the sphere would drop below the zone before reaching
      // it.
      rb.useGravity = false;
      // Set once, this velocity carries the body at the same 3 m/s that the other movers get from
      // a fresh displacement in each frame.
      rb.SetVelocity({3, 0, 0});
      break;
    }
    case Mover::ChildOfKinematicBody:
      moved->AddComponent<CapsuleCollider>().center = {0, 1, 0};
      break;
  }

  // Two hundred frames of 3 / 80 m make 7.5 m, from x = -4 to 3.5, just past the 3 that is
  // asserted after the loop.
  const float step = 3.0f * w.dt();
  for (int frame = 0; frame < 200; ++frame) {
    if (character) character->Move({step, 0, 0});
    if (mover == Mover::KinematicRigidbody) moved->transform().Translate({step, 0, 0});
    if (carrier) carrier->transform().Translate({step, 0, 0});
    w.Step();
  }
  // Fatal, because a body that stopped early would show up below as missing exits and hide the
  // real cause.
  ASSERT_GT(moved->transform().position().x, 3.0f) << "the body must have crossed the zone";

  // The trigger's side hears first, then the body's. The exact list also fails on repeated enters
  // while the body is inside.
  Log expected{"Zone enter Mover", "Mover enter Zone", "Zone exit Mover", "Mover exit Zone"};
  // The carrier hears after its child. The zone gets a single line naming the mover, since the
  // other side of the contact is the collider's object and not the body's.
  if (carrier)
    expected = {"Zone enter Mover", "Mover enter Zone", "Carrier enter Zone",
                "Zone exit Mover",  "Mover exit Zone",  "Carrier exit Zone"};
  EXPECT_EQ(w.contacts, expected);
}

INSTANTIATE_TEST_SUITE_P(Bodies, WalkThroughTrigger,
                         testing::Values(WalkCase{"Character", Mover::Character},
                                         WalkCase{"KinematicRigidbody", Mover::KinematicRigidbody},
                                         WalkCase{"DynamicRigidbody", Mover::DynamicRigidbody},
                                         WalkCase{"ChildOfKinematicBody", Mover::ChildOfKinematicBody}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TriggerComponents, ColliderWithoutBodyTouchesNoTrigger) {
  ComponentWorld w;
  w.Zone("Zone", {0, 1, 0});
  GameObject& crate = w.Object("Crate", {-4, 1, 0});
  w.Box(crate, {1, 1, 1});
  w.Record(crate);
  // The crate takes the same path at 3 m/s through the zone as the bodies above, but neither side
  // belongs to a body, so no contact may start.
  for (int frame = 0; frame < 200; ++frame) {
    crate.transform().Translate({3.0f * w.dt(), 0, 0});
    w.Step();
  }
  EXPECT_TRUE(w.contacts.empty());
  EXPECT_FALSE(crate.GetComponent<Collider>()->IsBody());
}

// A body standing in a zone; one side is switched off and on again.
struct SwitchCase {
  const char* name;
  bool zoneSide;     // switch the zone, else the character
  bool wholeObject;  // SetActive on the object, else SetEnabled on the collider
};

// Starts with the character standing in the zone and its enter already heard and cleared, so the
// log in a test holds what the switching caused.
class SwitchInsideTrigger : public testing::TestWithParam<SwitchCase> {
 protected:
  void SetUp() override {
    zone = &w.Zone("Zone", {0, 1, 0});
    mover = &w.Object("Mover", {0, 0, 0});
    w.Record(*mover);
    w.Character(*mover);
    w.Step();
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without the
    // contact it wants to break.
    ASSERT_EQ(w.contacts, (Log{"Zone enter Mover", "Mover enter Zone"}));
    w.contacts.clear();
  }
  void Switch(bool on) {
    GameObject& target = GetParam().zoneSide ? *zone : *mover;
    if (GetParam().wholeObject)
      target.SetActive(on);
    else
      target.GetComponent<Collider>()->SetEnabled(on);
  }

  // Owns both objects below; the pointers are valid as long as nothing destroys them.
  ComponentWorld w;
  GameObject* zone = nullptr;
  GameObject* mover = nullptr;
};

TEST_P(SwitchInsideTrigger, EndsWithoutExitAndComesBackWithANewEnter) {
  Switch(false);
  w.Step(5);
  // The streamed text is evaluated when the check fails, so front() is not called on an empty log.
  EXPECT_TRUE(w.contacts.empty()) << w.contacts.front();
  Switch(true);
  w.Step(5);
  // Five steps after switching on there is still one pair of enters, so the contact was started
  // anew once and then held.
  EXPECT_EQ(w.contacts, (Log{"Zone enter Mover", "Mover enter Zone"}));
}

TEST_P(SwitchInsideTrigger, LeavingWhileSwitchedOffGivesNothingAtAll) {
  Switch(false);
  w.Step();
  // Moved after a step in the switched-off state. The contact was dropped silently then, so no
  // exit is owed when the switch goes back on outside the zone.
  mover->transform().SetPosition({6, 0, 0});
  w.Step(2);
  Switch(true);
  w.Step(5);
  EXPECT_TRUE(w.contacts.empty()) << w.contacts.front();
}

// The four cases are the combinations of side and extent: the result must be the same whether the
// body or the zone goes, and whether by its collider or its whole object.
INSTANTIATE_TEST_SUITE_P(Switches, SwitchInsideTrigger,
                         testing::Values(SwitchCase{"BodyCollider", false, false},
                                         SwitchCase{"BodyObject", false, true},
                                         SwitchCase{"ZoneCollider", true, false},
                                         SwitchCase{"ZoneObject", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TriggerComponents, DestroyedInsideEndsTheContactWithoutExit) {
  ComponentWorld w;
  w.Zone("Zone", {0, 1, 0});
  GameObject& mover = w.Object("Mover", {0, 0, 0});
  w.Character(mover);
  w.Step();
  // The mover has no recorder, so the zone's line stands alone. The same list after the destroy
  // shows that no exit followed.
  ASSERT_EQ(w.contacts, (Log{"Zone enter Mover"}));
  w.world.Destroy(mover);
  w.Step(3);
  EXPECT_EQ(w.contacts, (Log{"Zone enter Mover"}));
  // The zone's collider is the one left, so the mover's was taken out of the physics world and not
  // just silenced.
  EXPECT_EQ(w.physics().physicsWorld().colliderCount(), 1);
}

// Two bodies enter in one step; the zone's hook for the first acts before the second is heard.
struct DuringDispatchCase {
  const char* name;
  // Runs inside the zone's first enter hook, while the contact with the second body is still
  // waiting to be delivered.
  std::function<void(ComponentWorld&, GameObject& zone, GameObject& second)> onFirstEnter;
  Log expected;
};

class ChangeDuringDispatch : public testing::TestWithParam<DuringDispatchCase> {};

// Both characters start at x = 10, outside the zone, and are put inside it before the same step,
// so their two contacts are delivered in one pass. The first was created first and is expected to
// be heard first.
TEST_P(ChangeDuringDispatch, LaterContactsOfWhatWentAreSkipped) {
  ComponentWorld w;
  GameObject& zone = w.Zone("Zone", {0, 1, 0});
  GameObject& first = w.Object("First", {10, 0, 0});
  w.Character(first);
  w.Record(first);
  GameObject& second = w.Object("Second", {10, 0, 0.2f});
  w.Character(second);
  w.Record(second);
  w.Step();
  bool fired = false;
  zone.GetComponent<ContactRecorder>()->onEnter = [&](Collider&) {
    // The zone's hook runs again for the second body when nothing was removed; the flag limits the
    // action to the first call.
    if (fired) return;
    fired = true;
    GetParam().onFirstEnter(w, zone, second);
  };
  first.transform().SetPosition({0, 0, 0});
  second.transform().SetPosition({0, 0, 0.2f});
  // More steps than the one that delivers, so that a late enter or an exit for what was removed
  // would also show in the log.
  w.Step(3);
  EXPECT_EQ(w.contacts, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Hooks, ChangeDuringDispatch,
    testing::Values(DuringDispatchCase{"DestroyOtherBody",
                                       [](ComponentWorld& w, GameObject&, GameObject& second) {
                                         // The destroy is only queued here, yet the second body's
                                         // contact must already be skipped in this pass.
                                         w.world.Destroy(second);
                                       },
                                       {"Zone enter First", "First enter Zone"}},
                    DuringDispatchCase{
                        "DeactivateOtherBody",
                        [](ComponentWorld&, GameObject&, GameObject& second) { second.SetActive(false); },
                        {"Zone enter First", "First enter Zone"}},
                    DuringDispatchCase{"DisableZoneCollider",
                                       [](ComponentWorld&, GameObject& zone, GameObject&) {
                                         // "First enter Zone" is still expected: the contact being
                                         // delivered is finished on both sides even though the
                                         // zone's collider is now off, and it is the next contact
                                         // that is dropped.
                                         zone.GetComponent<Collider>()->SetEnabled(false);
                                       },
                                       {"Zone enter First", "First enter Zone"}},
                    DuringDispatchCase{"DestroyOtherCollider",
                                       [](ComponentWorld& w, GameObject&, GameObject& second) {
                                         // The second object and its recorder stay alive; losing
                                         // the collider alone is enough to cancel the contact.
                                         w.world.Destroy(*second.GetComponent<Collider>());
                                       },
                                       {"Zone enter First", "First enter Zone"}},
                    DuringDispatchCase{
                        "NothingChanges",
                        [](ComponentWorld&, GameObject&, GameObject&) {},
                        {"Zone enter First", "First enter Zone", "Zone enter Second", "Second enter Zone"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The zone's first listener changes the zone's own components while one contact is delivered:
// what it destroyed hears nothing more, what it added hears from the next contact on.
struct SiblingCase {
  const char* name;
  std::function<void(ComponentWorld&, GameObject& zone, ContactRecorder& second)> onEnter;
  Log expected;
};

class SiblingsDuringDelivery : public testing::TestWithParam<SiblingCase> {};

// Two recorders sit on the zone and write the same text, so the log tells how many listeners heard
// a hook, not which. The mover has no recorder and adds no lines.
TEST_P(SiblingsDuringDelivery, OnlyTheLiveComponentsHearIt) {
  ComponentWorld w;
  GameObject& zone = w.Zone("Zone", {0, 1, 0});
  ContactRecorder& first = *zone.GetComponent<ContactRecorder>();
  ContactRecorder& second = w.Record(zone);
  GameObject& mover = w.Object("Mover", {10, 0, 0});
  w.Character(mover);
  w.Step();
  bool fired = false;
  // Set on the recorder that hears first, so the second has not yet been told when the change is
  // made.
  first.onEnter = [&](Collider&) {
    if (fired) return;
    fired = true;
    GetParam().onEnter(w, zone, second);
  };
  mover.transform().SetPosition({0, 0, 0});
  w.Step();
  mover.transform().SetPosition({10, 0, 0});
  // After the single enter step this brings the exit, which shows who is still listening once the
  // change has taken effect.
  w.Step(2);
  EXPECT_EQ(w.contacts, GetParam().expected);
}

// Counting lines: with the later recorder destroyed, one enter and one exit; with one added, two
// enters, since the new one misses the current contact, then three exits; with the zone
// deactivated, one enter and nothing after, as the second recorder is cut off and no exit is sent;
// unchanged, two and two.
INSTANTIATE_TEST_SUITE_P(
    Hooks, SiblingsDuringDelivery,
    testing::Values(
        SiblingCase{"DestroyALaterOne",
                    [](ComponentWorld& w, GameObject&, ContactRecorder& second) { w.world.Destroy(second); },
                    {"Zone enter Mover", "Zone exit Mover"}},
        SiblingCase{"AddOne",
                    [](ComponentWorld& w, GameObject& zone, ContactRecorder&) { w.Record(zone); },
                    {"Zone enter Mover", "Zone enter Mover", "Zone exit Mover", "Zone exit Mover",
                     "Zone exit Mover"}},
        SiblingCase{"DeactivateTheZone",
                    [](ComponentWorld&, GameObject& zone, ContactRecorder&) { zone.SetActive(false); },
                    {"Zone enter Mover"}},
        SiblingCase{"NothingChanges",
                    [](ComponentWorld&, GameObject&, ContactRecorder&) {},
                    {"Zone enter Mover", "Zone enter Mover", "Zone exit Mover", "Zone exit Mover"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A collider whose transform is left alone costs the physics phase next to nothing; whatever
// changes where it stands, on its own transform or any ancestor's, reaches the world all the same.
struct PlacementCase {
  const char* name;
  Vec3 grandparentAt;
  Vec3 parentLocal;
  Vec3 boxLocal;  // all three place the box outside the zone at first
  // Must bring the box into the zone by changing a transform, without touching the collider or the
  // body.
  std::function<void(Transform& box, Transform& parent, Transform& grandparent)> intoTheZone;
};

class ColliderFollowsItsTransforms : public testing::TestWithParam<PlacementCase> {};

TEST_P(ColliderFollowsItsTransforms, IntoTheZoneAndOutAgain) {
  const PlacementCase& c = GetParam();
  ComponentWorld w;
  w.Zone("Zone", {0, 1, 0});
  GameObject& grandparent = w.Object("Grandparent", c.grandparentAt);
  GameObject& parent = w.Object("Parent", {0, 0, 0}, &grandparent.transform());
  // Object takes a world position, so the local offsets of the case are set in a second call, for
  // the parent here and for the box below.
  parent.transform().SetLocalPosition(c.parentLocal);
  GameObject& box = w.Object("Box", {0, 0, 0}, &parent.transform());
  box.transform().SetLocalPosition(c.boxLocal);
  w.Box(box, {0.5f, 0.5f, 0.5f});
  // Without a body the box would touch no trigger, and kinematic keeps it where its transforms put
  // it.
  box.AddComponent<Rigidbody>().isKinematic = true;
  // Several steps without a change, so the following move has to be noticed on a collider that has
  // been standing still.
  w.Step(3);
  ASSERT_TRUE(w.contacts.empty());
  c.intoTheZone(box.transform(), parent.transform(), grandparent.transform());
  w.Step();
  EXPECT_EQ(w.contacts, (Log{"Zone enter Box"}));
  // Leaves by the box's own world position, whichever transform brought it in, so 10 m along Z
  // clears the zone in each case.
  box.transform().SetPosition(box.transform().position() + Vec3(0, 0, 10));
  w.Step();
  EXPECT_EQ(w.contacts, (Log{"Zone enter Box", "Zone exit Box"}));
}

// The six cases start the box at world (6, 1, 0), reached through different splits between
// grandparent, parent and box, and differ in the transform that brings it in.
INSTANTIATE_TEST_SUITE_P(Changes, ColliderFollowsItsTransforms,
                         testing::Values(PlacementCase{"OwnPosition",
                                                       {0, 0, 0},
                                                       {0, 0, 0},
                                                       {6, 1, 0},
                                                       [](Transform& t, Transform&, Transform&) {
                                                         t.SetPosition({0, 1, 0});
                                                       }},
                                         PlacementCase{"OwnLocalPosition",
                                                       {0, 0, 0},
                                                       {0, 0, 0},
                                                       {6, 1, 0},
                                                       [](Transform& t, Transform&, Transform&) {
                                                         t.SetLocalPosition({0, 1, 0});
                                                       }},
                                         PlacementCase{"ParentMoved",
                                                       {0, 0, 0},
                                                       {0, 0, 0},
                                                       {6, 1, 0},
                                                       [](Transform&, Transform& p, Transform&) {
                                                         // The box's local x of 6 and the parent's -6 add up
                                                         // to world x = 0.
                                                         p.SetPosition({-6, 0, 0});
                                                       }},
                                         PlacementCase{"GrandparentTurned",
                                                       {3, 0, 0},
                                                       {0, 0, 0},
                                                       {3, 1, 0},
                                                       [](Transform&, Transform&, Transform& g) {
                                                         // The box is 3 m along X from a grandparent at x =
                                                         // 3. Half a turn about Y makes that offset -3, so
                                                         // the box moves from x = 6 to x = 0.
                                                         g.SetEulerAngles({0, 180, 0});
                                                       }},
                                         PlacementCase{"ParentScaled",
                                                       {0, 0, 0},
                                                       {0, 0, 0},
                                                       {6, 1, 0},
                                                       [](Transform&, Transform& p, Transform&) {
                                                         // Scaling the parent shrinks the child's offset from
                                                         // 6 to 0.6 along X, which brings the box in although
                                                         // no position was set.
                                                         p.SetLocalScale({0.1f, 1, 1});
                                                       }},
                                         PlacementCase{"ReparentedKeepingItsLocalPose",
                                                       {0, 0, 0},
                                                       {6, 0, 0},
                                                       {0, 1, 0},
                                                       [](Transform& t, Transform&, Transform& g) {
                                                         // False keeps the local pose (0, 1, 0) instead of
                                                         // the world one. Without the parent's offset of 6
                                                         // the box lands at world (0, 1, 0); keeping the
                                                         // world pose would leave it outside.
                                                         t.SetParent(&g, false);
                                                       }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TriggerComponents, ReparentedUnderABodyItBecomesPartOfIt) {
  ComponentWorld w;
  w.Zone("Zone", {0, 1, 0});
  GameObject& carrier = w.Object("Carrier", {0, 0, 5});
  carrier.AddComponent<Rigidbody>().isKinematic = true;
  GameObject& box = w.Object("Box", {0, 1, 0});
  BoxCollider& collider = w.Box(box, {0.5f, 0.5f, 0.5f});
  w.Step();
  EXPECT_TRUE(w.contacts.empty());  // a bare collider inside the zone
  // The box keeps its world place inside the zone, and the carrier stands 5 m away. What starts
  // the contact is that the collider now belongs to a body, not a movement.
  box.transform().SetParent(&carrier.transform());
  w.Step();
  EXPECT_EQ(collider.bodyKind(), BodyKind::Kinematic);
  EXPECT_EQ(w.contacts, (Log{"Zone enter Box"}));
  box.transform().SetParent(nullptr);
  w.Step(2);
  EXPECT_EQ(collider.bodyKind(), BodyKind::None);
  // No longer a body, the contact no longer holds.
  EXPECT_EQ(w.contacts, (Log{"Zone enter Box", "Zone exit Box"}));
}

TEST(TriggerComponents, PartsOfOneBodyNeverTouchEachOther) {
  ComponentWorld w;
  GameObject& player = w.Object("Player", {0, 0, 0});
  w.Character(player);
  w.Record(player);
  // The sphere of radius 1.5 reaches z = 1.5 towards the zone centred at 2.5. The player has a
  // recorder too, so a contact between it and its own reach would add lines to the log.
  GameObject& reach = w.Object("Reach", {0, 1, 0}, &player.transform());
  auto& sphere = reach.AddComponent<SphereCollider>();
  sphere.isTrigger = true;
  sphere.radius = 1.5f;
  w.Record(reach);
  // Created after the reach on purpose: the order of creation decides which of the two triggers is
  // heard first.
  w.Zone("Zone", {0, 1, 2.5f});
  w.Step(3);
  // The reach trigger is a part of the player's body: it touches the zone, never the player. Of
  // two triggers the one created first is the contact's trigger side, heard first.
  EXPECT_EQ(w.contacts, (Log{"Reach enter Zone", "Zone enter Reach"}));
}

TEST(TriggerComponents, HookSeesTheOtherColliderComponent) {
  ComponentWorld w;
  GameObject& zone = w.Zone("Zone", {0, 1, 0});
  GameObject& mover = w.Object("Mover", {0, 0, 0});
  CharacterController& cc = w.Character(mover);
  Collider* seen = nullptr;
  // Stays null if the hook does not run, so the comparison below also fails when no contact was
  // made.
  zone.GetComponent<ContactRecorder>()->onEnter = [&](Collider& other) { seen = &other; };
  w.Step();
  EXPECT_EQ(seen, &cc);
  EXPECT_EQ(mover.GetComponent<Collider>(), &cc);  // a base lookup finds the controller
}

TEST(TriggerComponents, RaycastHitsSolidCollidersOnTheMaskedLayers) {
  ComponentWorld w;
  w.Floor();
  // A trigger placed between the ray's origin and the crate; the ray must pass through it.
  w.Zone("Zone", {0, 1, 3});
  GameObject& crate = w.Object("Crate", {0, 1, 6});
  crate.layer = 3;
  BoxCollider& box = w.Box(crate, {2, 2, 2});
  w.Step();
  const Vec3 origin{0, 1, 0};
  // From height 1 this direction meets the floor at z = 1, about 1.41 m along the ray and well
  // short of the crate.
  const Vec3 down = glm::normalize(Vec3{0, -1, 1});
  RayHit hit;
  ASSERT_TRUE(w.physics().Raycast(origin, {0, 0, 1}, 100.0f, ~0u, &hit));
  EXPECT_EQ(hit.collider, &box);
  // The crate is centred at z = 6 and 2 m deep, so its near face is at 5 and its normal points
  // back along -Z.
  EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
  // The mask has the bit of every layer but 3, the crate's. The level ray runs parallel to the
  // floor, so nothing is left to hit; null is passed because the details are not wanted.
  EXPECT_FALSE(w.physics().Raycast(origin, {0, 0, 1}, 100.0f, ~(1u << 3), nullptr));
  ASSERT_TRUE(w.physics().Raycast(origin, down, 100.0f, ~(1u << 3), &hit));
  EXPECT_EQ(hit.collider->gameObject().name, "Floor");
}

}  // namespace
}  // namespace engine

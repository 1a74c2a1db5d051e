// The build animation and house parts: children dropping into place one after another, parts
// that show when the player walks into them and stay shown across a restart.
#include <gtest/gtest.h>

#include "engine/camera/virtual_camera.hpp"
#include "engine/storage/key_value_store.hpp"
#include "game/build/constructor.hpp"
#include "game/build/house_part.hpp"
#include "tests/game/money/money_rig.hpp"

using engine::Vec3;
using money_test::MoneyRig;
using money_test::Near;

namespace {

// Pairs the component with its parts in creation order, so children[i] is the part whose finished
// position is Place(i). The pointers stay owned by the rig's world, so a Frame must not be used
// after its rig is gone.
struct Frame {
  game::Constructor* c;
  std::vector<engine::GameObject*> children;
};

// Children are created inactive, so a test that later finds one active knows that Build or Show
// switched it on. The stats are read below as a drop of 0.5 s, 0.25 s between starts and a height
// of 4.
Frame AddConstructor(MoneyRig& rig, int children) {
  engine::World& w = rig.world();
  engine::GameObject& root = w.CreateObject("Gazebo");
  root.transform().SetPosition({5.0f, 0.0f, 5.0f});
  Frame f;
  f.c = &root.AddComponent<game::Constructor>();
  f.c->stats = {0.5f, 0.25f, 4.0f};
  for (int i = 0; i < children; ++i) {
    engine::GameObject& child = w.CreateObject("Part" + std::to_string(i), &root.transform());
    child.transform().SetLocalPosition({static_cast<float>(i), 0.5f, 0.0f});
    child.SetActive(false);
    f.children.push_back(&child);
  }
  return f;
}

// World position of a part at rest: the root at (5, 0, 5) plus the local (i, 0.5, 0), so Place(2)
// is (7, 0.5, 5). It must be changed together with the positions in AddConstructor.
Vec3 Place(int i) { return {5.0f + static_cast<float>(i), 0.5f, 5.0f}; }

TEST(Constructor, ChildrenDropFromMaxHeightOneIntervalApartAndAreAllInPlaceAtTheEnd) {
  MoneyRig rig;
  Frame f = AddConstructor(rig, 4);
  rig.t.Step();
  f.c->Build();
  EXPECT_TRUE(f.children[0]->activeSelf());
  // The first child is lifted inside Build itself, with no frame in between: its place is at y
  // 0.5, so it starts at 4.5.
  EXPECT_TRUE(Near(f.children[0]->transform().position(), Place(0) + Vec3(0, 4, 0)));
  EXPECT_FALSE(f.children[1]->activeSelf()) << "a child waits for its turn";
  for (int i = 1; i < 4; ++i) {
    SCOPED_TRACE(i);
    rig.t.Advance(0.25);
    EXPECT_TRUE(f.children[i]->activeSelf());
    // The start height is 4.5; the bound of 4.0 leaves room for a short fall within the step that
    // activated the child.
    EXPECT_GT(f.children[i]->transform().position().y, 4.0f) << "it starts high above its place";
    if (i + 1 < 4) {
      EXPECT_FALSE(f.children[i + 1]->activeSelf());
    }
  }
  rig.t.Advance(0.55);  // the last drop started at 0.75 s and lasts 0.5 s
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Near(f.children[i]->transform().position(), Place(i), 1e-4f)) << i;
}

TEST(Constructor, WithoutChildrenItEndsAtOnceAndBuildingAgainLiftsEveryChildAgain) {
  MoneyRig rig;
  Frame empty = AddConstructor(rig, 0);
  rig.t.Step();
  // With zero children there is no part to look at, so this half passes when Build and the
  // following frame simply run through.
  empty.c->Build();
  rig.t.Step();
  Frame f = AddConstructor(rig, 2);
  rig.t.Step();
  f.c->Build();
  // The second of two children starts at 0.25 s and lands at 0.75 s, so the first build is over
  // before the next one begins.
  rig.t.Advance(1.0);
  f.c->Build();
  // A child that already stands in place is lifted again at once, from 0.5 back to 4.5, and not
  // left where the first build put it.
  EXPECT_TRUE(Near(f.children[0]->transform().position(), Place(0) + Vec3(0, 4, 0)));
  rig.t.Advance(1.0);
  EXPECT_TRUE(Near(f.children[1]->transform().position(), Place(1), 1e-4f));
}

TEST(Constructor, AChildDestroyedMidBuildIsSkipped) {
  MoneyRig rig;
  Frame f = AddConstructor(rig, 3);
  rig.t.Step();
  f.c->Build();
  // The child goes before its turn at 0.25 s, so the running build has to step over it and still
  // reach child 2 at 0.5 s. f.children[1] must not be read after this.
  rig.world().Destroy(*f.children[1]);
  rig.t.Advance(1.0);
  EXPECT_TRUE(f.children[2]->activeSelf());
}

TEST(Constructor, ABuildShowsItsCameraForItsShowTimeAndAShowInPlaceDoesNot) {
  MoneyRig rig;
  Frame f = AddConstructor(rig, 2);
  engine::GameObject& camObject = rig.world().CreateObject("ShowCam");
  auto& cam = camObject.AddComponent<engine::VirtualCamera>();
  // Switched off by hand first, so an active camera later can only mean that the constructor
  // turned it on.
  camObject.SetActive(false);
  f.c->showCamera = &cam;
  f.c->showTime = 1.0f;
  rig.t.Step();
  // Show is the counterpart of Build for something already owned: it activates all children at
  // their places in the same call, with no drop and no camera.
  f.c->Show();
  EXPECT_FALSE(camObject.activeSelf()) << "already standing: nothing to watch";
  EXPECT_TRUE(f.children[0]->activeSelf() && f.children[1]->activeSelf());
  EXPECT_TRUE(Near(f.children[1]->transform().position(), Place(1), 1e-4f)) << "in place at once";
  f.c->Build();
  EXPECT_TRUE(camObject.activeSelf());
  // Sampled at 0.9 s and 1.1 s, on either side of the show time of 1 s.
  rig.t.Advance(0.9);
  EXPECT_TRUE(camObject.activeSelf());
  rig.t.Advance(0.2);
  EXPECT_FALSE(camObject.activeSelf()) << "the view goes back after the show time";
}

// Returns the mesh object and hands the component out through part. The trigger box is 2 units
// wide with its centre at height 1, so it reaches from -1 to 1 in x and z and from 0 to 2 in y
// around the object.
engine::GameObject* AddHousePart(MoneyRig& rig, const std::string& name, game::HousePart** part) {
  engine::World& w = rig.world();
  engine::GameObject& go = w.CreateObject(name);
  // Kept inactive while it is wired, so the part first becomes active with its trigger sized and
  // its mesh already set.
  go.SetActive(false);
  auto& trigger = go.AddComponent<engine::BoxCollider>();
  trigger.isTrigger = true;
  trigger.size = {2.0f, 2.0f, 2.0f};
  trigger.center = {0.0f, 1.0f, 0.0f};
  *part = &go.AddComponent<game::HousePart>();
  engine::GameObject& mesh = w.CreateObject("Mesh", &go.transform());
  (*part)->mesh = &mesh;
  go.SetActive(true);
  return &mesh;
}

TEST(HousePart, WalkingInShowsTheMeshLeavingKeepsItAndItIsShownAgainAfterARestart) {
  testing_support::TempFolder folder;
  // The store is opened outside the inner block, so it outlives the first rig and both runs work
  // on the same data.
  auto store = engine::KeyValueStore::Open(folder.File("save.db"));
  {
    MoneyRig rig(store.get());
    game::HousePart* part = nullptr;
    engine::GameObject* mesh = AddHousePart(rig, "Porch", &part);
    rig.t.Step();
    EXPECT_FALSE(mesh->activeSelf()) << "hidden at start";
    rig.PlacePlayer({0.0f, 0.0f, 0.0f});
    rig.t.Step();
    EXPECT_TRUE(mesh->activeSelf());
    rig.PlacePlayer(money_test::kPlayerAway);
    rig.t.Step();
    EXPECT_TRUE(mesh->activeSelf());
    part->Save();
    rig.t.Step();
  }
  MoneyRig rig(store.get());
  game::HousePart* part = nullptr;
  // The same name as in the first run is needed to find the stored state; "Shed" below has nothing
  // stored under its name.
  engine::GameObject* mesh = AddHousePart(rig, "Porch", &part);
  part->Load();  // the save handler may load before the part's start hook
  rig.t.Step();
  EXPECT_TRUE(mesh->activeSelf());
  game::HousePart* other = nullptr;
  engine::GameObject* unseen = AddHousePart(rig, "Shed", &other);
  rig.t.Step();
  other->Load();
  EXPECT_FALSE(unseen->activeSelf()) << "nothing stored: hidden, as at start";
}

TEST(HousePart, AContactWithoutThePlayerShowsNothing) {
  MoneyRig rig;
  game::HousePart* part = nullptr;
  engine::GameObject* mesh = AddHousePart(rig, "Porch", &part);
  engine::GameObject& box = rig.world().CreateObject("Crate");
  // The crate stands inside the trigger box, whose height runs from 0 to 2, so there is an overlap
  // to report and the part has to tell it from the player's.
  box.transform().SetPosition({0.0f, 0.5f, 0.0f});
  box.AddComponent<engine::CharacterController>();
  rig.t.Step(3);
  EXPECT_FALSE(mesh->activeSelf());
}

}  // namespace

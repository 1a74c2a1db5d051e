/*
 * Exercises the plain stacker: where its slots lie, what a touch does at once and what waits for
 * the landing, and how items leave again. A touched item is re-parented to the player's stack,
 * announced through OnPikcupAction and moved to its slot. GetLastPickup takes the top item and
 * announces it through OnDropAction, while GetPickup takes by type and announces nothing. Both
 * actions are shared by all stackers, so listeners are subscribed through popUp and go when its
 * world does. Tests that check where carried items sit first advance past kTransfer, since items
 * are in flight until then.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/carry/carry_fixture.hpp"

using namespace engine;
using carry_testing::CarryFixture;
using carry_testing::Grid;
using game::Pickupable;
using game::Stacker;

namespace {

// Compares axis by axis so that a failure shows which one is off, and lets the test go on
// afterwards.
void ExpectNear(Vec3 actual, Vec3 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

class StackerTest : public CarryFixture {
 protected:
  // Every pick-up of any stacker during the test, in order; the subscription ends with the world.
  void RecordPickups() {
    Stacker::OnPikcupAction.Subscribe(*popUp, [this](Pickupable& p) { picked.push_back(&p); });
  }
  std::vector<Pickupable*> picked;
};

}  // namespace

TEST_F(StackerTest, SlotsFillRowsThenRowsBackwardsThenLayersUp) {
  struct Case {
    const char* name;
    game::StackerStats grid;
    std::vector<Vec3> slots;
  };
  // The slots follow x = (column - (sizeX - 1) / 2) * 0.5, y = layer * 0.3 and z = -row * 0.4,
  // with the index running over columns, then rows, then layers. In the 2 x 2 grid, index 3 is
  // column 1 of row 1, at (0.25, 0, -0.4), and index 4 opens layer 1 at (-0.25, 0.3, 0).
  const std::vector<Case> cases = {
      {"2x1", Grid(2, 1, 2), {{-0.25f, 0, 0}, {0.25f, 0, 0}, {-0.25f, 0.3f, 0}, {0.25f, 0.3f, 0}}},
      {"1x1 column", Grid(1, 1, 3), {{0, 0, 0}, {0, 0.3f, 0}, {0, 0.6f, 0}}},
      {"odd row has a middle", Grid(3, 1, 1), {{-0.5f, 0, 0}, {0, 0, 0}, {0.5f, 0, 0}}},
      {"even row has none", Grid(4, 1, 1), {{-0.75f, 0, 0}, {-0.25f, 0, 0}, {0.25f, 0, 0}, {0.75f, 0, 0}}},
      {"rows go back",
       Grid(2, 2, 2),
       {{-0.25f, 0, 0}, {0.25f, 0, 0}, {-0.25f, 0, -0.4f}, {0.25f, 0, -0.4f}, {-0.25f, 0.3f, 0}}},
  };
  for (const Case& c : cases) {
    Stacker& s = MakeStacker<Stacker>(c.name, world().CreateObject("Holder").transform(), c.grid);
    for (size_t i = 0; i < c.slots.size(); ++i) {
      SCOPED_TRACE(testing::Message() << c.name << " slot " << i);
      // The stack is empty here, so a slot depends on the index and the grid and not on what is
      // carried.
      ExpectNear(s.GetPickupPosition(static_cast<int>(i)), c.slots[i], "slot");
    }
  }
}

TEST_F(StackerTest, TouchedItemsJumpUprightIntoTheNextSlotAndLandWithTheEffect) {
  MakePlayer(Grid(2, 1, 2));
  Pickupable& a = MakeItem("A", {3, 0, 0});
  Pickupable& b = MakeItem("B", {0, 0, 4});
  Pickupable& c = MakeItem("C", {-2, 0, 1});
  RecordPickups();
  Step();

  for (Pickupable* p : {&a, &b, &c}) {
    // Read before the touch because re-parenting has to change the local position for the world
    // position to stay. An item that snapped to the stack would fail the comparison below.
    const Vec3 before = p->transform().position();
    Touch(*p);
    // Taken at once: under the stack, where it was, its collider off so it raises no more contacts.
    EXPECT_EQ(p->transform().parent(), &itemStack->transform()) << p->name();
    ExpectNear(p->transform().position(), before, "world position kept at the pick-up");
    EXPECT_FALSE(p->collider->enabled()) << p->name();
  }
  EXPECT_EQ(picked, (std::vector<Pickupable*>{&a, &b, &c}));
  EXPECT_TRUE(Playing("resourceReceive").empty()) << "the effect waits for the landing";

  Advance(kTransfer + 0.05);
  // With two columns and one row, the third item has index 2 and opens the second layer, at height
  // 0.3.
  const Vec3 slots[] = {{-0.25f, 0, 0}, {0.25f, 0, 0}, {-0.25f, 0.3f, 0}};
  int i = 0;
  for (Pickupable* p : {&a, &b, &c}) {
    SCOPED_TRACE(p->name());
    ExpectNear(p->transform().localPosition(), slots[i++], "slot");
    EXPECT_LT(Angle(p->transform().localRotation(), Quat(1, 0, 0, 0)), 0.5f);
    EXPECT_EQ(Playing("resourceReceive", &p->transform()).size(), 1u) << "effect travels with the item";
  }
  EXPECT_EQ(itemStack->pickups.size(), 3u);
  EXPECT_FALSE(PopUpShown());
}

TEST_F(StackerTest, FullStackRefusesTheFifthItemWithThePopUpAndTakesItOnALaterTouch) {
  MakePlayer(Grid(1, 1, 4));
  std::vector<Pickupable*> items;
  for (int i = 0; i < 5; ++i)
    items.push_back(&MakeItem<Pickupable>("Item" + std::to_string(i), {float(i), 0, 3}));
  RecordPickups();
  Step();
  for (int i = 0; i < 4; ++i) Touch(*items[i]);
  EXPECT_FALSE(PopUpShown());

  Pickupable& fifth = *items[4];
  const Vec3 where = fifth.transform().position();
  Touch(fifth);
  EXPECT_TRUE(PopUpShown());
  EXPECT_EQ(itemStack->pickups.size(), 4u);
  EXPECT_EQ(picked.size(), 4u);
  EXPECT_EQ(fifth.transform().parent(), nullptr);
  // A taken item has its collider switched off. The refused one must keep its collider on, or the
  // player could not meet it again.
  EXPECT_TRUE(fifth.collider->enabled());
  // Long enough to expose a jump that was started in spite of the refusal.
  Advance(0.5);
  ExpectNear(fifth.transform().position(), where, "the refused item stays put");

  // Once a station has taken one, the next touch of the refused item succeeds.
  ASSERT_EQ(itemStack->GetLastPickup(), items[3]);
  Touch(fifth);
  EXPECT_EQ(itemStack->pickups.back(), &fifth);
  EXPECT_EQ(itemStack->pickups.size(), 4u);
}

TEST_F(StackerTest, PickUpSoundPlaysOnlyForItemsThatAskForIt) {
  MakePlayer(Grid(1, 1, 4));
  Pickupable& quiet = MakeItem("Quiet", {1, 0, 0}, /*playSound=*/false);
  Pickupable& loud = MakeItem("Loud", {2, 0, 0}, /*playSound=*/true);
  Step();
  Touch(quiet);
  EXPECT_EQ(Plays("pickUp_2"), 0);
  Touch(loud);
  EXPECT_EQ(Plays("pickUp_2"), 1);
  EXPECT_EQ(Plays("pickUp_1"), 0) << "the customer sound is for customers";
}

TEST_F(StackerTest, DropListenersSeeTheHandedOutItemStillCounted) {
  MakePlayer(Grid(1, 1, 4));
  Pickupable& only = MakeItem("Only", {1, 0, 0});
  Step();
  Touch(only);
  std::vector<size_t> countsSeen;
  std::vector<Pickupable*> dropped;
  Stacker::OnDropAction.Subscribe(*popUp, [&](Pickupable& p) {
    // The count has to be read inside the listener: it is 1 during the announcement and 0 once
    // GetLastPickup has returned.
    countsSeen.push_back(itemStack->pickups.size());
    dropped.push_back(&p);
  });

  EXPECT_EQ(itemStack->GetLastPickup(), &only);
  EXPECT_EQ(countsSeen, std::vector<size_t>{1});
  EXPECT_EQ(dropped, std::vector<Pickupable*>{&only});
  EXPECT_FALSE(itemStack->HasItems());
  EXPECT_EQ(only.transform().parent(), &itemStack->transform()) << "the caller re-parents it";

  EXPECT_EQ(itemStack->GetLastPickup(), nullptr);
  EXPECT_EQ(countsSeen.size(), 1u) << "an empty stack raises nothing";
}

// A drop listener that itself takes the top (a second station served from the announcement)
// gets the announced item; the outer call then hands out the next one, announced in its turn,
// never the same item twice.
TEST_F(StackerTest, ATakeFromInsideADropListenerNeverHandsOneItemOutTwice) {
  MakePlayer(Grid(1, 1, 4));
  Pickupable& bottom = MakeItem("Bottom", {1, 0, 0});
  Pickupable& top = MakeItem("Top", {2, 0, 0});
  Step();
  Touch(bottom);
  Touch(top);
  std::vector<Pickupable*> announced;
  Pickupable* takenInside = nullptr;
  Stacker::OnDropAction.Subscribe(*popUp, [&](Pickupable& p) {
    announced.push_back(&p);
    // Only the first announcement takes an item. The nested GetLastPickup announces as well and so
    // re-enters this listener; without the condition it would go on taking until the stack was
    // empty.
    if (announced.size() == 1) takenInside = itemStack->GetLastPickup();
  });

  Pickupable* takenOutside = itemStack->GetLastPickup();
  EXPECT_EQ(takenInside, &top);
  EXPECT_EQ(takenOutside, &bottom);
  // The outer call announces Top, then the nested call announces Top again and takes it. Back in
  // the outer call Top is gone, so Bottom is announced and handed out, which gives three
  // announcements for two items.
  EXPECT_EQ(announced, (std::vector<Pickupable*>{&top, &top, &bottom}));
  EXPECT_FALSE(itemStack->HasItems());
}

// An item destroyed while carried leaves a gap; the next item must not land in the slot of
// the one still on top (two items in one place), so the gap closes as the item goes.
TEST_F(StackerTest, AnItemDestroyedWhileCarriedClosesItsGapBeforeTheNextPickUp) {
  MakePlayer(Grid(1, 1, 4));
  Pickupable& a = MakeItem("A", {1, 0, 0});
  Pickupable& b = MakeItem("B", {2, 0, 0});
  Pickupable& c = MakeItem("C", {3, 0, 0});
  Pickupable& d = MakeItem("D", {4, 0, 0});
  Step();
  Touch(a);
  Touch(b);
  Touch(c);
  Advance(kTransfer + 0.05);
  world().Destroy(b.gameObject());
  // Lets the destruction take effect and the stack close up. C moves from index 2 to index 1, and
  // D then gets index 2, at height 0.6, where C had been.
  Step();
  Touch(d);
  Advance(kTransfer + 0.05);
  ASSERT_EQ(itemStack->pickups.size(), 3u);
  EXPECT_EQ(itemStack->pickups[1].Get(), &c);
  for (size_t i = 0; i < itemStack->pickups.size(); ++i)
    ExpectNear(itemStack->pickups[i]->transform().localPosition(), itemStack->GetPickupPosition(int(i)),
               "every item sits in its own slot");
}

TEST_F(StackerTest, GetPickupTakesTheTopmostOfItsTypeAndClosesTheGapAtOnce) {
  using T = Pickupable::Type;
  struct Case {
    const char* name;
    std::vector<T> stack;
    int expected;  // index taken, -1 for none
  };
  const std::vector<Case> cases = {
      {"basic, humanoid, basic", {T::basic, T::humanoid, T::basic}, 1},
      {"humanoid, basic, humanoid", {T::humanoid, T::basic, T::humanoid}, 2},
      {"no humanoid", {T::basic, T::basic}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh world also ends the listener of the previous case, which had captured a `drops`
    // variable that no longer exists.
    Rebuild();
    MakePlayer(Grid(1, 1, 4));
    std::vector<Pickupable*> items;
    for (size_t i = 0; i < c.stack.size(); ++i) {
      items.push_back(&MakeItem("I" + std::to_string(i), {float(i), 0, 2}));
      items.back()->type = c.stack[i];
    }
    Step();
    for (Pickupable* p : items) Touch(*p);
    Advance(kTransfer + 0.05);  // every jump has landed
    int drops = 0;
    Stacker::OnDropAction.Subscribe(*popUp, [&](Pickupable&) { ++drops; });

    Pickupable* got = itemStack->GetPickup(T::humanoid);
    // Taking by type raises no drop event, unlike GetLastPickup, so code that listens for drops
    // does not hear of it.
    EXPECT_EQ(drops, 0);
    // A search that finds nothing returns null and must leave the stack as it was.
    if (c.expected < 0) {
      EXPECT_EQ(got, nullptr);
      EXPECT_EQ(itemStack->pickups.size(), items.size());
      continue;
    }
    EXPECT_EQ(got, items[c.expected]);
    ASSERT_EQ(itemStack->pickups.size(), items.size() - 1);
    // No Step runs between GetPickup and this check, so an item moved by a tween would still be at
    // its old height. In the first case the item from index 2 must already be at 0.3 and not at
    // 0.6.
    for (size_t i = 0; i < itemStack->pickups.size(); ++i)
      ExpectNear(itemStack->pickups[i]->transform().localPosition(), itemStack->GetPickupPosition(int(i)),
                 "each remaining item sits in its new slot without a tween");
  }
}

TEST_F(StackerTest, AColliderWhosePickupableSitsOnAParentIsNotPickedUp) {
  MakePlayer();
  GameObject& crate = world().CreateObject("Crate");
  crate.AddComponent<Pickupable>();
  GameObject& lid = world().CreateObject("Lid", &crate.transform());
  // The lid has a collider but no Pickupable of its own. A lookup that climbed to the parent would
  // find the crate and carry it off.
  Collider& lidCollider = lid.AddComponent<BoxCollider>();
  RecordPickups();
  Step();
  Touch(lidCollider);
  EXPECT_TRUE(picked.empty());
  EXPECT_FALSE(itemStack->HasItems());
  EXPECT_EQ(crate.transform().parent(), nullptr);
}

TEST_F(StackerTest, SharedStatsReplaceTheStackersUnlessOverridden) {
  MakePlayer(Grid(2, 1, 3));
  Stacker& shared = MakeStacker<Stacker>("Shared", world().CreateObject("Holder").transform(), Grid(3, 3, 9));
  // Set before the Step, after which the shared grid must be in place.
  shared.overrideStats = false;
  Step();
  const game::GeneralData* general = game::DataManager::GetGeneralData();
  ASSERT_NE(general, nullptr);
  const game::StackerStats& data = general->stacker;
  // The stacker's own grid gives 3 x 3 x 9 = 81. If the shared data gave 81 as well, the next
  // check would pass even with nothing copied.
  ASSERT_NE(data.sizeX * data.sizeZ * data.maxHeight, 81)
      << "the shared grid must differ from the stacker's own";
  EXPECT_EQ(shared.Capacity(), data.sizeX * data.sizeZ * data.maxHeight);
  EXPECT_EQ(itemStack->Capacity(), 6) << "an overriding stacker keeps its own grid";
}

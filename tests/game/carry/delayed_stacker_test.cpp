/*
 * Checks that a touched item joins the stack only once a cooldown ring has filled for it. Each
 * scene starts with MakeDelayedPlayer, which sets the player, stack and ring template that the
 * touches and helpers rely on. Touch and Leave then drive the player's trigger hooks, Step and
 * Advance move the clock, and the pick-up event writes the landing time into pickedAt, which the
 * tests compare with kCoolDown. Single mode is observed through remainingPickup and pickupsQueue,
 * multiple mode through pickupsDict and usedCooldowns. The MidRing cases run in both modes and
 * hide or switch the stack while a ring is part full.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "game/carry/cooldown.hpp"
#include "game/carry/delayed_stacker.hpp"
#include "tests/game/carry/carry_fixture.hpp"

using namespace engine;
using carry_testing::CarryFixture;
using carry_testing::Grid;
using game::Cooldown;
using game::DelayedStacker;
using game::Pickupable;

namespace {

class DelayedStackerTest : public CarryFixture {
 protected:
  // In seconds. The literal waits in the tests are picked against it: 0.5 leaves a ring a third
  // full, while 2.0 or more outlasts a complete fill, so an item still unstacked by then was not
  // being served.
  static constexpr float kCoolDown = 1.5f;

  // The player carries one delayed stack; its ring template waits, hidden, in a canvas.
  DelayedStacker& MakeDelayedPlayer(bool multiple, int capacity) {
    // Stands in for MakePlayer, with only the item stack wired up; MidRing adds a customer stack
    // itself.
    GameObject& obj = world().CreateObject("Player");
    player = &obj.AddComponent<game::Player>();
    GameObject& stacks = world().CreateObject("Stacks", &obj.transform());
    delayed = &MakeStacker<DelayedStacker>("DelayedStack", stacks.transform(), Grid(1, 1, capacity));
    delayed->enableMultiplePickup = multiple;
    player->item_stacker = delayed;
    itemStack = delayed;

    GameObject& canvas = world().CreateObject("Canvas");
    GameObject& ringObj = world().CreateObject("Ring", &canvas.transform());
    // The template starts switched off, so a ring seen active later was turned on by the stack.
    ringObj.SetActive(false);
    // The tilt is deliberate: the first test expects an upright ring in use, which would prove
    // nothing had the template been upright already.
    ringObj.transform().SetEulerAngles({0, 0, 30});
    auto& filler = ringObj.AddComponent<Image>();
    auto& group = ringObj.AddComponent<CanvasGroup>();
    ring = &ringObj.AddComponent<Cooldown>();
    ring->filler = &filler;
    ring->canvasGroup = &group;
    ring->coolDown = kCoolDown;
    delayed->cooldown = ring;

    // The event belongs to the Stacker class rather than to one stack, so an entry says that an
    // item was taken and when, not by which stack. Tests that care where it landed also check the
    // item's parent.
    game::Stacker::OnPikcupAction.Subscribe(*delayed,
                                            [this](Pickupable& p) { pickedAt[&p] = world().time.time; });
    return *delayed;
  }

  // Entries are not removed when an item moves on, so this means "was taken at some time in this
  // scene".
  bool Stacked(Pickupable& p) const { return pickedAt.count(&p) > 0; }
  float Fill(const Cooldown& c) const { return c.filler->fillAmount(); }
  bool Shown(const Cooldown& c) const { return c.gameObject().activeSelf(); }
  // Steps until `p` is stacked or `limit` seconds pass; the seconds it took.
  double StepUntilStacked(Pickupable& p, double limit = 5.0) {
    // Measured in world time, not frames, so the result holds for any frame step. Running into the
    // limit is not reported as a failure; callers check Stacked themselves. An item that is
    // already stacked gives 0 without a step.
    const double start = world().time.time;
    while (!Stacked(p) && world().time.time - start < limit) Step();
    return world().time.time - start;
  }
  // Counts inactive rings and the template too, so tests compare the count before and after
  // instead of expecting a fixed number.
  std::vector<Cooldown*> Rings() {
    std::vector<Cooldown*> all;
    world().FindAll<Cooldown>(all, /*includeInactive=*/true);
    return all;
  }
  // Covers multiple mode only, where pickupsDict pairs items with rings. Null means no ring is
  // filling for the item, either because it was refused or because its ring has finished.
  Cooldown* RingOf(Pickupable& p) {
    for (auto& e : delayed->pickupsDict)
      if (e.pickupable == &p) return e.cooldown.Get();
    return nullptr;
  }

  DelayedStacker* delayed = nullptr;
  Cooldown* ring = nullptr;
  // Keyed by address, so it must be emptied whenever the world is rebuilt within a test.
  std::map<Pickupable*, double> pickedAt;
};

}  // namespace

// ---- single mode: one ring, items in order of contact ----------------------------------------

TEST_F(DelayedStackerTest, TheRingFillsOverTheFirstItemThenMovesOnToTheNext) {
  MakeDelayedPlayer(false, 4);
  Pickupable& a = MakeItem("A", {1, 0, 2});
  Pickupable& b = MakeItem("B", {-1, 0, 2});
  Step();
  Touch(a);
  Touch(b);
  EXPECT_TRUE(Shown(*ring));
  EXPECT_EQ(delayed->remainingPickup, &a);
  ASSERT_EQ(delayed->pickupsQueue.size(), 1u);
  EXPECT_EQ(delayed->pickupsQueue[0], &b);

  Advance(1.0);
  EXPECT_FALSE(Stacked(a));
  EXPECT_EQ(a.transform().parent(), nullptr);
  EXPECT_NEAR(Fill(*ring), 1.0f / kCoolDown, 0.02f);
  EXPECT_EQ(ring->transform().parent(), &markers->transform()) << "rings live with the screen markers";
  EXPECT_LT(Angle(ring->transform().rotation(), Quat(1, 0, 0, 0)), 0.01f);

  StepUntilStacked(a);
  ASSERT_TRUE(Stacked(a));
  EXPECT_EQ(a.transform().parent(), &delayed->transform());
  EXPECT_EQ(delayed->remainingPickup, &b) << "straight on to the next item";
  EXPECT_TRUE(delayed->pickupsQueue.empty());
  // The ring must restart from empty for B: 0.05 of a fill is 0.075 s, far below the full ring A
  // has just completed.
  EXPECT_LT(Fill(*ring), 0.05f);
  EXPECT_TRUE(Shown(*ring));

  StepUntilStacked(b);
  EXPECT_TRUE(Stacked(b));
  EXPECT_EQ(delayed->remainingPickup, nullptr);
  // The ring may still be visible right after the last item lands; this wait covers its fade.
  Advance(0.3);
  EXPECT_FALSE(Shown(*ring)) << "faded out once idle";
  EXPECT_EQ(delayed->pickups.size(), 2u);
}

TEST_F(DelayedStackerTest, LeavingTheItemUnderTheRingCancelsItAndServesTheNextAtOnce) {
  MakeDelayedPlayer(false, 4);
  Pickupable& a = MakeItem("A", {1, 0, 2});
  Pickupable& b = MakeItem("B", {-1, 0, 2});
  Step();
  Touch(a);
  Touch(b);
  Advance(0.5);
  Leave(a);
  EXPECT_EQ(delayed->remainingPickup, &b);
  EXPECT_LT(Fill(*ring), 0.05f) << "emptied and started over";

  // B was touched 0.5 s before A was left. Had its time run from the touch, it would land after
  // about 1.0 s instead of the full 1.5 s.
  const double took = StepUntilStacked(b);
  EXPECT_NEAR(took, kCoolDown, 0.03) << "B's ring started when A was left";
  Advance(2.0);
  EXPECT_FALSE(Stacked(a));
  EXPECT_EQ(a.transform().parent(), nullptr);
  EXPECT_TRUE(a.collider->enabled()) << "A waits for the next touch";
}

TEST_F(DelayedStackerTest, LeavingTheOnlyItemEmptiesAndHidesTheRing) {
  MakeDelayedPlayer(false, 4);
  Pickupable& a = MakeItem("A", {1, 0, 2});
  Step();
  Touch(a);
  Advance(0.7);
  Leave(a);
  EXPECT_EQ(delayed->remainingPickup, nullptr);
  // The fill drops to zero at once, whereas hiding is checked only after a further 0.3 s.
  EXPECT_FLOAT_EQ(Fill(*ring), 0.0f);
  Advance(0.3);
  EXPECT_FALSE(Shown(*ring));
  Advance(2.0);
  EXPECT_FALSE(Stacked(a));

  // The ring serves the item again when it is touched again, from empty.
  Touch(a);
  EXPECT_TRUE(Shown(*ring));
  // The first touch had already filled 0.7 s. If that progress were kept, the item would land
  // after about 0.8 s, well under this bound.
  EXPECT_GE(StepUntilStacked(a), kCoolDown - 0.02);
}

// An item can vanish under the ring (a customer sent away, an item cleared by a station). The
// ring's next item must still get a full fill of its own, and the items after it theirs.
TEST_F(DelayedStackerTest, AnItemDestroyedUnderTheRingLeavesTheNextItemsAFullFillEach) {
  MakeDelayedPlayer(false, 4);
  Pickupable& a = MakeItem("A", {1, 0, 2});
  Pickupable& b = MakeItem("B", {-1, 0, 2});
  Pickupable& c = MakeItem("C", {0, 0, 3});
  Step();
  Touch(a);
  Touch(b);
  Advance(0.5);
  world().Destroy(a.gameObject());
  Step();
  const double touched = world().time.time;
  Touch(c);
  EXPECT_EQ(delayed->remainingPickup, &b);
  StepUntilStacked(b);
  StepUntilStacked(c);
  // These must be assertions that stop the test: reading pickedAt with [] below would insert a
  // zero time for an item that never landed.
  ASSERT_TRUE(Stacked(b));
  ASSERT_TRUE(Stacked(c));
  // A had used 0.5 s of the ring when it was destroyed. Carried over, that would land B about 1.0
  // s after the touch of C; the expected times are about 1.5 s for B and 3.0 s for C.
  EXPECT_NEAR(pickedAt[&b] - touched, kCoolDown, 0.03);
  EXPECT_NEAR(pickedAt[&c] - pickedAt[&b], kCoolDown, 0.03);
  EXPECT_EQ(delayed->pickups.size(), 2u);
}

TEST_F(DelayedStackerTest, LeavingAWaitingItemTakesItOutOfTheQueue) {
  MakeDelayedPlayer(false, 4);
  Pickupable& a = MakeItem("A", {1, 0, 2});
  Pickupable& b = MakeItem("B", {-1, 0, 2});
  Step();
  Touch(a);
  Touch(b);
  Advance(0.5);
  const float fill = Fill(*ring);
  Leave(b);
  EXPECT_TRUE(delayed->pickupsQueue.empty());
  EXPECT_EQ(delayed->remainingPickup, &a);
  Step();
  EXPECT_GT(Fill(*ring), fill) << "A's ring carries on";
  StepUntilStacked(a);
  EXPECT_TRUE(Stacked(a));
  Advance(2.0);
  EXPECT_FALSE(Stacked(b));
}

TEST_F(DelayedStackerTest, SingleModeCountsWaitingItemsSoTheStackNeverOverfills) {
  // With a capacity of 2, one stacked item plus A under the ring already makes 2, so B must be
  // refused although only one item is physically on the stack.
  MakeDelayedPlayer(false, 2);
  Pickupable& stacked = MakeItem("Stacked", {0, 0, 1});
  Pickupable& a = MakeItem("A", {1, 0, 2});
  Pickupable& b = MakeItem("B", {-1, 0, 2});
  Step();
  Touch(stacked);
  StepUntilStacked(stacked);
  ASSERT_TRUE(Stacked(stacked));

  Touch(a);
  EXPECT_FALSE(PopUpShown());
  Touch(b);
  EXPECT_TRUE(PopUpShown()) << "one place left and it is promised to A";
  EXPECT_TRUE(delayed->pickupsQueue.empty());
  // Longer than two fills in a row (3.0 s), so B would have landed too had it been queued behind
  // A.
  Advance(4.0);
  EXPECT_TRUE(Stacked(a));
  EXPECT_FALSE(Stacked(b));
  EXPECT_EQ(delayed->pickups.size(), 2u);
}

TEST_F(DelayedStackerTest, ATouchOfAnItemAlreadyWaitingQueuesNothingMore) {
  MakeDelayedPlayer(false, 4);
  Pickupable& a = MakeItem("A", {1, 0, 2});
  Step();
  Touch(a);
  Touch(a);  // a second collider of the player meets it in the same pass
  EXPECT_TRUE(delayed->pickupsQueue.empty());
  StepUntilStacked(a);
  // Time enough for a second fill, in case the repeated touch had left a duplicate behind.
  Advance(2.0);
  EXPECT_EQ(delayed->pickups.size(), 1u);
}

TEST_F(DelayedStackerTest, CompletionComesAboutOneFrameAfterTheCoolDownWhateverTheFrameRate) {
  for (float step : {1.0f / 80, 1.0f / 60, 1.0f / 30}) {
    SCOPED_TRACE(step);
    Rebuild();
    // A new item may be created at the address of one from the previous round. A leftover entry
    // would make it count as stacked at once, and the measured time would be 0.
    pickedAt.clear();
    // Set after Rebuild, since the step belongs to the world that was just replaced.
    world().fixedStep = step;
    MakeDelayedPlayer(false, 4);
    Pickupable& a = MakeItem("A", {1, 0, 2});
    Step();
    Touch(a);
    const double took = StepUntilStacked(a);
    EXPECT_GE(took, kCoolDown - 1e-4);
    // The allowance scales with the frame: at 1/30 s the item may land up to about 1.567 s after
    // the touch, at 1/80 s only up to 1.525 s. The extra 1e-4 absorbs rounding in the summed time.
    EXPECT_LE(took, kCoolDown + 2 * step + 1e-4);
  }
}

// ---- multiple mode: a ring per item ----------------------------------------------------------

TEST_F(DelayedStackerTest, EachTouchedItemGetsARingOfItsOwnAndAllFillTogether) {
  MakeDelayedPlayer(true, 4);
  std::vector<Pickupable*> items = {&MakeItem("A", {1, 0, 2}), &MakeItem("B", {0, 0, 2}),
                                    &MakeItem("C", {-1, 0, 2})};
  Step();
  for (Pickupable* p : items) Touch(*p);
  ASSERT_EQ(delayed->pickupsDict.size(), 3u);
  std::vector<Cooldown*> used;
  for (Pickupable* p : items) {
    Cooldown* r = RingOf(*p);
    ASSERT_NE(r, nullptr);
    EXPECT_NE(r, ring) << "the template itself never serves";
    EXPECT_TRUE(Shown(*r));
    for (Cooldown* other : used) EXPECT_NE(r, other);
    used.push_back(r);
  }
  Advance(0.75);
  for (Cooldown* r : used) EXPECT_NEAR(Fill(*r), 0.5f, 0.02f);

  StepUntilStacked(*items[0]);
  // Exact equality is intended: rings started together finish in the same frame and record the
  // same world time. One shared ring would have spread the three landings over 4.5 s.
  for (Pickupable* p : items) EXPECT_EQ(pickedAt[p], pickedAt[items[0]]) << p->name();
  EXPECT_TRUE(delayed->pickupsDict.empty());
  EXPECT_EQ(delayed->pickups.size(), 3u);
  EXPECT_FALSE(Shown(*ring));
}

TEST_F(DelayedStackerTest, ARingFreedByLeavingServesTheNextTouchWhileCompletedOnesAreNotReused) {
  MakeDelayedPlayer(true, 4);
  Pickupable& a = MakeItem("A", {1, 0, 2});
  Pickupable& b = MakeItem("B", {0, 0, 2});
  Pickupable& c = MakeItem("C", {-1, 0, 2});
  Pickupable& d = MakeItem("D", {-2, 0, 2});
  Step();
  Touch(a);
  Touch(b);
  Cooldown* ringA = RingOf(a);
  Advance(0.5);
  Leave(a);
  EXPECT_FLOAT_EQ(Fill(*ringA), 0.0f);
  ASSERT_EQ(delayed->usedCooldowns.size(), 1u);
  const size_t rings = Rings().size();

  Touch(c);
  EXPECT_EQ(RingOf(c), ringA) << "the stopped ring is taken before cloning";
  EXPECT_TRUE(delayed->usedCooldowns.empty());
  EXPECT_EQ(Rings().size(), rings);
  EXPECT_LT(Fill(*ringA), 0.05f);

  // B's ring started 0.5 s before C's, so waiting for C covers B as well.
  StepUntilStacked(c);
  EXPECT_TRUE(Stacked(b));
  EXPECT_FALSE(Stacked(a));
  Touch(d);
  // Exactly one more also shows that the completed rings still exist in the scene; they are just
  // not offered for reuse.
  EXPECT_EQ(Rings().size(), rings + 1) << "completed rings are not handed out again";
  StepUntilStacked(d);
  EXPECT_TRUE(Stacked(d));
}

TEST_F(DelayedStackerTest, MultipleModeWithRoomForOneRingsTheFirstAndRefusesTheSecond) {
  // A ring in progress counts against the capacity, so A's ring takes the only place before A is
  // on the stack.
  MakeDelayedPlayer(true, 1);
  Pickupable& a = MakeItem("A", {1, 0, 2});
  Pickupable& b = MakeItem("B", {-1, 0, 2});
  Step();
  Touch(a);
  EXPECT_FALSE(PopUpShown());
  Touch(b);
  EXPECT_TRUE(PopUpShown());
  EXPECT_EQ(delayed->pickupsDict.size(), 1u);
  EXPECT_EQ(RingOf(b), nullptr);
  Advance(3.0);
  EXPECT_TRUE(Stacked(a));
  EXPECT_FALSE(Stacked(b));
}

TEST_F(DelayedStackerTest, AnInactiveStackStartsNoRing) {
  MakeDelayedPlayer(false, 4);
  Pickupable& a = MakeItem("A", {1, 0, 2});
  Step();
  // Only the stack is switched off. The player stays active and still receives the touch, so it is
  // the hidden stack that must not start a ring.
  delayed->gameObject().SetActive(false);
  Touch(a);
  EXPECT_EQ(delayed->remainingPickup, nullptr);
  EXPECT_FALSE(Shown(*ring));
}

// Carrying items, the player brushes a customer and steps onto the rug that switches to the
// customer stack before the ring over the customer fills. A thing never lands on a hidden stack:
// a stack with a ring filling stays on show through the switch and takes what it rang for, and
// a stack put away all the same (the player getting into the car switches it off with the
// player) cancels its rings and takes nothing.
class MidRing : public DelayedStackerTest, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    DelayedStackerTest::SetUp();
    MakeDelayedPlayer(/*multiple=*/GetParam(), 4);
    customers = &MakeStacker<game::Stacker>("AiStack", *delayed->transform().parent(), Grid(1, 1, 4));
    customers->gameObject().SetActive(false);
    player->ai_stacker = customers;
    bottle = &MakeItem("Bottle", {1, 0, 2});
    customer = &MakeCustomer("Customer", {-1, 0, 2});
    Step();
    Touch(*bottle);
    StepUntilStacked(*bottle);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no case runs without the
    // bottle on the stack.
    ASSERT_TRUE(Stacked(*bottle));
    Touch(*customer);
    // Leaves the customer's ring at 0.9 s of 1.5 s, with 0.6 s still to go when each test steps
    // in.
    Advance(kCoolDown * 0.6);
  }
  game::Stacker* customers = nullptr;
  Pickupable* bottle = nullptr;
  game::PickupableAi* customer = nullptr;
};

TEST_P(MidRing, ASwitchKeepsTheRingingStackOnShowAndItTakesWhatItRangFor) {
  player->ChangeStackerTo_AI();
  EXPECT_TRUE(delayed->gameObject().activeInHierarchy());
  Advance(kCoolDown * 2);
  EXPECT_TRUE(Stacked(*customer));
  // The parent check is what tells the two stacks apart, as both are able to take a customer here.
  EXPECT_EQ(customer->transform().parent(), &delayed->transform());
  EXPECT_TRUE(delayed->gameObject().activeInHierarchy()) << "not on a hidden stack";
}

TEST_P(MidRing, AStackPutAwayCancelsItsRingsAndTakesNothing) {
  delayed->gameObject().SetActive(false);
  Advance(kCoolDown * 2);
  EXPECT_FALSE(Stacked(*customer));
  EXPECT_NE(customer->transform().parent(), &delayed->transform());
  EXPECT_TRUE(customer->collider->enabled()) << "the customer waits for the next touch";
  // Includes the template, which is the ring in use in single mode, and the clones used in
  // multiple mode.
  for (Cooldown* c : Rings()) EXPECT_FALSE(Shown(*c)) << "no ring left up";
  // Shown again, the next touch rings in full and lands there.
  delayed->gameObject().SetActive(true);
  Pickupable& second = MakeItem("Second", {0, 0, 3});
  Step();
  Touch(second);
  // Fails both ways: progress kept from the cancelled ring would land the item after about 0.6 s,
  // and a customer still being served first would make it later than 1.5 s.
  EXPECT_NEAR(StepUntilStacked(second), kCoolDown, 0.05);
  EXPECT_EQ(second.transform().parent(), &delayed->transform());
}

// The parameter is the value given to enableMultiplePickup, and the generator turns it into a
// readable test name suffix.
INSTANTIATE_TEST_SUITE_P(Modes, MidRing, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Multiple" : "Single"; });

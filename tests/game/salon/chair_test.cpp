// Service chairs: the three timelines with every optional wait, the item delivery and key U, the
// two release paths, and the faults of seating, delivery and release that would leave a station
// dead or take the wrong thing.
#include <gtest/gtest.h>

#include "game/player/player_animator.hpp"
#include "tests/game/salon/salon_fixture.hpp"

using namespace engine;
using namespace salon_testing;

namespace {

// Results are seen only between steps, so a measured time can come out a little off the nominal
// one. Three frames of 1/80 s give a slack of 0.0375 s, and a wait shorter than that cannot be
// told from no wait.
constexpr double kFrame = 1.0 / 80.0;
constexpr double kSlack = 3 * kFrame;
// The durations are taken from the fixture, so the expected times below follow when a jump or a
// spin there is made longer or shorter.
constexpr float kJumpTime = SalonFixture::kJumpTime;
constexpr float kRotateTime = SalonFixture::kRotateTime;
constexpr float kItemJumpTime = SalonFixture::kItemJumpTime;

class ChairTest : public SalonFixture {};

// The cases below fill this by position, so a field added or moved here shifts the values of each
// row.
struct TimelineCase {
  const char* name;
  ChairOptions options;
  // Adds up the waits before the work: the haircut with a pop-up has the seating jump, the spin,
  // then 3.3 s, which is 1.3 s until the pop-up shows and 2.0 s while it is up.
  double payAfter;      // from GetCustomer to the worker's start event
  double clip;          // the worker clip: its end event releases
  // Holds the wait after the end event plus the jump off the seat, and for a plain haircut also
  // the spin back that comes before both. With the delayed release the wait is 2.0 s instead of
  // 0.05 s.
  double landAfterEnd;  // from the end event to the release landing
  double walkAfterLand;
  // Only x and z are compared with the landing point, so the height given here has no effect.
  Vec3 offset;  // landing point from the seat
};

class ChairTimeline : public ChairTest, public testing::WithParamInterface<TimelineCase> {};

// Follows one service from the call to the walk. Each span is measured from the event seen just
// before it, or from the call, so a late step shows up in its own check and does not spoil the
// later ones.
TEST_P(ChairTimeline, PaysReleasesAndWalksAtItsTimes) {
  const TimelineCase& c = GetParam();
  game::Skami& chair = MakeChair(c.options);
  game::AI& customer = MakeSalonCustomer("Customer", {0, 0, 0});
  Carry(customer);
  const Vec3 seat = chair.dropPoint->transform().position();
  auto* agent = customer.GetComponent<NavMeshAgent>();

  const double t0 = Now();
  chair.GetCustomer();
  // No frame has run since the call, so this checks that the customer leaves the player's stack
  // inside GetCustomer itself and not on landing.
  EXPECT_FALSE(aiStack->HasItems());
  // TimeWhen steps the world until the condition holds or the limit runs out. A result that is not
  // above zero is treated throughout as a condition that was not met in time.
  const double seated = TimeWhen([&] { return chair.hasCustomer; }, 2.0);
  EXPECT_NEAR(seated - t0, kJumpTime, kSlack);
  // The recorded pay call marks the moment the worker starts, so every service time in this suite
  // is read from it.
  const double paid = TimeWhen([&] { return !pays->calls.empty(); }, 8.0);
  ASSERT_GT(paid, 0) << "the worker never started";
  EXPECT_NEAR(paid - t0, c.payAfter, kSlack);
  EXPECT_EQ(pays->calls[0].money, 40);
  EXPECT_EQ(pays->calls[0].meshes, 3);

  // hasCustomer stays true through the jump off the seat and drops on landing, which makes it the
  // landing signal here.
  const double landed = TimeWhen([&] { return !chair.hasCustomer; }, 10.0);
  ASSERT_GT(landed, 0) << "never released";
  // This span joins the clip, the wait after its end event and the jump, so it gets twice the
  // slack, 0.075 s. For a plain wash the expected value is 4.0 + 0.05 + kJumpTime.
  EXPECT_NEAR(landed - paid, c.clip + c.landAfterEnd, 2 * kSlack);
  const Vec3 at = customer.transform().position();
  EXPECT_NEAR(at.x, seat.x + c.offset.x, 0.05f);
  EXPECT_NEAR(at.z, seat.z + c.offset.z, 0.05f);
  EXPECT_TRUE(agent->enabled());

  // The agent is already enabled at the landing, so having a path is what tells walking from
  // standing. In the delayed cases 1.5 s must lie between the two.
  const double walks = TimeWhen([&] { return agent->hasPath(); }, 3.0);
  ASSERT_GT(walks, 0) << "never walked away";
  EXPECT_NEAR(walks - landed, c.walkAfterLand, kSlack);
  // The destination must lie more than one unit further along -Z than the landing point, so a path
  // that ends on the spot does not pass.
  EXPECT_LT(agent->destination().z, at.z - 1.0f) << "towards -Z";
  EXPECT_EQ(pays->calls.size(), 1u) << "one pay per service";
}

// Worker clips (assets/animators/worker.json): wash 4.0 s, haircut 4.5 s, manicure 3.0 s.
INSTANTIATE_TEST_SUITE_P(
    Roles, ChairTimeline,
    testing::Values(TimelineCase{"Wash", {Role::Wash}, kJumpTime, 4.0, 0.05 + kJumpTime, 0.0, {0, 0, -4}},
                    TimelineCase{"Haircut",
                                 {Role::Haircut},
                                 kJumpTime + kRotateTime,
                                 4.5,
                                 kRotateTime + 0.05 + kJumpTime,
                                 0.0,
                                 {0, 0, -4}},
                    TimelineCase{"HaircutWithPopUp",
                                 {.role = Role::Haircut, .displayPopUp = true},
                                 kJumpTime + kRotateTime + 3.3,
                                 4.5,
                                 kRotateTime + 0.05 + kJumpTime,
                                 0.0,
                                 {0, 0, -4}},
                    TimelineCase{
                        "Manicure", {Role::Manikur}, kJumpTime, 3.0, 0.05 + kJumpTime, 0.0, {0, 0, -4}},
                    TimelineCase{"ManicureWithCamera",
                                 {.role = Role::Manikur, .haveCameraTransition = true},
                                 kJumpTime + 1.5,
                                 3.0,
                                 0.05 + kJumpTime,
                                 0.0,
                                 {0, 0, -4}},
                    TimelineCase{"WashDelayed",
                                 {.role = Role::Wash, .delayOnCustomerGo = true},
                                 kJumpTime,
                                 4.0,
                                 2.0 + kJumpTime,
                                 1.5,
                                 {-1.5f, 0, 1}},
                    TimelineCase{"HaircutDelayed",
                                 {.role = Role::Haircut, .delayOnCustomerGo = true},
                                 kJumpTime + kRotateTime,
                                 4.5,
                                 2.0 + kJumpTime,
                                 1.5,
                                 {-1.5f, 0, 1}}),
    [](const testing::TestParamInfo<TimelineCase>& i) { return std::string(i.param.name); });

// Runs each service in a fresh world and checks all the looks, so a service that also changes
// something belonging to another one fails as well.
TEST_F(ChairTest, TheResultShowsOnTheCustomerHairWashedHairCutNailsRecoloured) {
  struct Case {
    Role role;
    bool washed, cut, nails;
  };
  for (const Case& c : {Case{Role::Wash, true, false, false}, Case{Role::Haircut, false, true, false},
                        Case{Role::Manikur, false, false, true}}) {
    SCOPED_TRACE(static_cast<int>(c.role));
    // Rebuild starts a new world, and the two pointers cleared below belonged to the old one. They
    // are used again further down without being set here, so the helpers called in between have to
    // fill them in.
    Rebuild();
    BuildFloor();
    pays = nullptr;
    player = nullptr;
    game::Skami& chair = MakeChair({c.role});
    game::AI& customer = MakeSalonCustomer("Customer", {0, 0, 0});
    Carry(customer);
    game::CustomerSkin& skin = *customer.activeCustomerSkin;
    // The colour is kept from before the service, so that a wash or a haircut is shown to leave
    // the nails exactly as they were, not merely different from the manicured colour.
    const Color before = skin.leftNails->color;
    chair.GetCustomer();
    ASSERT_GT(TimeWhen([&] { return !pays->calls.empty(); }, 8.0), 0);
    ASSERT_GT(TimeWhen([&] { return !chair.hasCustomer; }, 10.0), 0);
    EXPECT_EQ(skin.washedHair->activeSelf(), c.washed);
    EXPECT_EQ(skin.dirtyHair->activeSelf(), !c.washed);
    EXPECT_EQ(skin.shortHair->activeSelf(), c.cut);
    EXPECT_EQ(skin.longHair->activeSelf(), !c.cut);
    // Both sides are booleans: for a manicure the colours must match, and for the other two
    // services they must differ.
    EXPECT_EQ(skin.leftNails->color == skin.manicuredNailMaterial, c.nails);
    EXPECT_EQ(skin.rightNails->color == skin.manicuredNailMaterial, c.nails);
    EXPECT_EQ(skin.leftNails->color == before, !c.nails);
  }
}

TEST_F(ChairTest, TheHaircutPopUpShowsForTwoSecondsFromOnePointThreeAfterTheSpin) {
  game::Skami& chair = MakeChair({.role = Role::Haircut, .displayPopUp = true});
  game::AI& customer = MakeSalonCustomer("Customer", {0, 0, 0});
  Carry(customer);
  const double t0 = Now();
  chair.GetCustomer();
  const double shown = TimeWhen([&] { return customer.popUpTrans->activeSelf(); }, 5.0);
  // This search has to come second. The pop-up is hidden before it first shows, so looking for the
  // hidden state earlier would succeed at once.
  const double hidden = TimeWhen([&] { return !customer.popUpTrans->activeSelf(); }, 5.0);
  EXPECT_NEAR(shown - t0, kJumpTime + kRotateTime + 1.3, kSlack);
  EXPECT_NEAR(hidden - shown, 2.0, kSlack);
}

// The pay call gives the start of the work. From there the nail particles play for 2.0 s, then
// stop as the colour changes and the sparkles on the hands take over.
TEST_F(ChairTest, ManicureNailsChangeTwoSecondsAfterTheWorkerStartsWithSparkles) {
  game::Skami& chair = MakeChair({Role::Manikur});
  game::AI& customer = MakeSalonCustomer("Customer", {0, 0, 0});
  Carry(customer);
  game::CustomerSkin& skin = *customer.activeCustomerSkin;
  chair.GetCustomer();
  const double paid = TimeWhen([&] { return !pays->calls.empty(); }, 5.0);
  EXPECT_TRUE(customer.nailMakingParticle->isPlaying());
  const double nails = TimeWhen([&] { return skin.leftNails->color == skin.manicuredNailMaterial; }, 5.0);
  EXPECT_NEAR(nails - paid, 2.0, kSlack);
  EXPECT_FALSE(customer.nailMakingParticle->isPlaying());
  EXPECT_TRUE(skin.sparkleParticlesOnHands[0]->isPlaying());
}

TEST_F(ChairTest, TheStackerSwitchComesAfterAWashSeatingAfterAHaircutSpinAndNeverAtAManicure) {
  struct Case {
    Role role;
    double after;  // from GetCustomer; negative: never
  };
  for (const Case& c :
       {Case{Role::Wash, kJumpTime}, Case{Role::Haircut, kJumpTime + kRotateTime}, Case{Role::Manikur, -1}}) {
    SCOPED_TRACE(static_cast<int>(c.role));
    Rebuild();
    BuildFloor();
    pays = nullptr;
    player = nullptr;
    game::Skami& chair = MakeChair({.role = c.role, .changeStackerHere = true});
    game::AI& customer = MakeSalonCustomer("Customer", {0, 0, 0});
    Carry(customer);
    const double t0 = Now();
    chair.GetCustomer();
    // For the manicure the condition must fail for the full 4 s, which gives the negative result
    // expected below; the other two must switch within the slack of their time.
    const double switched = TimeWhen([&] { return player->stacker == itemStack; }, 4.0);
    if (c.after < 0) {
      EXPECT_LT(switched, 0);
    } else {
      EXPECT_NEAR(switched - t0, c.after, kSlack);
    }
  }
}

// ---- the item --------------------------------------------------------------------------------

TEST_F(ChairTest, AnItemNeedingChairWaitsForTheItemThenServesLaterCustomersWithoutOne) {
  game::Skami& chair = MakeChair({.role = Role::Wash, .needsItemToStart = true});
  game::AI& first = MakeSalonCustomer("First", {0, 0, 0});
  Carry(first);
  chair.GetCustomer();
  // The wait has to outlast the seating jump, otherwise the empty pay list would prove nothing
  // about waiting for the item.
  Advance(3.0);
  EXPECT_TRUE(chair.hasCustomer);
  EXPECT_TRUE(pays->calls.empty()) << "waits for its item";

  game::Pickupable& towel = MakeItem("Towel", {3, 0, 0});
  // Keeps a handle to the object itself, so the check after the landing can tell a towel that was
  // destroyed from one that was only switched off.
  const Ref<GameObject> towelObj(&towel.gameObject());
  // The carrier was using the customer stack until now. Without the switch the touched towel would
  // not end up on the item stack that the checks below look at.
  player->ChangeStackerTo_Item();
  Touch(towel);
  Advance(kTransfer + 0.1);
  chair.GetCustomer();  // the player is back at the occupied chair
  EXPECT_FALSE(itemStack->HasItems());
  // The towel belongs to the chair as soon as the call returns, while it is still in flight; the
  // service starts one kItemJumpTime later, when it lands.
  EXPECT_EQ(towel.transform().parent(), &chair.itemDropPoint->transform());
  const double delivered = Now();
  const double paid = TimeWhen([&] { return !pays->calls.empty(); }, 2.0);
  EXPECT_NEAR(paid - delivered, kItemJumpTime, kSlack);
  EXPECT_TRUE(chair.itemReceived);
  // The pay call is seen first, so one more frame is given for the towel to be switched off.
  Step();
  ASSERT_TRUE(towelObj);
  EXPECT_FALSE(towelObj->activeSelf()) << "the item is used up when it lands, and goes back to its shelf";
  ASSERT_GT(TimeWhen([&] { return !chair.hasCustomer; }, 8.0), 0);

  // The next customer is served without an item.
  player->ChangeStackerTo_AI();
  game::AI& second = MakeSalonCustomer("Second", {0, 0, 1});
  Carry(second);
  const size_t before = pays->calls.size();
  const double t0 = Now();
  chair.GetCustomer();
  const double paid2 = TimeWhen([&] { return pays->calls.size() > before; }, 3.0);
  // The pay comes one kJumpTime after the call, as on a chair that needs no item: the first
  // delivery holds for later customers too.
  EXPECT_NEAR(paid2 - t0, kJumpTime, kSlack);
}

TEST_F(ChairTest, KeyUStartsAWaitingServiceAndALaterItemIsNotSwallowed) {
  game::Skami& chair = MakeChair({.role = Role::Wash, .needsItemToStart = true});
  game::AI& customer = MakeSalonCustomer("Customer", {0, 0, 0});
  Carry(customer);
  chair.GetCustomer();
  Advance(2.0);
  ASSERT_TRUE(pays->calls.empty());
  Key("U");
  const double pressed = Now();
  const double paid = TimeWhen([&] { return !pays->calls.empty(); }, 1.0);
  // The key skips the item's flight altogether, so the service must start within the slack of the
  // press and not a kItemJumpTime later.
  EXPECT_NEAR(paid - pressed, 0.0, kSlack);

  game::Pickupable& towel = MakeItem("Towel", {3, 0, 0});
  player->ChangeStackerTo_Item();
  Touch(towel);
  Advance(kTransfer + 0.1);
  // The chair is occupied and needs an item, which would normally mean a delivery, but after the
  // key it must leave the towel on the stack.
  chair.GetCustomer();
  EXPECT_EQ(itemStack->pickups.size(), 1u) << "nothing is delivered once the item counts as landed";
}

// Each case seats a customer, then visits the occupied chair again with something that must not be
// taken: an item the chair does not need, another customer, or nothing.
TEST_F(ChairTest, OnlyAPlainItemIsDeliveredAndOnlyToAChairThatNeedsOne) {
  struct Case {
    const char* name;
    bool needsItem;
    bool customerOnTop;
    bool emptyStack;
  };
  for (const Case& c : {Case{"chair without need, item on top", false, false, false},
                        Case{"customer on top", true, true, false}, Case{"empty stack", true, false, true}}) {
    SCOPED_TRACE(c.name);
    Rebuild();
    BuildFloor();
    pays = nullptr;
    player = nullptr;
    game::Skami& chair = MakeChair({.role = Role::Wash, .needsItemToStart = c.needsItem});
    game::AI& seated = MakeSalonCustomer("Seated", {0, 0, 0});
    Carry(seated);
    chair.GetCustomer();
    Advance(kJumpTime + 0.1);
    ASSERT_TRUE(chair.hasCustomer);
    // Stays null in the empty-stack case, which has nothing on top whose state could be checked.
    game::Pickupable* onTop = nullptr;
    if (c.customerOnTop) {
      game::AI& waiting = MakeSalonCustomer("Waiting", {0, 0, 1});
      Touch(*waiting.GetComponent<Collider>());
      onTop = &Pickup(waiting);
    } else if (!c.emptyStack) {
      onTop = &MakeItem("Towel", {3, 0, 0});
      Touch(*onTop);
    }
    Advance(kTransfer + 0.1);
    // The player does not change stackers inside the loop, so the towel or the waiting customer
    // lands on the stack in use, and that is the one to count.
    game::Stacker* stack = player->stacker.Get();
    const size_t before = stack->pickups.size();
    chair.GetCustomer();
    Advance(1.0);
    EXPECT_EQ(stack->pickups.size(), before) << "the stack keeps what it had";
    if (onTop) {
      EXPECT_TRUE(onTop->gameObject().activeInHierarchy());
    }
    // A refused visit must not use up the chair's single delivery, or the chair would keep waiting
    // for an item it no longer accepts.
    EXPECT_FALSE(chair.receiveItemOnce());
    if (c.needsItem) {
      EXPECT_FALSE(chair.itemReceived);
    }
  }
  // A chair left waiting by an empty-handed visit still takes the item brought afterwards.
  game::Skami& chair = *world().FindFirst<game::Skami>();
  // The chair found above is the one from the loop's last case, still waiting with an empty-handed
  // visit behind it. This part therefore relies on the empty-stack case staying last in the list.
  player->ChangeStackerTo_Item();
  game::Pickupable& towel = MakeItem("LateTowel", {3, 0, 0});
  Touch(towel);
  Advance(kTransfer + 0.1);
  chair.GetCustomer();
  Advance(kItemJumpTime + 0.1);
  EXPECT_TRUE(chair.itemReceived);
}

// ---- taking a customer -------------------------------------------------------------------------

TEST_F(ChairTest, GetCustomerTakesNothingButACustomer) {
  game::Skami& chair = MakeChair({Role::Wash});
  MakeCarrier();
  chair.GetCustomer();  // empty-handed
  Advance(1.0);
  // A refused call must not leave the chair reserved either, since a reservation without a
  // customer on the way would block the next real one.
  EXPECT_FALSE(chair.isReserved());
  game::Pickupable& towel = MakeItem("Towel", {3, 0, 0});
  Touch(towel);
  Advance(kTransfer + 0.1);
  chair.GetCustomer();  // an item on top
  Advance(1.0);
  EXPECT_EQ(aiStack->pickups.size(), 1u);
  EXPECT_EQ(towel.transform().parent(), &aiStack->transform());
  EXPECT_FALSE(chair.isReserved());
  EXPECT_FALSE(chair.hasCustomer);
}

// hasCustomer is still false during the jump, so it cannot hold off a second call by itself; the
// chair has to count as taken from the first call on.
TEST_F(ChairTest, ASecondCallDuringTheSeatingJumpSeatsNobodyElse) {
  game::Skami& chair = MakeChair({Role::Wash});
  game::AI& first = MakeSalonCustomer("First", {0, 0, 0});
  game::AI& second = MakeSalonCustomer("Second", {0, 0, 1});
  Carry(first);
  Touch(*second.GetComponent<Collider>());
  Advance(kTransfer + 0.1);
  ASSERT_EQ(aiStack->pickups.size(), 2u);
  chair.GetCustomer();
  Advance(kJumpTime * 0.5);
  ASSERT_FALSE(chair.hasCustomer) << "still in the air";
  chair.GetCustomer();
  // Long enough for the rest of the seating jump, the 4.0 s wash clip and the release, so a second
  // service or a second seating would have shown by now.
  Advance(6.0);
  EXPECT_EQ(aiStack->pickups.size(), 1u);
  // The stack gives up its top first: the second customer, picked up last, was seated, and the
  // first one must still be at the bottom.
  EXPECT_EQ(aiStack->pickups[0], &Pickup(first)) << "the second call took nothing";
  EXPECT_EQ(second.transform().parent(), nullptr) << "the one seated was released";
  EXPECT_EQ(pays->calls.size(), 1u) << "the worker served once";
}

// ---- release -----------------------------------------------------------------------------------

TEST_F(ChairTest, AServedCustomerWalksOffWithItsColliderOnAndCannotBeCarriedAgain) {
  game::Skami& chair = MakeChair({Role::Wash});
  game::AI& customer = MakeSalonCustomer("Customer", {0, 0, 0});
  Carry(customer);
  chair.GetCustomer();
  ASSERT_GT(TimeWhen([&] { return customer.GetComponent<NavMeshAgent>()->hasPath(); }, 10.0), 0);
  auto* collider = customer.GetComponent<Collider>();
  EXPECT_TRUE(collider->enabled()) << "queue tiles and exits must see it";
  // The collider stays on, so it is this flag that keeps the player from picking the customer up
  // when touching it below.
  EXPECT_FALSE(Pickup(customer).canBePickedUp);
  Touch(*collider);
  Advance(0.5);
  EXPECT_FALSE(aiStack->HasItems());
  EXPECT_EQ(customer.transform().parent(), nullptr);
}

TEST_F(ChairTest, TheDelayedWalkSendsItsOwnCustomerNotTheOneSeatedSince) {
  game::Skami& chair = MakeChair({.role = Role::Wash, .delayOnCustomerGo = true});
  game::AI& first = MakeSalonCustomer("First", {0, 0, 0});
  game::AI& second = MakeSalonCustomer("Second", {0, 0, 1});
  Carry(first);
  chair.GetCustomer();
  // The second customer is picked up while the first is being served, so it is ready on the stack
  // the moment the chair is free.
  Touch(*second.GetComponent<Collider>());
  ASSERT_GT(TimeWhen([&] { return !pays->calls.empty(); }, 3.0), 0);
  ASSERT_GT(TimeWhen([&] { return !chair.hasCustomer; }, 10.0), 0);
  chair.GetCustomer();  // the second sits down during the first one's 1.5 s wait
  // 2.0 s passes the first customer's 1.5 s wait but ends well inside the second one's 4.0 s wash.
  // If the delayed walk took whoever sits in the chair by then, the second would be sent off here.
  Advance(2.0);
  EXPECT_TRUE(first.GetComponent<NavMeshAgent>()->hasPath());
  EXPECT_EQ(second.transform().parent(), &chair.dropPoint->transform()) << "still seated";
  EXPECT_FALSE(second.GetComponent<NavMeshAgent>()->enabled());
}

TEST_F(ChairTest, ASecondEndEventForOneServiceReleasesNobodyTwice) {
  game::Skami& chair = MakeChair({Role::Wash});
  game::AI& customer = MakeSalonCustomer("Customer", {0, 0, 0});
  Carry(customer);
  chair.GetCustomer();
  Advance(kJumpTime + 0.1);
  // The end event is called by hand, long before the 4.0 s clip is over, and twice in the same
  // frame. A second release would add another jump and put the customer at -8 instead of -4.
  chair.UnJumpCustomer();
  chair.UnJumpCustomer();
  ASSERT_GT(TimeWhen([&] { return !chair.hasCustomer; }, 2.0), 0);
  const Vec3 seat = chair.dropPoint->transform().position();
  EXPECT_NEAR(customer.transform().position().z, seat.z - 4.0f, 0.05f) << "one jump of 4, not two";
}

TEST_F(ChairTest, TheCameraTransitionIsUndoneWhenTheCustomerLandsAndKeyCLowersIt) {
  game::Skami& chair = MakeChair({.role = Role::Manikur, .haveCameraTransition = true});
  game::AI& customer = MakeSalonCustomer("Customer", {0, 0, 0});
  MakeCarrier();
  player->transform().SetPosition({0, 0, 4.5f});  // at the table: the close-up is of this work
  Carry(customer);
  chair.GetCustomer();
  // 1.2 s after seating the close-up is up and the worker, who starts at 1.5 s, has not yet begun.
  Advance(kJumpTime + 1.2);
  EXPECT_EQ(chair.virtualCM->priority, 2);
  EXPECT_NEAR(chair.globalVolume->vignette.smoothness, 0.5f, 1e-3f);
  ASSERT_GT(TimeWhen([&] { return !chair.hasCustomer; }, 10.0), 0);
  EXPECT_EQ(chair.virtualCM->priority, 0) << "the view goes back when the customer leaves";
  // The priority drops at once but the vignette fades back, so it gets 1.1 s before its resting
  // value is checked.
  Advance(1.1);
  EXPECT_NEAR(chair.globalVolume->vignette.smoothness, 0.2f, 1e-3f);

  // Key C during the next service lowers it at once.
  game::AI& next = MakeSalonCustomer("Next", {0, 0, 1});
  Carry(next);
  chair.GetCustomer();
  Advance(kJumpTime + 0.2);
  // Asserted first, because key C could not be shown to lower a view that was not raised.
  ASSERT_EQ(chair.virtualCM->priority, 2);
  Key("C");
  Step(2);
  EXPECT_EQ(chair.virtualCM->priority, 0);
}

// The close-up is the player's view of its own work: walking away from the table (to fetch the
// polish) gives the view back at once, and so does the worker starting; a player who walked off
// during the seating jump is not pulled into it.
TEST_F(ChairTest, TheCloseUpEndsWhenThePlayerWalksAwayOrTheServiceStarts) {
  struct Case {
    const char* label;
    bool needsItem;
    float leaveAt;  // seconds after GetCustomer; < 0: stays
  };
  // The player starts 1.5 in front of the chair and moves this much further away, so it ends
  // kCameraLeaveDistance + 2.0 from the chair's position along z, clearly past the limit.
  const float away = game::Skami::kCameraLeaveDistance + 0.5f;
  // Where the player walks off, the chair needs an item that does not come, so the worker cannot
  // start and leaving is the one thing that ends the close-up. Where it stays, no item is needed
  // and the start ends it.
  for (const Case& c : {Case{"walks off while waiting for the polish", true, kJumpTime + 0.3f},
                        Case{"stays, the worker starts", false, -1.0f},
                        Case{"walks off during the seating jump", true, kJumpTime * 0.5f}}) {
    SCOPED_TRACE(c.label);
    Rebuild();
    BuildFloor();
    pays = nullptr;
    player = nullptr;
    game::Skami& chair =
        MakeChair({.role = Role::Manikur, .needsItemToStart = c.needsItem, .haveCameraTransition = true});
    game::AI& customer = MakeSalonCustomer("Customer", {0, 0, 0});
    MakeCarrier();
    const Vec3 atTable = chair.transform().position() - Vec3(0, 0, 1.5f);
    player->transform().SetPosition(atTable);
    Carry(customer);
    chair.GetCustomer();
    bool raised = false;
    // Steps by hand instead of using TimeWhen, because the priority has to be watched on each
    // frame: a close-up that flashes up and goes again must still be noticed.
    for (float t = 0.0f; t < kJumpTime + 2.5f; t += 1.0f / 80.0f) {
      if (c.leaveAt >= 0.0f && t >= c.leaveAt) player->transform().SetPosition(atTable - Vec3(0, 0, away));
      Step();
      raised = raised || chair.virtualCM->priority == game::Skami::kLivePriority;
      // The window closes at 1.4 s after seating, just before the worker starts at 1.5 s and the
      // view goes back.
      if (t > kJumpTime + 0.1f && t < kJumpTime + 1.4f && c.leaveAt < 0.0f) {
        EXPECT_EQ(chair.virtualCM->priority, game::Skami::kLivePriority) << "at " << t;
      }
    }
    // Leaving 0.3 s after seating comes too late to prevent the close-up, so it was raised;
    // leaving halfway through the jump means it must not appear on a single frame.
    EXPECT_EQ(raised, c.leaveAt < 0.0f || c.leaveAt > kJumpTime) << "the close-up came";
    EXPECT_EQ(chair.virtualCM->priority, 0) << "the view is the player's again";
    EXPECT_TRUE(chair.hasCustomer) << "the customer is still served";
  }
}

TEST_F(ChairTest, KeyIGivesThePlayerItsDefaultAnimationBack) {
  MakeChair({Role::Wash});
  MakePlayer();
  auto& anim = player->gameObject().AddComponent<Animator>();
  // Begins with a controller other than the default, so that the change made by the key can be
  // seen.
  anim.SetController("player_carry");
  auto& pa = player->gameObject().AddComponent<game::PlayerAnimator>();
  pa.animator = &anim;
  pa.defAnimation = "player";
  Step();
  Key("I");
  Step(2);
  EXPECT_EQ(anim.controllerName(), "player");
}

TEST_F(ChairTest, AChairMissingARequiredReferenceSaysWhichOnceAndTakesNoCustomer) {
  struct Case {
    const char* field;
    // A plain function pointer is enough, since the lambdas in the table capture nothing.
    void (*clear)(game::Skami&);
  };
  for (const Case& c : {Case{"dropPoint", [](game::Skami& s) { s.dropPoint = nullptr; }},
                        Case{"mesh", [](game::Skami& s) { s.mesh = nullptr; }},
                        Case{"workerAnimator", [](game::Skami& s) { s.workerAnimator = nullptr; }}}) {
    SCOPED_TRACE(c.field);
    Rebuild();
    BuildFloor();
    // The report is reached through static calls and not through the world, so it is emptied for
    // each case; otherwise the message of an earlier case would be counted again.
    game::SetupReport::Clear();
    pays = nullptr;
    player = nullptr;
    game::Skami& chair = MakeChair({Role::Wash});
    c.clear(chair);
    game::AI& customer = MakeSalonCustomer("Customer", {0, 0, 0});
    Carry(customer);
    chair.GetCustomer();
    // The second call must fail as quietly as it can: the count below still expects a single
    // message.
    chair.GetCustomer();
    Advance(1.0);
    ASSERT_EQ(game::SetupReport::Messages().size(), 1u);
    const std::string& m = game::SetupReport::Messages()[0];
    EXPECT_NE(m.find("Chair"), std::string::npos) << m;
    EXPECT_NE(m.find(c.field), std::string::npos) << m;
    EXPECT_EQ(aiStack->pickups.size(), 1u) << "the customer stays on the player's back";
  }
}

}  // namespace

namespace {

TEST_F(ChairTest, AChairWhoseSeatedCustomerWasDestroyedIsFreeAtTheEndEvent) {
  game::Skami& chair = MakeChair({Role::Wash});
  game::AI& customer = MakeSalonCustomer("Customer", {0, 0, 0});
  Carry(customer);
  chair.GetCustomer();
  Advance(kJumpTime + 0.1);
  ASSERT_TRUE(chair.hasCustomer);
  world().Destroy(customer.gameObject());
  // One frame lets the destruction take effect before the end event arrives.
  Step();
  chair.UnJumpCustomer();
  // With nobody left to jump off the seat there is no landing to wait for, so the chair must be
  // free as soon as the call returns.
  EXPECT_FALSE(chair.hasCustomer);
  game::AI& next = MakeSalonCustomer("Next", {0, 0, 1});
  Carry(next);
  chair.GetCustomer();
  Advance(kJumpTime + 0.1);
  EXPECT_TRUE(chair.hasCustomer) << "the next one is seated";
}

TEST_F(ChairTest, AChairWhoseCustomerWasDestroyedInTheAirTakesTheNext) {
  game::Skami& chair = MakeChair({Role::Wash});
  game::AI& customer = MakeSalonCustomer("Customer", {0, 0, 0});
  Carry(customer);
  chair.GetCustomer();
  Advance(kJumpTime * 0.5);
  world().Destroy(customer.gameObject());
  // Half a jump had passed before the customer was destroyed, so this runs beyond the moment it
  // would have landed.
  Advance(kJumpTime);
  EXPECT_FALSE(chair.hasCustomer);
  game::AI& next = MakeSalonCustomer("Next", {0, 0, 1});
  Carry(next);
  chair.GetCustomer();
  Advance(kJumpTime + 0.1);
  // Being seated shows that the reservation made for the lost customer was dropped, not just that
  // hasCustomer stayed false.
  EXPECT_TRUE(chair.hasCustomer);
}

}  // namespace

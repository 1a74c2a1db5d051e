// A chair, a desk and a line attacked from inside their own steps: customers that vanish in the
// middle of a release, end events out of turn, two chairs reaching for one stack.
#include <gtest/gtest.h>

#include "game/money/resource_manager.hpp"
#include "game/salon/ai_tile.hpp"
#include "game/salon/cashier.hpp"
#include "game/salon/exchange_building.hpp"
#include "game/salon/trash_bin.hpp"
#include "tests/game/salon/salon_fixture.hpp"

using namespace engine;
using namespace salon_testing;

namespace {

constexpr float kJumpTime = SalonFixture::kJumpTime;

class ReentryTest : public SalonFixture {
 protected:
  // Seats `customer` and lets its seating jump land.
  void Seat(game::Skami& chair, game::AI& customer) {
    Carry(customer);
    chair.GetCustomer();
    Advance(kJumpTime + 0.1);
    ASSERT_TRUE(chair.hasCustomer);
  }
  // True when a fresh customer carried to `chair` ends up seated.
  bool TakesTheNext(game::Skami& chair, const char* name) {
    game::AI& next = MakeSalonCustomer(name, {0, 0, 1});
    Carry(next);
    chair.GetCustomer();
    Advance(kJumpTime + 0.1);
    return chair.hasCustomer && next.transform().parent() == &chair.dropPoint->transform();
  }
};

// A customer destroyed while it is being let go (in the air, or sitting out the delayed path's
// wait) takes the release's landing with it: the chair must still come free.
struct VanishCase {
  const char* name;
  ChairOptions options;
  double after;  // from the end event to the destroy
};

class ReleaseVanish : public ReentryTest, public testing::WithParamInterface<VanishCase> {};

TEST_P(ReleaseVanish, TheChairIsFreeForTheNextCustomer) {
  const VanishCase& c = GetParam();
  game::Skami& chair = MakeChair(c.options);
  // A worker that never plays: the test gives the end event itself.
  chair.workerAnimator = &world().CreateObject("Idle").AddComponent<Animator>();
  game::AI& customer = MakeSalonCustomer("Customer", {0, 0, 0});
  Seat(chair, customer);
  chair.UnJumpCustomer();
  Advance(c.after);
  world().Destroy(customer.gameObject());
  Advance(3.0);
  EXPECT_TRUE(TakesTheNext(chair, "Next")) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Release, ReleaseVanish,
    testing::Values(VanishCase{"direct jump", {Role::Wash}, 0.2},
                    VanishCase{"haircut spin back", {Role::Haircut}, 0.3},
                    VanishCase{"delayed wait", {.role = Role::Wash, .delayOnCustomerGo = true}, 1.0},
                    VanishCase{"delayed jump", {.role = Role::Wash, .delayOnCustomerGo = true}, 2.2}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

TEST_F(ReentryTest, AChairWaitingForAnItemWhoseCustomerVanishedTakesTheNext) {
  game::Skami& chair = MakeChair({.role = Role::Wash, .needsItemToStart = true});
  game::AI& customer = MakeSalonCustomer("Customer", {0, 0, 0});
  Seat(chair, customer);
  world().Destroy(customer.gameObject());
  Step();
  EXPECT_TRUE(TakesTheNext(chair, "Next"));
}

// A customer in the air between the player and the seat, either way, is no longer the player's
// to pick up: touching it then takes nothing and the chair carries on.
TEST_F(ReentryTest, TouchingACustomerMidSeatingOrMidReleaseTakesNothing) {
  struct Case {
    const char* name;
    bool release;
    double after;
  };
  for (const Case& c : {Case{"seating", false, kJumpTime * 0.5}, Case{"release", true, 0.2}}) {
    SCOPED_TRACE(c.name);
    game::Skami& chair = MakeChair({Role::Wash}, {static_cast<float>(c.release) * 6.0f, 0, 6});
    chair.workerAnimator = &world().CreateObject("Idle").AddComponent<Animator>();
    game::AI& customer = MakeSalonCustomer(c.name, {0, 0, 0});
    Carry(customer);
    chair.GetCustomer();
    if (c.release) {
      Advance(kJumpTime + 0.1);
      chair.UnJumpCustomer();
    }
    Advance(c.after);
    Touch(*customer.GetComponent<Collider>());
    Advance(3.0);
    EXPECT_FALSE(aiStack->HasItems());
    EXPECT_EQ(chair.hasCustomer, !c.release);
    EXPECT_EQ(customer.transform().parent(), c.release ? nullptr : &chair.dropPoint->transform());
  }
}

// ---- out of turn ---------------------------------------------------------------------------

TEST_F(ReentryTest, AnEndEventDuringTheSeatingJumpIsIgnoredAndTheServiceRunsOnce) {
  game::Skami& chair = MakeChair({Role::Wash});
  game::AI& customer = MakeSalonCustomer("Customer", {0, 0, 0});
  Carry(customer);
  chair.GetCustomer();
  Advance(kJumpTime * 0.5);
  chair.UnJumpCustomer();
  Advance(kJumpTime);
  EXPECT_TRUE(chair.hasCustomer);
  EXPECT_EQ(customer.transform().parent(), &chair.dropPoint->transform());
  ASSERT_GT(TimeWhen([&] { return customer.GetComponent<NavMeshAgent>()->hasPath(); }, 10.0), 0);
  EXPECT_EQ(pays->calls.size(), 1u);
}

TEST_F(ReentryTest, TwoChairsReachingForOneStackInOneFrameTakeOneCustomerEach) {
  game::Skami& a = MakeChair({Role::Wash}, {0, 0, 6});
  game::Skami& b = MakeChair({Role::Haircut}, {4, 0, 6});
  game::AI& first = MakeSalonCustomer("First", {0, 0, 0});
  game::AI& second = MakeSalonCustomer("Second", {0, 0, 1});
  game::AI& third = MakeSalonCustomer("Third", {0, 0, 2});
  Carry(first);
  Touch(*second.GetComponent<Collider>());
  Advance(kTransfer + 0.1);
  a.GetCustomer();
  b.GetCustomer();
  a.GetCustomer();  // a's trigger again in the same frame: it is reserved
  Advance(kJumpTime + 0.1);
  EXPECT_EQ(second.transform().parent(), &a.dropPoint->transform());
  EXPECT_EQ(first.transform().parent(), &b.dropPoint->transform());
  EXPECT_FALSE(aiStack->HasItems());
  // One customer for two chairs: the second finds the stack empty.
  game::Skami& c = MakeChair({Role::Wash}, {8, 0, 6});
  game::Skami& d = MakeChair({Role::Wash}, {12, 0, 6});
  Step();
  Carry(third);
  c.GetCustomer();
  d.GetCustomer();
  Advance(kJumpTime + 0.1);
  EXPECT_TRUE(c.hasCustomer);
  EXPECT_FALSE(d.hasCustomer);
  EXPECT_FALSE(d.isReserved());
}

TEST_F(ReentryTest, ACustomerSwitchedOffInTheSeatIsStillLetGoAndTheChairTakesTheNext) {
  game::Skami& chair = MakeChair({Role::Wash});
  chair.workerAnimator = &world().CreateObject("Idle").AddComponent<Animator>();
  game::AI& customer = MakeSalonCustomer("Customer", {0, 0, 0});
  Seat(chair, customer);
  customer.gameObject().SetActive(false);
  Step();
  chair.UnJumpCustomer();
  Advance(2.0);
  EXPECT_FALSE(chair.hasCustomer);
  EXPECT_EQ(customer.transform().parent(), nullptr);
  EXPECT_TRUE(TakesTheNext(chair, "Next"));
}

// Two chairs sharing the salon's one post-processing volume: overlapping services must leave the
// vignette as it was before either began.
TEST_F(ReentryTest, OverlappingCameraTransitionsOnOneVolumeGiveItsVignetteBack) {
  // Waiting for their polish, neither service starts (which would give the view back early).
  const ChairOptions waiting{.role = Role::Manikur, .needsItemToStart = true, .haveCameraTransition = true};
  game::Skami& a = MakeChair(waiting, {0, 0, 6});
  game::Skami& b = MakeChair(waiting, {4, 0, 6});
  for (game::Skami* chair : {&a, &b})
    chair->workerAnimator = &world().CreateObject("Idle").AddComponent<Animator>();
  b.globalVolume = a.globalVolume;
  const float before = a.globalVolume->vignette.smoothness;
  MakeCarrier();
  player->transform().SetPosition({2, 0, 5});  // between the tables, near enough to both
  game::AI& first = MakeSalonCustomer("First", {0, 0, 0});
  game::AI& second = MakeSalonCustomer("Second", {0, 0, 1});
  Seat(a, first);
  Advance(0.3);  // a's vignette is on its way
  Seat(b, second);
  a.UnJumpCustomer();
  Advance(0.5);
  EXPECT_NEAR(a.globalVolume->vignette.smoothness, game::Skami::kVignetteSmoothness, 1e-3f)
      << "b's camera is still live";
  b.UnJumpCustomer();
  Advance(3.0);
  EXPECT_NEAR(a.globalVolume->vignette.smoothness, before, 1e-3f);
}

// ---- the desk's line ----------------------------------------------------------------------------

class DeskReentryTest : public ReentryTest {
 protected:
  void SetUp() override {
    ReentryTest::SetUp();
    GameObject& spot = world().CreateObject("Line");
    tile = &spot.AddComponent<game::AiTile>();
    desk = &world().CreateObject("Desk").AddComponent<game::Cashier>();
    desk->tile = tile;
    GameObject& door = world().CreateObject("Door");
    door.transform().SetPosition({-10, 0, 0});
    desk->exitPoint = &door;
    pays = &world().CreateObject("Pays").AddComponent<RecordingStacker>();
    desk->moneyStacker = pays;
    desk->stats = {2, 25};
    for (int i = 0; i < 3; ++i)
      line.push_back(&MakeSalonCustomer("C" + std::to_string(i), {0, 0, -3.0f - 2.0f * i}));
    Step(2);
    for (game::AI* c : line) tile->AddToQueue(*c->GetComponent<game::AiTileTarget>());
  }
  game::AiTile* tile = nullptr;
  game::Cashier* desk = nullptr;
  std::vector<game::AI*> line;
};

TEST_F(DeskReentryTest, APlayerFlickingInAndOutEveryFrameHasEachCustomerPayOnce) {
  for (int f = 0; f < 80 * 60; ++f) {
    if (f % 2 == 0)
      desk->StartCashing();
    else
      desk->StopCashing();
    Step();
  }
  EXPECT_EQ(pays->calls.size(), 3u);
  EXPECT_EQ(desk->customersServed, 3);
  EXPECT_TRUE(tile->IsEmpty());
}

TEST_F(DeskReentryTest, AHeadDestroyedAtThePaySpotPaysNothingAndTheNextPaysOnce) {
  desk->StartCashing();
  game::AI& head = *line[0];
  ASSERT_GT(TimeWhen([&] { return glm::length(head.transform().position()) < 0.6f; }, 20.0), 0);
  ASSERT_TRUE(pays->calls.empty());
  world().Destroy(head.gameObject());
  ASSERT_GT(TimeWhen([&] { return pays->calls.size() == 1; }, 20.0), 0);
  Advance(1.0);
  EXPECT_EQ(pays->calls.size(), 1u) << "the second one, once";
  EXPECT_FALSE(tile->IsMember(*line[1]->GetComponent<game::AiTileTarget>()));
}

// Switches `target` off from a routine the moment it stands on the pay spot: started before the
// desk's, it runs first in the same routine pass, after the line's own frame tick.
class SwitchOffAtPaySpot : public Component {
 public:
  void Watch(GameObject& target, const Transform& spot) { StartRoutine(Run(&target, &spot.gameObject())); }

 private:
  Routine Run(Ref<GameObject> target, Ref<GameObject> spot) {
    WaitUntil there{[target, spot] {
      return target && spot &&
             glm::length(target->transform().position() - spot->transform().position()) <
                 game::Cashier::kPayDistance;
    }};
    co_await there;
    if (target) target->SetActive(false);
  }
};

TEST_F(DeskReentryTest, AHeadSwitchedOffOnThePaySpotPaysNothingAndTheNextPaysWhereItShould) {
  world().CreateObject("Switch").AddComponent<SwitchOffAtPaySpot>().Watch(line[0]->gameObject(),
                                                                          tile->transform());
  desk->StartCashing();
  ASSERT_GT(TimeWhen([&] { return !line[0]->gameObject().activeSelf(); }, 20.0), 0);
  ASSERT_GT(TimeWhen([&] { return pays->calls.size() == 1; }, 20.0), 0);
  const Vec3 paidFrom = pays->calls[0].from - Vec3(0, 1, 0);
  EXPECT_LT(glm::length(paidFrom - tile->transform().position()), 0.5f) << "the second paid on the spot";
  EXPECT_FALSE(tile->HasDequeued(*line[0]->GetComponent<game::AiTileTarget>()))
      << "the one switched off never paid";
  Advance(1.0);
  EXPECT_EQ(pays->calls.size(), 1u);
}

// ---- the bin and the counter with a player in and out every frame -------------------------------

TEST_F(ReentryTest, ThePlayerFlickingAtTheBinAndTheCounterLosesNothingAndIsPaidOncePerItem) {
  auto& bank = world().CreateObject("Bank").AddComponent<game::ResourceManager>();
  bank.overrideStats = true;
  bank.stats.money = 0;
  MakeCarrier();
  player->ChangeStackerTo_Item();
  GameObject& counterObj = world().CreateObject("Exchange");
  auto& counter = counterObj.AddComponent<game::ExchangeBuilding>();
  counter.receivePoint = &world().CreateObject("Counter", &counterObj.transform());
  counter.stats = {0.5f, 0.4f, 15, 1.0f};
  GameObject& binObj = world().CreateObject("Bin");
  auto& bin = binObj.AddComponent<game::TrashBin>();
  bin.receivePoint = &world().CreateObject("Mouth", &binObj.transform());
  bin.stats = {0.5f, 0.3f, 1.0f};
  Step();
  struct Case {
    const char* name;
    bool exchange;
  };
  for (const Case& c : {Case{"counter", true}, Case{"bin", false}}) {
    SCOPED_TRACE(c.name);
    std::vector<game::Pickupable*> items;
    for (int i = 0; i < 4; ++i) {
      items.push_back(&MakeItem(std::string(c.name) + std::to_string(i), {2, 0, static_cast<float>(i)}));
      Touch(*items.back());
    }
    Advance(kTransfer + 0.1);
    ASSERT_EQ(itemStack->pickups.size(), 4u);
    const int before = bank.stats.money;
    for (int f = 0; f < 200; ++f) {
      if (c.exchange)
        f % 2 ? counter.StopInteracting() : counter.StartInteracting(*player);
      else
        f % 2 ? bin.StopInteracting() : bin.StartInteracting(*player);
      Step();
    }
    Advance(2.0);
    for (game::Pickupable* item : items)
      EXPECT_FALSE(item->gameObject().activeSelf()) << item->gameObject().name;
    EXPECT_FALSE(itemStack->HasItems());
    EXPECT_EQ(bank.stats.money - before, c.exchange ? 4 * 15 : 0);
    EXPECT_EQ(counter.moneyInFlight(), 0);
  }
}

// A line only takes customers who can walk to it: one on the player's back or in a seat, added
// by the desk's test action, would be steered while carried and later handed to a car or the desk.
TEST_F(ReentryTest, ALineRefusesACustomerThatIsCarriedOrSeated) {
  game::Skami& chair = MakeChair({Role::Wash});
  chair.workerAnimator = &world().CreateObject("Idle").AddComponent<Animator>();
  auto& tile = world().CreateObject("Line").AddComponent<game::AiTile>();
  game::AI& carried = MakeSalonCustomer("Carried", {0, 0, 0});
  game::AI& seated = MakeSalonCustomer("Seated", {0, 0, 1});
  Seat(chair, seated);
  Carry(carried);
  for (game::AI* c : {&carried, &seated}) {
    tile.AddToQueue(*c->GetComponent<game::AiTileTarget>());
    EXPECT_FALSE(tile.IsMember(*c->GetComponent<game::AiTileTarget>())) << c->gameObject().name;
  }
  EXPECT_TRUE(tile.IsEmpty());
  EXPECT_EQ(aiStack->pickups.size(), 1u);
}

}  // namespace

// The cash desk, the bin, the exchange counter and the customer car, and what each does with a
// reference left empty.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <regex>
#include <sstream>
#include <string>

#include "engine/scene/asset_database.hpp"
#include "engine/scene/scene_loader.hpp"
#include "game/core/debug/setup_report.hpp"
#include "game/core/pools/object_pooler.hpp"
#include "game/core/save/save_system_manager.hpp"
#include "game/money/resource_manager.hpp"
#include "game/salon/ai_tile.hpp"
#include "game/salon/cashier.hpp"
#include "game/salon/exchange_building.hpp"
#include "game/salon/player_ai_tile.hpp"
#include "game/salon/trash_bin.hpp"
#include "game/vehicles/ai_car.hpp"
#include "tests/game/salon/salon_fixture.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;
using namespace salon_testing;

namespace {

// One frame is 0.0125 s, and the loops below that count in 80s use the same rate: 80 * 60 frames
// are one minute.
constexpr double kFrame = 1.0 / 80.0;
// Three frames, 0.0375 s: room for events that are noticed on a frame boundary, yet far below the
// shortest interval the timed tests measure.
constexpr double kSlack = 3 * kFrame;

// Adds builders for lines, desks, the bank and a loaded stack to the salon fixture. Desks pay into
// the same `pays` record as chairs.
class StationTest : public SalonFixture {
 protected:
  game::AiTile& MakeTile(Vec3 at) {
    GameObject& obj = world().CreateObject("Line");
    obj.transform().SetPosition(at);
    return obj.AddComponent<game::AiTile>();
  }
  // The exit lies at x = -10 while the lines run along z, so a customer's destination alone shows
  // that it was sent out. `automatic` decides whether the desk works by itself or waits for
  // StartCashing, which stands for the player arriving.
  game::Cashier& MakeDesk(game::AiTile& tile, bool automatic) {
    GameObject& obj = world().CreateObject("Desk");
    auto& desk = obj.AddComponent<game::Cashier>();
    desk.tile = &tile;
    desk.automateCashing = automatic;
    GameObject& door = world().CreateObject("Door");
    door.transform().SetPosition({-10, 0, 0});
    desk.exitPoint = &door;
    // Two desks made in one test share this record, so a customer charged at both would show up as
    // a second call.
    if (!pays) pays = &world().CreateObject("Pays").AddComponent<RecordingStacker>();
    desk.moneyStacker = pays;
    // Two meshes and 25 money for each paying customer.
    desk.stats = {2, 25};
    desk.triggerObj = &world().CreateObject("DeskZone");
    return desk;
  }
  game::AiTileTarget& Target(game::AI& ai) { return *ai.GetComponent<game::AiTileTarget>(); }
  // Customers stand 2 units apart going towards -Z: Customers(3, -2) puts them at z = -2, -4 and
  // -6. With a line at the origin the first is the nearest, so queueing them in vector order
  // matches the order they stand in.
  std::vector<game::AI*> Customers(int n, float z0) {
    std::vector<game::AI*> out;
    for (int i = 0; i < n; ++i)
      out.push_back(&MakeSalonCustomer("C" + std::to_string(i), {0, 0, z0 - 2.0f * i}));
    return out;
  }
  game::ResourceManager& MakeBank() {
    auto& bank = world().CreateObject("Bank").AddComponent<game::ResourceManager>();
    // The stats set here are used in place of shared ones, and starting at 0 makes the balance
    // equal to the sum of the credits.
    bank.overrideStats = true;
    bank.stats.money = 0;
    return bank;
  }
  // n items on the player's current stack.
  std::vector<game::Pickupable*> Load(int n) {
    // Needs a player whose item stack is current. All items are touched in the same frame and
    // their transfers overlap, so one wait covers them; the last one touched ends on top.
    std::vector<game::Pickupable*> items;
    for (int i = 0; i < n; ++i) {
      items.push_back(&MakeItem("Item" + std::to_string(i), {2, 0, static_cast<float>(i)}));
      Touch(*items.back());
    }
    Advance(kTransfer + 0.1);
    return items;
  }
};

// ---- the cash desk -----------------------------------------------------------------------------

TEST_F(StationTest, CashingAnEmptyLineEndsAtOnce) {
  game::Cashier& desk = MakeDesk(MakeTile({0, 0, 0}), false);
  Step();
  desk.StartCashing();
  // Checked without a step in between: on an empty line the routine has to finish inside
  // StartCashing itself. The five steps that follow show that nothing is paid late.
  EXPECT_FALSE(desk.isCashing());
  Step(5);
  EXPECT_TRUE(pays->calls.empty());
}

TEST_F(StationTest, EachCustomerPaysOnceFromOneUnitAboveAtThePaySpotAndWalksToTheExit) {
  game::AiTile& tile = MakeTile({0, 0, 0});
  game::Cashier& desk = MakeDesk(tile, false);
  game::AI& ai = MakeSalonCustomer("Customer", {0, 0, -3});
  Step(2);
  // Queued by hand, so this test does not depend on a trigger; the customer walks from z = -3 to
  // the pay spot at the origin.
  tile.AddToQueue(Target(ai));
  desk.StartCashing();
  const double paid = TimeWhen([&] { return !pays->calls.empty(); }, 15.0);
  ASSERT_GT(paid, 0);
  ASSERT_EQ(pays->calls.size(), 1u);
  const RecordingStacker::Call& call = pays->calls[0];
  EXPECT_EQ(call.meshes, 2);
  EXPECT_EQ(call.money, 25);
  // Read in the frame of the payment, before the customer has moved off. Only x and z enter the
  // distance, since the height is checked separately through the point the money leaves from.
  const Vec3 at = ai.transform().position();
  EXPECT_LT(glm::length(Vec2(at.x, at.z)), game::Cashier::kPayDistance + 0.05f) << "at the pay spot";
  EXPECT_NEAR(call.from.y, at.y + 1.0f, 1e-3f);
  // The customer is already on its way to the door at x = -10 in the frame it pays, not a frame or
  // more later.
  EXPECT_NEAR(ai.GetComponent<NavMeshAgent>()->destination().x, -10.0f, 0.3f);
  // Time enough for a second charge to appear if the desk were to take the same customer again.
  Advance(3.0);
  EXPECT_EQ(pays->calls.size(), 1u);
  EXPECT_EQ(desk.customersServed, 1);
}

// A count taken to the top of the int range by a script or a save stays there.
TEST_F(StationTest, TheServedCountStopsAtItsLargestValue) {
  game::AiTile& tile = MakeTile({0, 0, 0});
  game::Cashier& desk = MakeDesk(tile, false);
  game::AI& ai = MakeSalonCustomer("Customer", {0, 0, -3});
  Step(2);
  // Adding one to this value would overflow a signed int, which C++ leaves undefined. The desk has
  // to go on taking pays while the count stands still.
  desk.customersServed = std::numeric_limits<int>::max();
  tile.AddToQueue(Target(ai));
  desk.StartCashing();
  ASSERT_GT(TimeWhen([&] { return !pays->calls.empty(); }, 15.0), 0) << "never paid";
  EXPECT_EQ(desk.customersServed, std::numeric_limits<int>::max());
}

// Walking out past a second desk's line after paying (its trigger reaches the path): that desk
// lets the customer through to its exit and takes nothing.
TEST_F(StationTest, ACustomerWhoPaidAtOneDeskPaysNothingAtTheNext) {
  game::AiTile& first = MakeTile({0, 0, 0});
  game::AiTile& second = MakeTile({4, 0, 0});
  // A fixed walking speed keeps both approaches well inside the 15 s limits.
  first.useFixedSpeed = second.useFixedSpeed = true;
  first.fixedAiSpeed = second.fixedAiSpeed = 2.0f;
  game::Cashier& a = MakeDesk(first, true);
  game::Cashier& b = MakeDesk(second, true);
  GameObject& otherDoor = world().CreateObject("OtherDoor");
  otherDoor.transform().SetPosition({10, 0, 0});
  // Opposite the first desk's door at x = -10, so the sign of the final destination tells which
  // desk sent the customer on.
  b.exitPoint = &otherDoor;
  game::AI& ai = MakeSalonCustomer("Customer", {0, 0, -3});
  Step(2);
  a.Enqueue(Target(ai));
  ASSERT_GT(TimeWhen([&] { return a.customersServed == 1; }, 15.0), 0) << "never paid at the first desk";
  // The second line is at x = 4, away from the route to the first door, so the customer is put
  // into it by hand. Leaving that line while the count stays at 0 is what tells being let through
  // from being served.
  b.Enqueue(Target(ai));
  ASSERT_GT(TimeWhen([&] { return !second.IsMember(Target(ai)); }, 15.0), 0)
      << "never let through the second";
  EXPECT_EQ(b.customersServed, 0);
  EXPECT_EQ(pays->calls.size(), 1u) << "one pay in all";
  EXPECT_NEAR(ai.GetComponent<NavMeshAgent>()->destination().x, 10.0f, 0.3f)
      << "sent on to the second desk's exit";
}

// The desk opened only after the head had come to rest at its spacing from the spot: the head
// must still be called up and pay, not wait there for ever.
TEST_F(StationTest, AHeadThatStoppedShortBeforeTheDeskOpenedIsCalledUpAndPays) {
  game::AiTile& tile = MakeTile({0, 0, 0});
  game::Cashier& desk = MakeDesk(tile, false);
  game::AI& ai = MakeSalonCustomer("Customer", {0, 0, -4});
  Step(2);
  tile.AddToQueue(Target(ai));
  // Six seconds with the desk closed let the head walk up and stop. The hasPath check confirms the
  // starting state; if the customer were still walking, the test would pass without covering the
  // call from rest.
  Advance(6.0);
  ASSERT_FALSE(ai.GetComponent<NavMeshAgent>()->hasPath()) << "came to rest in line";
  desk.StartCashing();
  ASSERT_GT(TimeWhen([&] { return !pays->calls.empty(); }, 15.0), 0) << "never paid";
  EXPECT_EQ(desk.customersServed, 1);
}

TEST_F(StationTest, AnAutomaticDeskServesThreeInTheirOrderWithOneRoutineAndStops) {
  game::AiTile& tile = MakeTile({0, 0, 0});
  tile.spacing = 1.0f;
  // At the follow-speed rule the last few centimetres to the pay spot take many seconds each.
  tile.useFixedSpeed = true;
  tile.fixedAiSpeed = 2.0f;
  game::Cashier& desk = MakeDesk(tile, true);
  std::vector<game::AI*> line = Customers(3, -2);
  Step(2);
  // An automatic desk needs nobody standing at it, so its zone is switched off once it has
  // started.
  EXPECT_FALSE(desk.triggerObj->activeSelf()) << "no trigger in automatic mode";
  desk.Enqueue(Target(*line[0]));
  // The handle is kept after the first arrival and compared after the other two: an equal handle
  // means that later arrivals joined the running routine and did not replace it.
  const RoutineHandle first = desk.cashingCoroutine;
  desk.Enqueue(Target(*line[1]));
  desk.Enqueue(Target(*line[2]));
  EXPECT_EQ(desk.cashingCoroutine, first) << "one routine";
  std::vector<game::AI*> order;
  // Runs for at most a minute and notes each customer once, in the frame it is first missing from
  // the line. The resulting vector is the order of service.
  for (int f = 0; f < 80 * 60 && order.size() < 3; ++f) {
    Step();
    for (game::AI* c : line)
      if (std::find(order.begin(), order.end(), c) == order.end() && !tile.IsMember(Target(*c)))
        order.push_back(c);
  }
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order, line);
  EXPECT_EQ(pays->calls.size(), 3u);
  // The routine may still be alive in the frame the last customer leaves; after one more step it
  // must have ended.
  Step();
  EXPECT_FALSE(desk.isCashing());
}

TEST_F(StationTest, LeavingDuringTheWaitKeepsTheHeadAndComingBackServesItFirst) {
  game::AiTile& tile = MakeTile({0, 0, 0});
  game::Cashier& desk = MakeDesk(tile, false);
  std::vector<game::AI*> line = Customers(2, -4);
  Step(2);
  tile.AddToQueue(Target(*line[0]));
  tile.AddToQueue(Target(*line[1]));
  desk.StartCashing();
  // Half a second in, the head is still on its way from z = -4, so the stop comes during the wait
  // and before any pay.
  Advance(0.5);
  desk.StopCashing();
  EXPECT_FALSE(desk.isCashing());
  // Long enough for the head to arrive and stand at the front. With the routine stopped it must
  // neither pay nor lose its place.
  Advance(12.0);
  EXPECT_TRUE(pays->calls.empty()) << "nobody pays while the player is away";
  EXPECT_EQ(tile.GetFirst(), &Target(*line[0]));
  desk.StartCashing();
  // Two seconds suffice here, where other tests allow fifteen, because the head has already done
  // its walk.
  ASSERT_GT(TimeWhen([&] { return !pays->calls.empty(); }, 2.0), 0);
  EXPECT_FALSE(tile.IsMember(Target(*line[0])));
  EXPECT_TRUE(tile.IsMember(Target(*line[1])));
}

TEST_F(StationTest, TwoStartsRunOneRoutineAndEveryPayIsTakenOnce) {
  game::AiTile& tile = MakeTile({0, 0, 0});
  game::Cashier& desk = MakeDesk(tile, false);
  std::vector<game::AI*> line = Customers(2, -3);
  Step(2);
  for (game::AI* c : line) tile.AddToQueue(Target(*c));
  desk.StartCashing();
  // The second start comes while the first routine is waiting. Two routines side by side could
  // each charge the same head, so both the calls and the served count must come to exactly 2.
  desk.StartCashing();
  Advance(40.0);
  EXPECT_EQ(pays->calls.size(), 2u);
  EXPECT_EQ(desk.customersServed, 2);
}

TEST_F(StationTest, CustomersWalkingIntoTheLineStartTheDeskWhileItIsAutomaticOrThePlayerIsThere) {
  // `serves` is the expected result: true when the desk is automatic or the player is there, false
  // when neither holds.
  struct Case {
    const char* name;
    bool automatic;
    bool playerThere;
    bool serves;
  };
  for (const Case& c : {Case{"automatic", true, false, true}, Case{"player at the desk", false, true, true},
                        Case{"nobody at a manual desk", false, false, false}}) {
    SCOPED_TRACE(c.name);
    // Each case gets its own world. The floor went with the old one and is laid again, and `pays`
    // is cleared so that MakeDesk creates a new record in place of keeping a pointer to a
    // destroyed object.
    Rebuild();
    BuildFloor();
    pays = nullptr;
    GameObject& obj = world().CreateObject("Line");
    auto& box = obj.AddComponent<BoxCollider>();
    box.isTrigger = true;
    // The zone covers z = -4.5 to -3.5. The walker starts at z = -8, outside it, and has to cross
    // it on the way to the origin.
    box.center = {0, 1, -4};
    box.size = {3, 2, 1};
    auto& tile = obj.AddComponent<game::PlayerAiTile>();
    tile.spacing = 0.5f;
    game::Cashier& desk = MakeDesk(tile, c.automatic);
    Step();
    // The routine is over, but the desk has to remember that the player is there: the customer who
    // joins later must start it again without another StartCashing.
    if (c.playerThere) desk.StartCashing();  // the line is empty: the routine ends at once
    ASSERT_FALSE(desk.isCashing());
    game::AI& ai = MakeSalonCustomer("Walker", {0, 0, -8});
    Step(2);
    // Nothing in this test queues the customer directly; only the contact with the trigger on its
    // path can do it.
    ai.GetComponent<NavMeshAgent>()->SetDestination({0, 0, 0});
    ASSERT_GT(TimeWhen([&] { return tile.IsMember(Target(ai)); }, 5.0), 0) << "walked in";
    Advance(15.0);
    EXPECT_EQ(pays->calls.size(), c.serves ? 1u : 0u);
  }
}

TEST_F(StationTest, ADeskWithoutALineSaysSoOnceAndTakesNothing) {
  GameObject& obj = world().CreateObject("Desk");
  auto& desk = obj.AddComponent<game::Cashier>();
  Step();
  // Two starts and still three messages: a repeated attempt must not report the same empty field
  // again.
  desk.StartCashing();
  desk.StartCashing();
  const auto& m = game::SetupReport::Messages();
  ASSERT_EQ(m.size(), 3u) << "tile, moneyStacker and exitPoint, each once";
  EXPECT_NE(m[0].find("'Desk'"), std::string::npos) << m[0];
  EXPECT_NE(m[0].find("'tile'"), std::string::npos) << m[0];
  EXPECT_FALSE(desk.isCashing());
}

// ---- the bin and the exchange counter ------------------------------------------------------------

TEST_F(StationTest, TheBinEmptiesTheStackOneItemPerInterval) {
  MakeCarrier();
  // MakeCarrier leaves the customer stack current, and Load fills whichever stack is current, so
  // the switch has to come first.
  player->ChangeStackerTo_Item();
  GameObject& obj = world().CreateObject("Bin");
  obj.transform().SetPosition({5, 0, 0});
  auto& bin = obj.AddComponent<game::TrashBin>();
  bin.receivePoint = &world().CreateObject("BinMouth", &obj.transform());
  bin.buildingObj = &world().CreateObject("BinBody", &obj.transform());
  // An interval of 0.5 s and a jump of 0.3 s: the items leave at 0, 0.5 and 1.0 s and vanish on
  // landing at 0.3, 0.8 and 1.3 s.
  bin.stats = {0.5f, 0.3f, 1.0f};
  bin.StartInteracting(*player);  // empty-handed: nothing happens
  Step(3);
  std::vector<game::Pickupable*> items = Load(3);
  const double t0 = Now();
  bin.StartInteracting(*player);
  // -1 marks an item that has not vanished. One that never does keeps it and fails the time checks
  // below.
  std::vector<double> gone(3, -1);
  for (int f = 0; f < 400; ++f) {
    Step();
    for (int i = 0; i < 3; ++i)
      if (gone[i] < 0 && !items[i]->gameObject().activeSelf()) gone[i] = Now() - t0;
  }
  // The top goes first; each vanishes when its jump lands.
  EXPECT_NEAR(gone[2], 0.3, kSlack);
  EXPECT_NEAR(gone[1], 0.8, kSlack);
  EXPECT_NEAR(gone[0], 1.3, kSlack);
  EXPECT_FALSE(itemStack->HasItems());
}

// The customer goes onto its own stack first and two items onto the other, so each stack has
// something to lose and it shows which one the bin works on.
TEST_F(StationTest, TheBinTakesAnyKindAndARestartWorksOnTheStackCurrentAtReEntry) {
  MakeCarrier();
  GameObject& obj = world().CreateObject("Bin");
  auto& bin = obj.AddComponent<game::TrashBin>();
  bin.receivePoint = &world().CreateObject("BinMouth", &obj.transform());
  // An interval of 0.2 s and a jump of 0.1 s. Stopping after 0.05 s falls inside both: exactly one
  // item has left the stack, and it is still in the air.
  bin.stats = {0.2f, 0.1f, 1.0f};
  game::AI& customer = MakeSalonCustomer("Customer", {0, 0, 1});
  Touch(*customer.GetComponent<Collider>());
  Advance(kTransfer + 0.1);
  player->ChangeStackerTo_Item();
  std::vector<game::Pickupable*> items = Load(2);
  bin.StartInteracting(*player);
  Advance(0.05);
  bin.StopInteracting();  // one item taken, then the player leaves
  Advance(1.0);
  EXPECT_EQ(itemStack->pickups.size(), 1u);
  EXPECT_FALSE(items[1]->gameObject().activeSelf()) << "the jump under way still lands";
  player->ChangeStackerTo_AI();
  // The second visit has to take the stack that is current now, not the one remembered from the
  // first; the item left behind shows that the other stack was not touched.
  bin.StartInteracting(*player);
  Advance(1.0);
  EXPECT_FALSE(aiStack->HasItems()) << "the customer on the stack current at re-entry";
  EXPECT_FALSE(customer.gameObject().activeSelf());
  EXPECT_EQ(itemStack->pickups.size(), 1u) << "the stack put away is left alone";
}

// Adds the exchange counter, which turns carried items into money, to the station builders.
class ExchangeTest : public StationTest {
 protected:
  game::ExchangeBuilding& MakeExchange() {
    GameObject& obj = world().CreateObject("Exchange");
    obj.transform().SetPosition({5, 0, 0});
    auto& ex = obj.AddComponent<game::ExchangeBuilding>();
    ex.receivePoint = &world().CreateObject("Counter", &obj.transform());
    ex.buildingObj = &world().CreateObject("Body", &obj.transform());
    // An item every 0.5 s, a bill that flies for 0.4 s, and 15 money for each item.
    ex.stats = {0.5f, 0.4f, 15, 1.0f};
    return ex;
  }
};

TEST_F(ExchangeTest, NItemsBecomeNTimesTheMoneyEachShareWhenItsBillLands) {
  game::ResourceManager& bank = MakeBank();
  MakeCarrier();
  player->ChangeStackerTo_Item();
  game::ExchangeBuilding& ex = MakeExchange();
  Step();
  Load(3);
  const double t0 = Now();
  ex.StartInteracting(*player);
  std::vector<double> credits;
  int last = 0;
  // The balance is compared after every frame, and each change must be exactly 15, so money
  // credited in one lump would fail even if the total were right.
  for (int f = 0; f < 300; ++f) {
    Step();
    if (bank.stats.money != last) {
      EXPECT_EQ(bank.stats.money - last, 15);
      last = bank.stats.money;
      credits.push_back(Now() - t0);
    }
  }
  ASSERT_EQ(credits.size(), 3u);
  // Item i is taken at 0.5 * i and its bill lands 0.4 s later, so the credits come at 0.4, 0.9 and
  // 1.4 s.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(credits[i], 0.5 * i + 0.4, kSlack) << i;
  EXPECT_EQ(bank.stats.money, 45);
  EXPECT_EQ(ex.moneyInFlight(), 0);
}

TEST_F(ExchangeTest, AnEmptyStackExchangesNothing) {
  game::ResourceManager& bank = MakeBank();
  // The carrier's current stack is empty at this point, so the counter finds nothing to take.
  MakeCarrier();
  game::ExchangeBuilding& ex = MakeExchange();
  Step();
  ex.StartInteracting(*player);
  Advance(2.0);
  EXPECT_EQ(bank.stats.money, 0);
  EXPECT_EQ(ex.moneyInFlight(), 0);
}

// A first world saves in the middle of an exchange and a second one, opened on the same store, has
// to hand out the money that was still flying.
TEST_F(ExchangeTest, MoneyInFlightWhenTheGameSavesIsCreditedAtTheNextStart) {
  testing_support::TempFolder folder;
  std::string message;
  auto store = engine::KeyValueStore::Open(folder.File("save.db"), &message);
  ASSERT_TRUE(store) << message;
  {
    // The old world is destroyed before the new one is made, so the two never exist side by side.
    tw.reset();
    tw = std::make_unique<testing_support::TestWorld>(store.get());
    game::ResourceManager& bank = MakeBank();
    MakeCarrier();
    player->ChangeStackerTo_Item();
    game::ExchangeBuilding& ex = MakeExchange();
    Step();
    Load(2);
    ex.StartInteracting(*player);
    // At 0.2 s the first bill is halfway through its 0.4 s flight and the second item, due at 0.5
    // s, has not been taken. Exactly one share of 15 is therefore open.
    Advance(0.2);  // the first bill is in the air
    ASSERT_EQ(ex.moneyInFlight(), 15);
    ex.StopInteracting();
    // The counter saves the 15 still in flight and the bank saves a balance of 0, so the money
    // exists only in the counter's record. Had the bank been credited as well, the next start
    // would pay it twice.
    ex.Save();
    bank.Save();
    EXPECT_EQ(bank.stats.money, 0);
    Step();
  }
  tw.reset();
  tw = std::make_unique<testing_support::TestWorld>(store.get());
  game::ResourceManager& bank = MakeBank();
  game::ExchangeBuilding& ex = MakeExchange();
  // Both read the store before the first step, because the credit is given when the counter
  // starts. No player is needed for it.
  bank.Load();
  ex.Load();
  Step(3);
  EXPECT_EQ(bank.stats.money, 15) << "the money of the bill in the air, once";
  EXPECT_EQ(ex.moneyInFlight(), 0);
  tw.reset();  // before the store it writes to
}

// A negative amount in the air is a damaged save: the next start credits nothing and takes
// nothing.
TEST_F(ExchangeTest, ANegativeAmountInTheAirOfADamagedSaveIsCreditedAsNone) {
  // Written straight into the store under the key the counter loads from, since ordinary play does
  // not produce a negative amount here.
  tw->store().SetInt("intExchangeexchange", -40);
  game::ResourceManager& bank = MakeBank();
  game::ExchangeBuilding& ex = MakeExchange();
  // A balance above zero makes a debit visible: taking the 40 would leave -15.
  bank.stats.money = 25;
  ex.Load();
  Step(3);
  EXPECT_EQ(bank.stats.money, 25);
  EXPECT_EQ(ex.moneyInFlight(), 0);
}

// ---- the customer car ----------------------------------------------------------------------------

class CarTest : public StationTest {
 protected:
  // The line at z = 0, the stand point at z = 2 and the car at z = 4.5 lie on one axis, so a
  // boarder walks to the stand point and then jumps into the seat.
  game::AiCar& MakeCar() {
    GameObject& obj = world().CreateObject("Car");
    // In line with the queue: boarders walk straight on, and the line closing up behind them
    // never runs past one still walking.
    obj.transform().SetPosition({0, 0, 4.5f});
    auto& car = obj.AddComponent<game::AiCar>();
    car.receivePoint = &world().CreateObject("Seat", &obj.transform());
    GameObject& stand = world().CreateObject("Stand");
    stand.transform().SetPosition({0, 0, 2});
    car.aiStandPoint = &stand;
    // Worn while boarding; the customer gets its own controller back afterwards.
    car.animController = "customer_board";
    // A walking speed of 3, a turn of 0.3 s, a jump of 0.4 s and a new customer every 1.5 s.
    car.stats = {3.0f, 0.3f, 0.4f, 1.5f};
    return car;
  }
};

TEST_F(CarTest, StartingOnAnEmptyLineSendsTheLeaderPointBackAtOnce) {
  game::AiTile& tile = MakeTile({0, 0, 0});
  GameObject& elsewhere = world().CreateObject("Elsewhere");
  // Pointing the line away from itself first gives the car something to undo; otherwise the check
  // below would hold even if the car did nothing.
  tile.SetFollow(&elsewhere);
  game::AiCar& car = MakeCar();
  Step();
  car.StartPickingUp(tile);
  EXPECT_EQ(tile.follow.Get(), &tile.gameObject());
}

TEST_F(CarTest, TheNthCustomerIsTakenNMinusOneIntervalsInBoardsInParallelAndTheLeaderComesBack) {
  game::AiTile& tile = MakeTile({0, 0, 0});
  game::AiCar& car = MakeCar();
  std::vector<game::AI*> line = Customers(3, -2);
  Step(2);
  for (game::AI* c : line) tile.AddToQueue(Target(*c));
  const double t0 = Now();
  car.StartPickingUp(tile);
  EXPECT_EQ(tile.follow.Get(), car.aiStandPoint.Get());
  // Two times for each customer: when it left the line and when it vanished into the car, with -1
  // for not yet.
  std::vector<double> taken(3, -1), gone(3, -1);
  bool parallel = false;
  for (int f = 0; f < 80 * 30; ++f) {
    // The state is read before the step, so a customer taken inside StartPickingUp counts as taken
    // at time 0.
    for (int i = 0; i < 3; ++i) {
      if (taken[i] < 0 && !tile.IsMember(Target(*line[i]))) taken[i] = Now() - t0;
      if (gone[i] < 0 && !line[i]->gameObject().activeSelf()) gone[i] = Now() - t0;
    }
    // A customer is boarding from the moment it leaves the line until it is switched off. Two at
    // once in any frame prove that the car does not wait for one before calling the next.
    int boarding = 0;
    for (int i = 0; i < 3; ++i) boarding += taken[i] >= 0 && gone[i] < 0;
    parallel = parallel || boarding >= 2;
    Step();
  }
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // With an interval of 1.5 s the customers are taken at 0, 1.5 and 3.0 s.
    EXPECT_NEAR(taken[i], 1.5 * i, kSlack);
    // Only a lower bound: the turn and the jump take 0.7 s together, and the walk to the stand
    // point adds a time that is not fixed here.
    EXPECT_GT(gone[i], taken[i] + 0.3 + 0.4 - kSlack) << "turned and jumped before vanishing";
  }
  EXPECT_TRUE(parallel) << "a second customer walked while the first was still boarding";
  EXPECT_EQ(tile.follow.Get(), &tile.gameObject());
  // Customers are made with a speed of 2.5, so 3 shows that the car's own value was applied.
  EXPECT_FLOAT_EQ(line[0]->GetComponent<NavMeshAgent>()->speed, 3.0f);
  EXPECT_EQ(line[0]->activeCustomerSkin->animator->controllerName(), "customer") << "its own controller back";
}

TEST_F(CarTest, ACarWithoutAStandPointSaysSoAndBoardsNobody) {
  game::AiTile& tile = MakeTile({0, 0, 0});
  game::AiCar& car = MakeCar();
  // Cleared after MakeCar has filled it in, so this is the only reference missing.
  car.aiStandPoint = nullptr;
  game::AI& ai = MakeSalonCustomer("C", {0, 0, -2});
  Step(2);
  tile.AddToQueue(Target(ai));
  // Both ways of starting are tried; neither may take the customer out of the line.
  car.StartPickingUp(tile);
  car.TestPickUp();
  const auto& m = game::SetupReport::Messages();
  ASSERT_GE(m.size(), 1u);
  EXPECT_NE(m[0].find("aiStandPoint"), std::string::npos) << m[0];
  EXPECT_TRUE(tile.IsMember(Target(ai)));
}

// ---- a station's pay in its prefab ---------------------------------------------------------------

// A negative pay would take money out of the stack it pays into, as a negative price would add
// to a site: the prefab is refused at load with the file and the field named.
class StationPrefabPay : public ::testing::TestWithParam<const char*> {};

TEST_P(StationPrefabPay, ANegativePayIsRefusedAtLoad) {
  // This test loads into a bare World, so the component types named in the prefab have to be
  // registered beforehand.
  testing_support::RegisterAllTypes();
  testing_support::TempFolder folder;
  const std::filesystem::path assets = std::filesystem::path(folder.path()) / "assets";
  // The edit is made in a temporary copy of the whole assets folder, so the real prefab stays as
  // it is for other tests.
  std::filesystem::copy(testing_support::AssetsFolder(), assets, std::filesystem::copy_options::recursive);
  const std::filesystem::path prefab = assets / "prefabs" / (std::string(GetParam()) + ".json");
  std::stringstream text;
  text << std::ifstream(prefab).rdbuf();
  const std::string pay =
      std::regex_replace(text.str(), std::regex(R"("moneyPerPay": \d+)"), R"("moneyPerPay": -40)");
  // If the pattern matched nothing, the prefab would load unchanged and the test would no longer
  // be about a negative pay; this stops it with a clear reason.
  ASSERT_NE(pay, text.str()) << "the prefab has a pay to change";
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // loader opens the file.
  std::ofstream(prefab, std::ios::trunc) << pay;
  // The root is shared by the whole process. It is put back right after the load, and the ASSERT
  // above comes before the switch, so a failure there cannot leave later tests reading a temporary
  // folder.
  const std::string oldRoot = AssetDatabase::Root();
  AssetDatabase::SetRoot(assets.string());
  World world;
  std::string error;
  const auto r = LoadSceneText(world, std::string(R"({"objects": [{"prefab": ")") + GetParam() + R"("}]})",
                               "stations.json", /*place=*/true, &error);
  AssetDatabase::SetRoot(oldRoot);
  EXPECT_FALSE(r.has_value());
  // The message must name the file, the field and the value it was given, so a designer can find
  // the entry without a debugger.
  EXPECT_NE(error.find(std::string(GetParam()) + ".json"), std::string::npos) << error;
  EXPECT_NE(error.find("moneyPerPay"), std::string::npos) << error;
  EXPECT_NE(error.find("must be at least 0, got -40"), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Stations, StationPrefabPay,
                         ::testing::Values("WashStation", "CutStation", "NailStation"));

// ---- a required reference left out of a station's prefab ----------------------------------------

// A station placed from a prefab that leaves out a reference it needs still loads (the designer
// sees the salon), and says once which object and which field; the shipped prefab says nothing.
struct LeftOut {
  // The prefab's file name without its extension, which is also the name the placed object has in
  // the expected message.
  const char* prefab;
  const char* field;  // "" for the prefab as shipped
};

class StationPrefabReference : public ::testing::TestWithParam<LeftOut> {};

TEST_P(StationPrefabReference, AMissingReferenceNamesTheObjectAndTheField) {
  const LeftOut c = GetParam();
  testing_support::RegisterAllTypes();
  testing_support::TempFolder folder;
  const std::filesystem::path assets = std::filesystem::path(folder.path()) / "assets";
  std::filesystem::copy(testing_support::AssetsFolder(), assets, std::filesystem::copy_options::recursive);
  // An empty field name skips the edit and tests the prefab as it is.
  if (*c.field) {
    const std::filesystem::path prefab = assets / "prefabs" / (std::string(c.prefab) + ".json");
    std::stringstream text;
    text << std::ifstream(prefab).rdbuf();
    // Removes the field's whole line with its comma and newline, so the rest stays valid JSON;
    // this works only for a field that is not the last in its object. Only the first match goes,
    // so a field of the same name further down is kept.
    const std::string without =
        std::regex_replace(text.str(), std::regex("\"" + std::string(c.field) + "\": \"[^\"]*\",\n"), "",
                           std::regex_constants::format_first_only);
    ASSERT_NE(without, text.str()) << "the prefab sets " << c.field;
    std::ofstream(prefab, std::ios::trunc) << without;
  }
  const std::string oldRoot = AssetDatabase::Root();
  AssetDatabase::SetRoot(assets.string());
  // The messages are static, so those of the previous parameter have to go before this world
  // reports its own.
  game::SetupReport::Clear();
  {
    // The inner scope destroys the world before the asset root is switched back and the messages
    // are read.
    testing_support::TestWorld tw;
    // The station is placed under a parent, so the message has to give the full path, such as
    // 'Row/WashStation', and not just the object's name.
    tw.LoadScene(std::string(R"({"objects": [{"name": "Row", "children": [{"prefab": ")") + c.prefab +
                 R"("}]}]})");
    tw.Step(3);
    tw.Step(3);  // the checks run again with every start and customer; still one message
  }
  AssetDatabase::SetRoot(oldRoot);
  const std::vector<std::string>& m = game::SetupReport::Messages();
  if (!*c.field) {
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(m.empty()) << m.front();
    return;
  }
  // Exactly one message after six steps: neither a repeat of the same one nor a second complaint
  // that follows from the first.
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0], std::string("Skami on 'Row/") + c.prefab + "': '" + c.field +
                      "' is empty; the chair takes no customers");
}

// The first case is the control with nothing removed; the other three take a different required
// reference from a different station.
INSTANTIATE_TEST_SUITE_P(Stations, StationPrefabReference,
                         ::testing::Values(LeftOut{"WashStation", ""}, LeftOut{"WashStation", "dropPoint"},
                                           LeftOut{"CutStation", "mesh"},
                                           LeftOut{"NailStation", "workerAnimator"}));

}  // namespace

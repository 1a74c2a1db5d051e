// The grown salon through the real executable, as a returning player: polish taken off the shelf
// only behind its ring and never beyond the stack, and the office's pay level raising what every
// chair's worker is paid, kept across a restart.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/app/salon_process.hpp"
#include "tests/e2e/app/salon_scene.hpp"
#include "tests/e2e/app/scripted_salon_run.hpp"
#include "tests/support/returning_player.hpp"
#include "tests/support/test_world.hpp"

namespace {

using e2e::Json;
using engine::Vec3;

// The result is JSON text spliced straight into a script, with six decimals per number from
// std::to_string: (1.5, 0, -2) becomes "[1.500000, 0.000000, -2.000000]".
std::string At(Vec3 p) {
  return "[" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + "]";
}

// Adds nothing to its base. It only gives these tests their own suite name, while `scene` and
// `Run` are inherited.
class LevelRun : public e2e::ScriptedSalonRun {};

TEST_F(LevelRun, PolishComesOffTheShelfOnlyBehindTheRingAndNeverBeyondTheStack) {
  // The places and limits below are looked up in the scene instead of being written here, so
  // moving the shelf or resizing the stack in the scene does not by itself break the test.
  const Json* shelf = e2e::FindSceneObject(scene, "Salon/Shelf");
  const Json* stack = e2e::FindSceneObject(scene, "Player/Stacks/ItemStack");
  // ASSERT rather than EXPECT, because it leaves the test at once: the next lines dereference both
  // pointers.
  ASSERT_TRUE(shelf && stack);
  const Json* delayed = e2e::FindSceneComponent(*stack, "DelayedStacker");
  ASSERT_NE(delayed, nullptr) << "the item stack takes its items behind a ring";
  const Json& grid = (*delayed)["stats"];
  // The stack is a box of slots, so its capacity is height times both floor sizes: a grid 3 high
  // and 2 by 1 wide holds 6 items.
  const size_t capacity =
      grid["maxHeight"].get<size_t>() * grid["sizeX"].get<size_t>() * grid["sizeZ"].get<size_t>();
  // Walk in from the room side, as a player does: the shelf's zone hands over the item stack
  // before the first bottle is touched.
  const Vec3 front = e2e::Vec3Of(*shelf, "position", Vec3(0)) + Vec3(-3.3f, 0, -0.2f);
  // Each raw string is closed before a computed position and reopened after it, so the pieces must
  // still join into one valid JSON array. The stick pushes towards +x, from the front spot to the
  // shelf, for 0.6 seconds. The [0, 0] entry then stops the player, who is given no further move
  // until the last read at 9.0.
  const Json report = Run(R"([
    {"at": 0.5, "place": "Player", "position": )" +
                          At(front) + R"(},
    {"at": 0.7, "joystick": [1, 0]},
    {"at": 1.3, "joystick": [0, 0]},
    {"at": 1.3, "read": "Player/Stacks/ItemStack.active"},
    {"at": 1.4, "read": "Player/Stacks/ItemStack:DelayedStacker.pickups"},
    {"at": 1.4, "read": "Canvas/Markers/ItemRing.active"},
    {"at": 9.0, "read": "Player/Stacks/ItemStack:DelayedStacker.pickups"},
    {"at": 9.1, "quit": true}
  ])");
  ASSERT_TRUE(report.is_object()) << "no report";
  EXPECT_EQ(ReadAt(report, 1.3, "Player/Stacks/ItemStack.active"), true)
      << "the shelf hands over the item stack";
  EXPECT_EQ(ReadAt(report, 1.4, "Canvas/Markers/ItemRing.active"), true)
      << "a ring fills over the touched bottle";
  // Two looks at the same list: one 0.1 seconds after the stick is let go, when the stack must not
  // be full yet, and one after a further 7.6 seconds, which has to be long enough to fill it.
  const Json early = ReadAt(report, 1.4, "Player/Stacks/ItemStack:DelayedStacker.pickups");
  const Json late = ReadAt(report, 9.0, "Player/Stacks/ItemStack:DelayedStacker.pickups");
  ASSERT_TRUE(early.is_array() && late.is_array()) << report["reads"].dump();
  // Strictly less, so a stack that was filled at the first touch fails here even though its final
  // count would be right.
  EXPECT_LT(early.size(), late.size()) << "the bottles come while the player stands there";
  // Equality checks both sides: fewer items means the stack had not filled by 9.0, more means the
  // pickup went on past the grid's limit.
  EXPECT_EQ(late.size(), capacity) << late.dump();
  // The entries are read as strings and matched by a part of the name, so differently named
  // bottles pass as long as each contains "Polish".
  for (const Json& item : late) EXPECT_NE(item.get<std::string>().find("Polish"), std::string::npos) << item;
}

TEST_F(LevelRun, ThePayLevelRaisesEveryChairsPayAndIsBackAfterARestart) {
  const Json* office = e2e::FindSceneObject(scene, "Yard/UpgradeOffice");
  ASSERT_NE(office, nullptr);
  const Json* building = e2e::FindSceneComponent(*office, "UpgradeBuilding");
  ASSERT_NE(building, nullptr);
  // Both stay 0 and the list stays empty when the office has no upgrade called "Pay". The asserts
  // after the loop turn that into a failure instead of a run that checks nothing.
  int price = 0, raise = 0;
  std::vector<std::string> workers;
  for (const Json& u : (*building)["upgrades"])
    if (u["upgradeName"] == "Pay") {
      // Only the first price step is used, since the script buys a single level. `raise` is
      // treated as an amount to add, not as the new pay.
      price = u["priceValues"][0]["price"].get<int>();
      raise = u["priceValues"][0]["value"].get<int>();
      // Each action's target is extended to the full path of the value it should change. The same
      // string later serves as the script's read and as the key to find its result.
      for (const Json& a : u["upgradeAction"])
        workers.push_back(a["target"].get<std::string>() + ":AnimEvent.stats.moneyPerPay");
    }
  ASSERT_GT(price, 0) << "no Pay upgrade in the office";
  ASSERT_GE(workers.size(), 4u) << "every chair's worker gets the raise";
  const Json* trigger = e2e::FindSceneComponent(*office, "BoxCollider");
  ASSERT_NE(trigger, nullptr);
  // The trigger's centre is an offset from the office, and multiplying by (1, 0, 1) drops its
  // height so the player is not placed up in the air: a centre of (0, 1, -2) adds (0, 0, -2). The
  // offset is added as it stands, with no rotation or scale applied.
  const Vec3 spot =
      e2e::Vec3Of(*office, "position", Vec3(0)) + e2e::Vec3Of(*trigger, "center", Vec3(0)) * Vec3(1, 0, 1);

  // One read per worker before the purchase and one after it. Each entry ends in a comma, which
  // JSON forbids before a closing bracket, so another entry must follow these lists in the script.
  std::string reads0, reads1;
  for (const std::string& w : workers) {
    reads0 += R"({"at": 0.3, "read": ")" + w + R"("},)";
    reads1 += R"({"at": 3.0, "read": ")" + w + R"("},)";
  }
  // The order matters: the balance is set to exactly the price, the old pay is read at 0.3, the
  // player enters the office's trigger at 0.5, and the button is pressed at 2.0. The new pay is
  // read a second later, before the run quits.
  const Json first = Run(R"([
    {"at": 0.1, "set": "Managers/ResourceManager:ResourceManager.stats.money", "value": )" +
                         std::to_string(price) + R"(},)" + reads0 + R"(
    {"at": 0.5, "place": "Player", "position": )" +
                         At(spot) + R"(},
    {"at": 2.0, "invoke": "UpgradeCanvas/Vertical/Shown/List/Pay:UpgradeButton", "call": "OnButtonCliecked"},)" +
                         reads1 +
                         R"(
    {"at": 3.1, "quit": true}
  ])");
  ASSERT_TRUE(first.is_object()) << "no report";
  // Compares the whole object, so a field added to this part of the report has to be added here
  // too.
  EXPECT_EQ(first["upgrades"]["Pay"], (Json{{"level", 1}, {"maxed", false}}));
  EXPECT_EQ(first["balance"], 0) << "the level costs its shown price";
  // Each worker is compared with its own earlier pay, so they need not start equal: with a raise
  // of 5, a worker on 10 must reach 15 and one on 20 must reach 25.
  for (const std::string& w : workers) {
    const Json before = ReadAt(first, 0.3, w), after = ReadAt(first, 3.0, w);
    ASSERT_TRUE(before.is_number() && after.is_number()) << w;
    EXPECT_EQ(after.get<int>(), before.get<int>() + raise) << w;
  }

  // This script sets no money and presses no button, so raised pay can only come from what the
  // first run left behind. The quit entry closes the list after the last comma.
  std::string again;
  for (const std::string& w : workers) again += R"({"at": 1.0, "read": ")" + w + R"("},)";
  const Json second = Run("[" + again + R"({"at": 1.2, "quit": true}])");
  ASSERT_TRUE(second.is_object()) << "no report";
  // The first run's values were already asserted to be numbers, so a read that yields nothing in
  // the second run cannot match here.
  for (const std::string& w : workers)
    EXPECT_EQ(ReadAt(second, 1.0, w), ReadAt(first, 3.0, w)) << w << " after the restart";
}

// The yard's whole road: the second wash chair and the automatic desk bought, a customer who
// appeared with the chair's building washed there, paid at the desk without the player, queued
// at the car stop and driven off once the player calls the car.
TEST_F(LevelRun, AYardCustomerIsWashedPaysAtTheAutomaticDeskAndLeavesByCar) {
  // Sites are looked up by their scene path here, but the report further down lists them under the
  // last part of that path, such as "StationSite".
  const Json* chairSite = e2e::FindSceneObject(scene, "Yard/StationSite");
  const Json* deskSite = e2e::FindSceneObject(scene, "Yard/DeskSite");
  const Json* customer = e2e::FindSceneObject(scene, "Yard/StationSite/Building/Customers/Customer23");
  const Json* car = e2e::FindSceneObject(scene, "Yard/CustomerCar");
  ASSERT_TRUE(chairSite && deskSite && customer && car);
  // The customer's own position is added to the site's, with nothing added for the Building
  // between them, so the sum is right only while Building sits at the site's origin. With a site
  // at (10, 0, 5) and a customer at (1, 0, -2), the player is placed at (11, 0, 2.65).
  const Vec3 chairAt = e2e::Vec3Of(*chairSite, "position", Vec3(0));
  const Vec3 deskAt = e2e::Vec3Of(*deskSite, "position", Vec3(0));
  // Walked into from the front (-z), as the waiting customers are picked up.
  const Vec3 customerAt = chairAt + e2e::Vec3Of(*customer, "position", Vec3(0)) - Vec3(0, 0, 0.35f);
  // The car stands turned a quarter right: its call zone, 2.6 behind its right side, is on -x.
  const Vec3 callAt = e2e::Vec3Of(*car, "position", Vec3(0)) - Vec3(2.6f, 0, 0);
  // The stays are sized for what must happen in them: about nine seconds on each site to pay for
  // it and have it built, one second to pick the customer up, one to seat it. From 20.5 to 45.5
  // the script leaves the player alone, so the wash, the walk and the payment go on without it.
  // The 1000 money must cover both sites.
  const Json report = Run(R"([
    {"at": 0.1, "set": "Managers/ResourceManager:ResourceManager.stats.money", "value": 1000},
    {"at": 0.3, "place": "Player", "position": )" +
                          At(chairAt) + R"(},
    {"at": 9.0, "place": "Player", "position": )" +
                          At(deskAt) + R"(},
    {"at": 18.0, "place": "Player", "position": [14, 0, 0]},
    {"at": 18.5, "place": "Player", "position": )" +
                          At(customerAt) + R"(},
    {"at": 19.5, "place": "Player", "position": )" +
                          At(chairAt - Vec3(0, 0, 1.5f)) + R"(},
    {"at": 20.5, "place": "Player", "position": [13.5, 0, -1]},
    {"at": 21.0, "read": "Yard/StationSite/Building/WashChair2:Skami.hasCustomer"},
    {"at": 45.0, "read": "Yard/DeskSite/Building/AutoDesk:Cashier.customersServed"},
    {"at": 45.0, "read": "Yard/CarStop:PlayerAiTile.tileTargets"},
    {"at": 45.5, "place": "Player", "position": )" +
                          At(callAt) + R"(},
    {"at": 55.0, "read": "Customer23.active"},
    {"at": 55.5, "quit": true}
  ])");
  ASSERT_TRUE(report.is_object()) << "no report";
  EXPECT_TRUE(report["sites"]["StationSite"]["built"].get<bool>());
  EXPECT_TRUE(report["sites"]["DeskSite"]["built"].get<bool>());
  // Checked soon after the seating, so a failed pickup shows up here and not only as a missing
  // payment much later.
  EXPECT_EQ(ReadAt(report, 21.0, "Yard/StationSite/Building/WashChair2:Skami.hasCustomer"), true);
  EXPECT_EQ(ReadAt(report, 45.0, "Yard/DeskSite/Building/AutoDesk:Cashier.customersServed"), 1)
      << "paid without the player";
  // The whole list is compared: the customer must have reached the stop by 45.0, and nobody else
  // may be queued there.
  EXPECT_EQ(ReadAt(report, 45.0, "Yard/CarStop:PlayerAiTile.tileTargets"),
            Json::array({"Customer23:AiTileTarget"}));
  EXPECT_EQ(ReadAt(report, 55.0, "Customer23.active"), false) << "the car took it";
  // All three counts are compared at once. A second payment at another desk would make `served` 2
  // and fail, even if the automatic desk's own count stayed at 1.
  EXPECT_EQ(report["customers"], (Json{{"served", 1}, {"gone", 1}, {"seated", 1}}))
      << "served once, at one desk only";
}

// The yard's chair bought before its desk: the customer washed there walks off to the fence with
// no desk on its way, and still pays once the automatic desk is built, without the player.
TEST_F(LevelRun, AYardCustomerWashedBeforeTheDeskExistsPaysOnceTheDeskIsBuilt) {
  const Json* chairSite = e2e::FindSceneObject(scene, "Yard/StationSite");
  const Json* deskSite = e2e::FindSceneObject(scene, "Yard/DeskSite");
  const Json* customer = e2e::FindSceneObject(scene, "Yard/StationSite/Building/Customers/Customer23");
  ASSERT_TRUE(chairSite && deskSite && customer);
  const Vec3 chairAt = e2e::Vec3Of(*chairSite, "position", Vec3(0));
  // Used twice: as the spot where the player stands to build the desk, and as the line the waiting
  // customer must already have passed.
  const Vec3 deskAt = e2e::Vec3Of(*deskSite, "position", Vec3(0));
  const Vec3 customerAt = chairAt + e2e::Vec3Of(*customer, "position", Vec3(0)) - Vec3(0, 0, 0.35f);
  // Only the chair is bought at first; the player does not go near the desk's site until 40.5,
  // after the customer's place has been read. It stands there 9.5 seconds to build the desk and
  // then steps away, which leaves the customer 30 seconds to come back and pay before the count is
  // read.
  const Json report = Run(R"([
    {"at": 0.1, "set": "Managers/ResourceManager:ResourceManager.stats.money", "value": 1000},
    {"at": 0.3, "place": "Player", "position": )" +
                          At(chairAt) + R"(},
    {"at": 9.0, "place": "Player", "position": [14, 0, 0]},
    {"at": 9.5, "place": "Player", "position": )" +
                          At(customerAt) + R"(},
    {"at": 10.5, "place": "Player", "position": )" +
                          At(chairAt - Vec3(0, 0, 1.5f)) + R"(},
    {"at": 11.5, "place": "Player", "position": [13.5, 0, -1]},
    {"at": 12.0, "read": "Yard/StationSite/Building/WashChair2:Skami.hasCustomer"},
    {"at": 40.0, "read": "Customer23.position"},
    {"at": 40.5, "place": "Player", "position": )" +
                          At(deskAt) + R"(},
    {"at": 50.0, "place": "Player", "position": [13.5, 0, 3]},
    {"at": 80.0, "read": "Yard/DeskSite/Building/AutoDesk:Cashier.customersServed"},
    {"at": 80.5, "quit": true}
  ])");
  ASSERT_TRUE(report.is_object()) << "no report";
  EXPECT_EQ(ReadAt(report, 12.0, "Yard/StationSite/Building/WashChair2:Skami.hasCustomer"), true);
  // This read keeps the case honest. If the customer had not yet got past the desk's place at
  // 40.0, it could simply meet the new desk on its way, and the payment below would prove nothing
  // about coming back.
  const Json waited = ReadAt(report, 40.0, "Customer23.position");
  ASSERT_TRUE(waited.is_array()) << report["reads"].dump();
  // Index 2 is z, and the customer walks towards smaller z: with the desk at z = 3, a customer
  // waiting at z = -2 passes.
  EXPECT_LT(waited[2].get<float>(), deskAt.z) << "washed and walked off past where the desk will stand";
  EXPECT_TRUE(report["sites"]["DeskSite"]["built"].get<bool>());
  EXPECT_EQ(ReadAt(report, 80.0, "Yard/DeskSite/Building/AutoDesk:Cashier.customersServed"), 1)
      << "the customer who waited by the fence paid at the new desk";
}

// A manicure from the built table: the customer waits seated until a bottle from the shelf is
// brought, and only then is the table's worker paid into the pile and the customer let go.
TEST_F(LevelRun, AManicureWaitsForItsPolishAndThenPaysThePile) {
  const Json* site = e2e::FindSceneObject(scene, "Salon/NailSite");
  const Json* customer = e2e::FindSceneObject(scene, "Salon/NailSite/Building/Customers/Customer15");
  const Json* shelf = e2e::FindSceneObject(scene, "Salon/Shelf");
  ASSERT_TRUE(site && customer && shelf);
  const Vec3 table = e2e::Vec3Of(*site, "position", Vec3(0));
  const Vec3 customerAt = table + e2e::Vec3Of(*customer, "position", Vec3(0)) - Vec3(0, 0, 0.35f);
  // Both spots are in front of the table, on its -z side. `aside` is two units further out than
  // the mat, so the player gets off the mat after seating the customer and again after bringing
  // the bottle.
  const Vec3 seatMat = table - Vec3(0, 0, 1.5f), aside = table - Vec3(0, 0, 3.5f);
  // The same approach as in the shelf test above: start short of the shelf and walk in with the
  // stick. Moving the shelf's zone affects both tests.
  const Vec3 shelfFront = e2e::Vec3Of(*shelf, "position", Vec3(0)) + Vec3(-3.3f, 0, -0.2f);
  // Named once because each path is written into the script three times and then used to look up
  // the results, and the two must match exactly.
  const std::string pile = "Salon/MoneyPile:MoneyPile.money",
                    seated = "Salon/NailSite/Building/NailTable:Skami.hasCustomer";
  // Three moments are compared: 15.0, with the customer seated and no bottle fetched; 18.0, with
  // the player back from the shelf walk but not yet at the table; and 30.0, 11.5 seconds after the
  // player returned to the mat at 18.5. The 18.0 reads must stay ahead of that return, or they
  // would no longer show the customer waiting.
  const Json report = Run(R"([
    {"at": 0.1, "set": "Managers/ResourceManager:ResourceManager.stats.money", "value": 1000},
    {"at": 0.3, "place": "Player", "position": )" +
                          At(table) + R"(},
    {"at": 12.0, "place": "Player", "position": [14, 0, 0]},
    {"at": 12.5, "place": "Player", "position": )" +
                          At(customerAt) + R"(},
    {"at": 13.5, "place": "Player", "position": )" +
                          At(seatMat) + R"(},
    {"at": 14.5, "place": "Player", "position": )" +
                          At(aside) + R"(},
    {"at": 15.0, "read": ")" +
                          pile + R"("},
    {"at": 15.0, "read": ")" +
                          seated + R"("},
    {"at": 15.5, "place": "Player", "position": )" +
                          At(shelfFront) + R"(},
    {"at": 15.7, "joystick": [1, 0]},
    {"at": 16.3, "joystick": [0, 0]},
    {"at": 18.0, "read": ")" +
                          pile + R"("},
    {"at": 18.0, "read": ")" +
                          seated + R"("},
    {"at": 18.5, "place": "Player", "position": )" +
                          At(seatMat) + R"(},
    {"at": 20.5, "place": "Player", "position": )" +
                          At(aside) + R"(},
    {"at": 30.0, "read": ")" +
                          pile + R"("},
    {"at": 30.0, "read": ")" +
                          seated + R"("},
    {"at": 30.5, "quit": true}
  ])");
  ASSERT_TRUE(report.is_object()) << "no report";
  // Stops the test here if the table was not built in time, since every later check depends on it.
  ASSERT_TRUE(report["sites"]["NailSite"]["built"].get<bool>()) << report["sites"].dump();
  const Json before = ReadAt(report, 15.0, pile), waiting = ReadAt(report, 18.0, pile),
             after = ReadAt(report, 30.0, pile);
  ASSERT_TRUE(before.is_number() && waiting.is_number() && after.is_number()) << report["reads"].dump();
  EXPECT_EQ(ReadAt(report, 15.0, seated), true);
  EXPECT_EQ(ReadAt(report, 18.0, seated), true) << "no polish yet: the customer stays";
  // Compared with the earlier reading and not with 0, so money already lying in the pile does not
  // matter.
  EXPECT_EQ(waiting, before) << "nothing is paid before the polish";
  // Only growth is required, so changing the worker's pay in the scene does not break this.
  EXPECT_GT(after.get<int>(), before.get<int>()) << "the manicure pays the pile";
  EXPECT_EQ(ReadAt(report, 30.0, seated), false) << "the customer is let go";
}

}  // namespace

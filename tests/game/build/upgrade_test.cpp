// Upgrades: the level table, what a level costs, saved levels read within their table, the
// bought effects restored a frame after a load, and the upgrade office that takes the player's
// movement while its panel is open.
#include <gtest/gtest.h>

#include <limits>

#include "engine/input/input.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/storage/key_value_store.hpp"
#include "engine/tween/tween.hpp"
#include "game/build/constructor.hpp"
#include "tests/game/build/upgrade_rig.hpp"

using build_test::List;
using build_test::MakeUpgrade;
using build_test::Received;
using build_test::ThreeLevels;
using build_test::UpgradeRig;
using engine::Vec3;
using game::Upgrade;
using money_test::MoneyEvents;
using money_test::Near;

namespace {

// The upgrade is used without any office: it pays from the rig's bank and raises its event by
// itself. Starting from 100, the prices 10, 20 and 40 leave 30, and the values 1, 2 and 4 arrive
// in the order of purchase.
TEST(Upgrade, TheThreeLevelTableHandsOutOneTwoFourAndTheFourthPurchaseDoesNothing) {
  UpgradeRig r(nullptr, 100);
  Upgrade u = MakeUpgrade("Speed", ThreeLevels());
  Received got;
  got.Listen(u);
  // Has to exist before the first purchase, because it collects the balance changes as they
  // happen; a payment shows up as a negative number.
  MoneyEvents money;
  EXPECT_TRUE(u.OnUpgrade());
  EXPECT_TRUE(u.OnUpgrade());
  EXPECT_FALSE(u.isMaxed);
  EXPECT_TRUE(u.OnUpgrade());
  EXPECT_TRUE(u.isMaxed);
  // The refused fourth purchase must leave no trace, which the lists and the balance below
  // confirm.
  EXPECT_FALSE(u.OnUpgrade());
  EXPECT_EQ(got.values, (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(u.levelIndex, 3);
  EXPECT_EQ(money.changes, (std::vector<int>{-10, -20, -40})) << "each level costs its shown price";
  EXPECT_EQ(r.rig.bank->stats.money, 30);
}

TEST(Upgrade, TheDefaultTableIsBoughtOnceForNothingWithTheValueZero) {
  UpgradeRig r(nullptr, 5);
  // A default Upgrade is not empty: it holds one level with price 0 and value 0, so it can be
  // bought exactly once.
  Upgrade u;
  Received got;
  got.Listen(u);
  MoneyEvents money;
  EXPECT_TRUE(u.OnUpgrade());
  EXPECT_TRUE(u.isMaxed);
  EXPECT_FALSE(u.OnUpgrade());
  EXPECT_EQ(got.values, (std::vector<int>{0}));
  // A price of 0 raises no balance change at all, not a change of 0, while the effect still fires
  // with its value.
  EXPECT_TRUE(money.changes.empty());
  EXPECT_EQ(r.rig.bank->stats.money, 5);
}

TEST(Upgrade, ALevelPricedAboveTheBalanceIsNotBought) {
  UpgradeRig r(nullptr, 15);
  Upgrade u = MakeUpgrade("Speed", {{20, 1}});
  Received got;
  got.Listen(u);
  EXPECT_FALSE(u.CanAfford());
  // A refusal has to come before any side effect: no event, no level and no payment.
  EXPECT_FALSE(u.OnUpgrade());
  EXPECT_TRUE(got.values.empty());
  EXPECT_EQ(u.levelIndex, 0);
  EXPECT_EQ(r.rig.bank->stats.money, 15);
  // Brings the balance from 15 to 20, the exact price, so the comparison must allow equality and
  // the purchase ends at 0.
  r.rig.bank->UpdateMoney(5);
  EXPECT_TRUE(u.OnUpgrade()) << "exactly the price is enough";
  EXPECT_EQ(r.rig.bank->stats.money, 0);
}

TEST(Upgrade, QuickPurchasesRestartThePlayersPunchWithoutLeavingItsSizeChanged) {
  UpgradeRig r(nullptr, 1000);
  Upgrade u = MakeUpgrade("Speed", ThreeLevels());
  r.rig.t.Step();
  u.OnUpgrade();
  // The handle is copied because the next purchase overwrites punchTween; without the copy the old
  // punch could not be checked for having stopped.
  const engine::TweenHandle first = u.punchTween;
  r.rig.t.Step(5);  // mid-swing
  u.OnUpgrade();
  EXPECT_FALSE(engine::Tweens::IsActive(first));
  EXPECT_TRUE(engine::Tweens::IsActive(u.punchTween));
  // Long enough for the second punch to end. The player must be back at scale 1, which fails if
  // the new punch took the mid-swing scale as its resting size.
  r.rig.t.Advance(0.5);
  EXPECT_TRUE(Near(r.rig.player->transform().localScale(), Vec3(1.0f), 1e-5f));
}

// stored is the raw number in the save, level is what Load must make of it for a table of
// tableSize rows, and maxed says whether that level is the end of the table.
struct StoredCase {
  const char* name;
  int stored;
  int tableSize;
  int level;
  bool maxed;
};
// Cases print as their names, so test names stay the same from build to build.
void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }

class UpgradeLoad : public ::testing::TestWithParam<StoredCase> {};

// Writes the raw level to the store, loads an upgrade with a table of the given length and checks
// three things that depend on the limited level: the index, the maxed flag and the next price.
TEST_P(UpgradeLoad, ReadsTheStoredLevelWithinItsTableAndLeavesTheStoreAlone) {
  const StoredCase& c = GetParam();
  testing_support::TempFolder folder;
  auto store = engine::KeyValueStore::Open(folder.File("save.db"));
  store->SetInt("intSpeed_upgrade", c.stored);
  UpgradeRig r(store.get());
  std::vector<Upgrade::PriceValue> table;
  // Row i costs 10 * (i + 1), so a table of 3 has the prices 10, 20 and 30, and a price alone
  // tells which row was read.
  for (int i = 0; i < c.tableSize; ++i) table.push_back({10 * (i + 1), i + 1});
  Upgrade u = MakeUpgrade("Speed", table);
  u.Load();
  EXPECT_EQ(u.levelIndex, c.level);
  EXPECT_EQ(u.isMaxed, c.maxed);
  // A stored 1 gives level 1 and a next price of 20. At the end of the table the price is 0,
  // because there is no row left.
  EXPECT_EQ(u.NextPrice(), c.maxed ? 0 : 10 * (c.level + 1));
  u.Save();  // nothing bought since the load
  // Saving without a purchase must not write the limited level back: a stored 7 read as 3 stays 7,
  // so a table that grows later can still use it.
  EXPECT_EQ(store->GetInt("intSpeed_upgrade", 0), c.stored);
}

// With an empty table, level 0 already equals the number of rows, so the upgrade starts out maxed
// and has nothing to sell.
INSTANTIATE_TEST_SUITE_P(Levels, UpgradeLoad,
                         ::testing::Values(StoredCase{"Maxed", 3, 3, 3, true},
                                           StoredCase{"SecondNext", 1, 3, 1, false},
                                           StoredCase{"PastTheTable", 7, 3, 3, true},
                                           StoredCase{"Negative", -2, 3, 0, false},
                                           StoredCase{"EmptyTable", 0, 0, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The stored 3 becomes 2 in the table with two rows and stays 3 in the one with four. Limiting is
// private to each upgrade, so the short one being maxed does not hold the long one back.
TEST(Upgrade, TwoUpgradesOfOneNameWithTablesOfDifferentLengthShareTheStoredLevel) {
  testing_support::TempFolder folder;
  auto store = engine::KeyValueStore::Open(folder.File("save.db"));
  store->SetInt("intSpeed_upgrade", 3);
  UpgradeRig r(store.get());
  Upgrade shortTable = MakeUpgrade("Speed", {{10, 1}, {20, 2}});
  Upgrade longTable = MakeUpgrade("Speed", {{10, 1}, {20, 2}, {30, 3}, {40, 4}});
  shortTable.Load();
  longTable.Load();
  EXPECT_TRUE(shortTable.isMaxed);
  EXPECT_EQ(shortTable.levelIndex, 2);
  EXPECT_FALSE(longTable.isMaxed);
  EXPECT_EQ(longTable.levelIndex, 3);
  // Buys row 3 for 40 and moves the long table from level 3 to 4, which is the number expected in
  // the store.
  EXPECT_TRUE(longTable.OnUpgrade());
  // The short table bought nothing since its load, so its limited level 2 must not become the
  // shared level.
  shortTable.Save();
  longTable.Save();
  EXPECT_EQ(store->GetInt("intSpeed_upgrade", 0), 4);
}

TEST(Upgrade, APurchaseIsSavedUnderTheNameWithUpgradeAppended) {
  testing_support::TempFolder folder;
  auto store = engine::KeyValueStore::Open(folder.File("save.db"));
  UpgradeRig r(store.get());
  Upgrade u = MakeUpgrade("Stack", ThreeLevels());
  u.OnUpgrade();
  u.Save();
  // The key is "int", then the upgrade's name, then "_upgrade". The fallback of -1 tells a missing
  // key from a stored level 0.
  EXPECT_EQ(store->GetInt("intStack_upgrade", -1), 1);
}

TEST(Upgrade, ALevelBelowTheTableBuysTheFirstLevelAtItsPrice) {
  UpgradeRig r(nullptr, 100);
  Upgrade u = MakeUpgrade("Speed", ThreeLevels());
  // Set directly, past the limits that Load applies, so OnUpgrade and NextPrice have to treat it
  // as level 0 themselves.
  u.levelIndex = -1;
  Received got;
  got.Listen(u);
  EXPECT_EQ(u.NextPrice(), 10);
  EXPECT_TRUE(u.OnUpgrade());
  EXPECT_EQ(got.values, (std::vector<int>{1}));
  // Going from -1 to 0 would sell the first level twice. The purchase counts from 0, so it ends at
  // level 1 with 10 paid.
  EXPECT_EQ(u.levelIndex, 1);
  EXPECT_EQ(r.rig.bank->stats.money, 90);
}

// upgrade is the JSON of one upgrade object that is pasted into an office scene, and problem is
// the part of the error text that must name the field and its value.
struct BadUpgradeCase {
  const char* name;
  const char* upgrade;
  const char* problem;
};
// Cases print as their names, so test names stay the same from build to build.
void PrintTo(const BadUpgradeCase& c, std::ostream* os) { *os << c.name; }

class UpgradeBadScene : public ::testing::TestWithParam<BadUpgradeCase> {};

// A bad number in a scene stops the load with a message, while a bad level in a save is limited
// and play goes on. The message has to carry the file name as well, so the author of the scene can
// find it.
TEST_P(UpgradeBadScene, IsRefusedWithTheFieldInTheMessage) {
  // The scene names its component by type, so the types must be registered before loading;
  // otherwise the load would not get as far as the field under test.
  money_test::RegisterTypes();
  engine::World world;
  const std::string scene =
      std::string(
          R"({"objects": [{"name": "Office", "components": [{"type": "UpgradeBuilding", "upgrades": [)") +
      GetParam().upgrade + "]}]}]}";
  std::string error;
  const auto r = engine::LoadSceneText(world, scene, "office.json", /*place=*/true, &error);
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(error.find("office.json"), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().problem), std::string::npos) << error;
}

// The level and the price are each one step into the forbidden side in a scene that is otherwise
// valid, so the refusal can be tied to that field.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpgradeBadScene,
    ::testing::Values(BadUpgradeCase{"NegativeLevel", R"({"upgradeName": "Speed", "levelIndex": -1})",
                                     "levelIndex must be at least 0, got -1"},
                      BadUpgradeCase{
                          "NegativePrice",
                          R"({"upgradeName": "Speed", "priceValues": [{"price": -5, "value": 1}]})",
                          "price must be at least 0, got -5"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the office ------------------------------------------------------------------------------

TEST(UpgradeBuilding, LoadedLevelsRunTheirEffectsInOrderAFrameLaterWithoutParticleOrPunch) {
  testing_support::TempFolder folder;
  auto store = engine::KeyValueStore::Open(folder.File("save.db"));
  // Speed has three rows, so level 2 replays two effects. Stack has one row, so its stored 9 is
  // limited to 1 and replays one effect.
  store->SetInt("intSpeed_upgrade", 2);
  store->SetInt("intStack_upgrade", 9);
  UpgradeRig r(store.get());
  game::UpgradeBuilding& b =
      r.AddOffice(List(MakeUpgrade("Speed", ThreeLevels()), MakeUpgrade("Stack", {{5, 7}})));
  // The listeners are attached to the upgrades inside the office and before Load, so they catch
  // the effects when these are replayed a frame later.
  Received speed, stack;
  speed.Listen(b.upgrades[0]);
  stack.Listen(b.upgrades[1]);
  r.rig.t.Step(2);
  b.Load();
  EXPECT_TRUE(speed.values.empty()) << "the effects wait a frame, like money stacks";
  r.rig.t.Step();
  EXPECT_EQ(speed.values, (std::vector<int>{1, 2}));
  EXPECT_EQ(stack.values, (std::vector<int>{7}));
  // A replay restores what was bought; the particle and the punch belong to a purchase made now.
  EXPECT_EQ(r.rig.ActiveEffects("levelUp"), 0);
  EXPECT_FALSE(engine::Tweens::IsActive(b.upgrades[0].punchTween));
  // A second load (the saveable woke up again) adds nothing; the next purchase adds its own.
  b.Load();
  // Waits past the frame in which a repeated replay would have arrived; adding the values 1 and 2
  // again would double an upgrade's effect.
  r.rig.t.Step(2);
  EXPECT_EQ(speed.values, (std::vector<int>{1, 2}));
  EXPECT_TRUE(b.upgrades[0].OnUpgrade());
  EXPECT_EQ(speed.values, (std::vector<int>{1, 2, 4}));
  // The buttons set up before the load show the loaded levels.
  ASSERT_NE(r.Button(1), nullptr);
  // The button was set up during the earlier frames, when Stack was still at level 0, so the load
  // itself has to bring it up to date.
  EXPECT_EQ(r.Button(1)->levelTxt->text, "Maxed");
}

TEST(UpgradeBuilding, APurchaseBeforeTheLoadedEffectsHaveRunRunsThemFirst) {
  testing_support::TempFolder folder;
  auto store = engine::KeyValueStore::Open(folder.File("save.db"));
  store->SetInt("intSpeed_upgrade", 2);
  UpgradeRig r(store.get());
  game::UpgradeBuilding& b = r.AddOffice(List(MakeUpgrade("Speed", ThreeLevels())));
  Received speed;
  speed.Listen(b.upgrades[0]);
  r.rig.t.Step(2);
  b.Load();
  // The effects of levels 1 and 2 are still waiting here. The purchase has to run them before its
  // own, or a listener would get 4 first and then 1 and 2.
  ASSERT_TRUE(b.upgrades[0].OnUpgrade()) << "bought in the frame of the load";
  EXPECT_EQ(speed.values, (std::vector<int>{1, 2, 4})) << "every level's effect once, in order";
  // The replay that was due in the next frame must find nothing left to do, since the purchase
  // already ran it.
  r.rig.t.Step(2);
  EXPECT_EQ(speed.values, (std::vector<int>{1, 2, 4}));
}

TEST(UpgradeBuilding, AnUpgradeWiredToTheWalkingSpeedIsBackAfterARestart) {
  testing_support::TempFolder folder;
  auto store = engine::KeyValueStore::Open(folder.File("save.db"));
  // Connects the upgrade's event to AddMoveSpeed by names, the way scene data would. The target is
  // a pointer into one run's world, so each run has to wire its own upgrade.
  auto wire = [](Upgrade& u, game::PlayerMovements& m) {
    engine::PersistentCall call;
    call.target = &m.gameObject();
    call.type = "PlayerMovements";
    call.operation = "AddMoveSpeed";
    // Passes the bought level's value as the amount, so the levels add 1, 2 and 4 to the speed.
    call.useEventArgument = true;
    u.upgradeAction.calls.push_back(call);
  };
  {
    UpgradeRig r(store.get());
    r.walking->stats.moveSpeed = 5.0f;
    Upgrade u = MakeUpgrade("Speed", ThreeLevels());
    wire(u, *r.walking);
    u.OnUpgrade();
    u.OnUpgrade();
    // 5 plus 1 plus 2 from the two levels bought.
    EXPECT_FLOAT_EQ(r.walking->stats.moveSpeed, 8.0f);
    u.Save();
    r.rig.t.Step();
  }
  UpgradeRig r(store.get());
  // The starting speed is set again, because the speed is rebuilt and not stored: replaying levels
  // 1 and 2 on top of 5 must give 8 once more.
  r.walking->stats.moveSpeed = 5.0f;
  Upgrade u = MakeUpgrade("Speed", ThreeLevels());
  wire(u, *r.walking);
  game::UpgradeBuilding& b = r.AddOffice(List(std::move(u)));
  r.rig.t.Step();
  b.Load();
  r.rig.t.Step();
  EXPECT_FLOAT_EQ(r.walking->stats.moveSpeed, 8.0f);
}

// One office with the player outside it. The set-up asserts that walking holds the movement at the
// start, because the tests compare against that state when the office gives movement back.
class UpgradeOffice : public ::testing::Test {
 protected:
  void SetUp() override {
    r.AddOffice(List(MakeUpgrade("Speed", ThreeLevels())));
    r.rig.t.Step(2);
    ASSERT_EQ(r.manager->currentMovementState.Get(), r.walking);
  }
  // The office opens by itself when the frame finds the player in its trigger. To open it this way
  // a second time, a test must first move the player out.
  void WalkIn() {
    r.rig.PlacePlayer(build_test::kOfficePosition);
    r.rig.t.Step();
  }
  engine::Input& input() { return r.rig.world().Service<engine::Input>(); }

  UpgradeRig r;
};

TEST_F(UpgradeOffice, WalkingInTakesMovementShowsCameraAndPanelAndPutsThePlayerOnTheStand) {
  WalkIn();
  EXPECT_TRUE(r.building->isOpen());
  EXPECT_TRUE(r.virtualCamera->gameObject().activeSelf());
  EXPECT_TRUE(r.panelCanvas->activeSelf());
  // While the hold lasts no movement state is current and the joystick is off; movementDisabled is
  // the office's own record that it has to give both back.
  EXPECT_EQ(r.manager->currentMovementState.Get(), nullptr);
  EXPECT_FALSE(r.joystick->gameObject().activeSelf());
  EXPECT_TRUE(r.building->movementDisabled);
  // The player is moved onto the stand over some frames and not at once; 0.4 s is enough for the
  // position and the turn to finish.
  r.rig.t.Advance(0.4);
  EXPECT_TRUE(Near(r.rig.player->transform().position(), build_test::kStandPosition));
  EXPECT_TRUE(Near(r.rig.player->transform().eulerAngles(), r.stand->transform().eulerAngles(), 0.1f));
}

TEST_F(UpgradeOffice, TheFingerThatWalkedInGivesMovementBackAndTheNextJoystickPressCloses) {
  WalkIn();
  input().PressPointer({640, 400});
  // A frame runs between press and release so that the office sees the pointer down before it sees
  // it lifted; the lift is what ends the hold.
  r.rig.t.Step();
  input().ReleasePointer();
  r.rig.t.Step(2);
  EXPECT_FALSE(r.building->movementDisabled);
  EXPECT_EQ(r.manager->currentMovementState.Get(), r.walking);
  EXPECT_TRUE(r.building->isOpen()) << "movement is back, the panel still shows";
  // Raises the joystick's static event directly, standing in for a press. The office listens to it
  // while it is open, so the close happens inside this call.
  engine::Joystick::OnClick.Invoke();
  EXPECT_FALSE(r.building->isOpen());
  EXPECT_FALSE(r.virtualCamera->gameObject().activeSelf());
  EXPECT_TRUE(r.panel->closing);
  EXPECT_EQ(r.manager->currentMovementState.Get(), r.walking);
  // Past the panel's 3 s wait, so its canvas must be off by now.
  r.rig.t.Advance(3.1);
  EXPECT_FALSE(r.panelCanvas->activeSelf());
}

// The keys and a gamepad hold no pointer: the hold on the stand lasts while they are down, and
// the next push walks off and closes. Entered with nothing held (a jump onto the mat), the office
// waits for a push and let-go of the stick, or a lifted pointer.
TEST_F(UpgradeOffice, WithTheKeysTheHoldEndsWhenTheyAreLetGoAndTheNextPushCloses) {
  struct Case {
    const char* label;
    bool keysDownWhenEntering;
  };
  // Both cases run on one fixture, so the end of the loop body has to put everything back to the
  // state the next case expects.
  for (const Case c : {Case{"walked in with the keys", true}, Case{"jumped onto the mat", false}}) {
    SCOPED_TRACE(c.label);
    // Set before walking in, so the push counts as already held when the office opens.
    if (c.keysDownWhenEntering) input().SetScriptedJoystick(engine::Vec2(0.0f, 1.0f));
    WalkIn();
    // Several frames, to show that the hold does not run out by itself.
    r.rig.t.Step(5);
    ASSERT_TRUE(r.building->isOpen());
    EXPECT_TRUE(r.building->movementDisabled) << "held while the keys are down (or nothing happened)";
    if (!c.keysDownWhenEntering) {
      input().SetScriptedJoystick(engine::Vec2(1.0f, 0.0f));  // a first push only ends the hold
      r.rig.t.Step(2);
      EXPECT_TRUE(r.building->movementDisabled);
    }
    // An empty value lets go of the scripted stick; it is this let-go, not the push, that returns
    // the movement.
    input().SetScriptedJoystick(std::nullopt);
    r.rig.t.Step(2);
    EXPECT_FALSE(r.building->movementDisabled) << "let go: movement is back without any pointer";
    EXPECT_EQ(r.manager->currentMovementState.Get(), r.walking);
    EXPECT_TRUE(r.building->isOpen()) << "letting go does not close";
    input().SetScriptedJoystick(engine::Vec2(0.0f, -1.0f));
    r.rig.t.Step();
    EXPECT_FALSE(r.building->isOpen()) << "the next push closes";
    input().SetScriptedJoystick(std::nullopt);
    r.building->Close();
    // Leaves the trigger so that the next WalkIn is a new entry; without this the second case
    // would not open the office.
    r.rig.PlacePlayer({0.0f, 0.0f, -10.0f});
    r.rig.t.Step(2);
  }
}

// A press on the joystick that closes the office is the start of a drag: the player walks on
// under the same finger instead of stopping until a second press.
TEST_F(UpgradeOffice, TheDragThatClosesTheOfficeKeepsWalking) {
  WalkIn();
  // This press and lift end the hold, as a finger that walked in would. The drag below must be a
  // separate, later press.
  input().PressPointer({640, 400});
  r.rig.t.Step();
  input().ReleasePointer();
  r.rig.t.Step(2);
  ASSERT_FALSE(r.building->movementDisabled);
  // The start of the drag counts as the press that closes the office, so the closing code runs
  // while the joystick is in the middle of handling this finger.
  r.joystick->BeginDrag({640, 400});
  r.joystick->Drag({640, 600});
  EXPECT_FALSE(r.building->isOpen());
  // Closing returns the movement and the joystick. If that reset the joystick, the drag would be
  // lost and the player would stand still with a finger down.
  EXPECT_TRUE(r.joystick->dragging()) << "the closing press did not release the joystick";
  const engine::Vec3 before = r.rig.player->transform().position();
  r.rig.t.Advance(0.3);
  EXPECT_GT(glm::distance(r.rig.player->transform().position(), before), 0.5f) << "walked off";
  r.joystick->EndDrag();
}

// Walked off the office's trigger by any means once movement is back, the office closes.
TEST_F(UpgradeOffice, LeavingTheTriggerClosesTheOffice) {
  // Moved inside so that being put on the stand keeps the player within the trigger, and the later
  // move is clearly what leaves it.
  r.stand->transform().SetPosition(build_test::kOfficePosition);  // a stand inside the trigger
  WalkIn();
  input().PressPointer({640, 400});
  r.rig.t.Step();
  input().ReleasePointer();
  // Covers the frames that end the hold and the move onto the stand, so nothing is still pulling
  // the player when the test moves it.
  r.rig.t.Advance(0.5);
  ASSERT_TRUE(r.building->isOpen());
  r.rig.PlacePlayer(build_test::kOfficePosition + engine::Vec3(0.0f, 0.0f, -4.0f));
  r.rig.t.Step(2);
  EXPECT_FALSE(r.building->isOpen());
  EXPECT_FALSE(r.virtualCamera->gameObject().activeSelf());
  EXPECT_EQ(r.manager->currentMovementState.Get(), r.walking);
}

TEST_F(UpgradeOffice, OpeningTwiceSubscribesCloseOnceSoLaterPressesLeaveMovementAlone) {
  // The event is static and may have other handlers, so the test compares with this starting count
  // and not with fixed numbers.
  const size_t before = engine::Joystick::OnClick.handlerCount();
  WalkIn();
  // The office is already open from walking in. A second subscription here would outlive the close
  // and run on later presses.
  r.building->Open();
  EXPECT_EQ(engine::Joystick::OnClick.handlerCount(), before + 1);
  engine::Joystick::OnClick.Invoke();
  // The close must remove its own handler while the event is being raised, and leave the count
  // where it began.
  EXPECT_EQ(engine::Joystick::OnClick.handlerCount(), before);
  // A press after closing must not take the joystick away again.
  engine::Joystick::OnClick.Invoke();
  EXPECT_EQ(r.manager->currentMovementState.Get(), r.walking);
  EXPECT_TRUE(r.joystick->gameObject().activeSelf());
}

TEST_F(UpgradeOffice, ReopeningWhileThePanelClosesKeepsItAndMovesThePlayerBackOntoTheStand) {
  WalkIn();
  r.rig.t.Advance(0.5);
  // Starts the panel's 3 s wait. The next lines move the player out and back in after 1 s, so 2 s
  // of the wait are left when the office reopens.
  r.building->Close();
  r.rig.PlacePlayer({10.0f, 0.0f, -3.0f});
  r.rig.t.Advance(1.0);
  WalkIn();
  EXPECT_TRUE(r.building->isOpen());
  EXPECT_FALSE(r.panel->closing);
  // Reaches past the moment at which the first close would have switched the canvas off.
  r.rig.t.Advance(3.0);
  EXPECT_TRUE(r.panelCanvas->activeSelf()) << "the close routine was stopped";
  EXPECT_TRUE(Near(r.rig.player->transform().position(), build_test::kStandPosition));
}

TEST(UpgradeBuilding, OpeningOneOfficeClosesAnotherThatIsStillOpen) {
  UpgradeRig r;
  game::UpgradeBuilding& first = r.AddOffice(List(MakeUpgrade("Speed", ThreeLevels())), "First");
  // The rig's virtualCamera, panel and stand refer to the office added last, so those of the first
  // office are kept aside before the second is added.
  engine::VirtualCamera* firstCamera = r.virtualCamera;
  game::UpgradePanel* firstPanel = r.panel;
  game::UpgradeBuilding& second = r.AddOffice(List(MakeUpgrade("Stack", ThreeLevels())), "Second");
  const Vec3 away{10.0f, 0.0f, -10.0f};
  // Both offices are made at the same spot. The second and its stand are moved apart so that the
  // player is in one trigger at a time.
  second.transform().SetPosition(away);
  r.stand->transform().SetPosition(away + Vec3(0.0f, 0.0f, 3.0f));
  r.rig.t.Step(2);
  // Taken with both offices closed; at any later point one open office may add one handler.
  const size_t handlers = engine::Joystick::OnClick.handlerCount();
  r.rig.PlacePlayer(build_test::kOfficePosition);
  r.rig.t.Step();
  ASSERT_TRUE(first.isOpen());
  // Walked on (with the keys, which press nothing) into the second office.
  r.rig.PlacePlayer(away);
  r.rig.t.Step();
  ASSERT_TRUE(second.isOpen());
  EXPECT_FALSE(first.isOpen());
  EXPECT_FALSE(firstCamera->gameObject().activeSelf()) << "two office cameras at once";
  EXPECT_TRUE(firstPanel->closing);
  EXPECT_TRUE(r.virtualCamera->gameObject().activeSelf());
  // The first office must have unsubscribed and the second subscribed. Without the first part
  // there would be two handlers, and one press would run two closes.
  EXPECT_EQ(engine::Joystick::OnClick.handlerCount(), handlers + 1);
  // The first office closes while the second opens. If its close gave the movement back after the
  // second took it, the player could walk about behind an open panel.
  EXPECT_EQ(r.manager->currentMovementState.Get(), nullptr) << "the open office holds the movement";
  engine::Joystick::OnClick.Invoke();
  EXPECT_FALSE(second.isOpen());
  // The movement taken over from office to office still ends up with walking, and not with the
  // empty state in between.
  EXPECT_EQ(r.manager->currentMovementState.Get(), r.walking);
  EXPECT_EQ(engine::Joystick::OnClick.handlerCount(), handlers);
}

TEST_F(UpgradeOffice, TheCanvasFacesTheMainCameraAtAPlaneDistanceOfThree) {
  // The rig's canvas has no camera of its own named here, so it must have picked up the world's
  // main one.
  EXPECT_EQ(r.canvas->worldCamera.Get(), engine::Camera::Main(r.rig.world()));
  EXPECT_FLOAT_EQ(r.canvas->planeDistance, 3.0f);
}

}  // namespace

// ---- levels written as a price curve -------------------------------------------------------

TEST(UpgradeCurve, LevelKCostsTheBasePriceTimesTheRatioToTheKRoundedAndStopsAtTheIntsTop) {
  // Keeps just the prices of a generated table. The curve's fields are base price, ratio, number
  // of levels and the value that each level gets.
  const auto prices = [](const Upgrade::PriceCurve& c) {
    std::vector<int> out;
    for (const Upgrade::PriceValue& pv : Upgrade::CurveTable(c)) out.push_back(pv.price);
    return out;
  };
  // 100 * 1.5^3 is 337.5, which rounds up to 338; the earlier rows, 100, 150 and 225, come out
  // whole.
  EXPECT_EQ(prices({100, 1.5f, 4, 2}), (std::vector<int>{100, 150, 225, 338}));
  EXPECT_EQ(prices({7, 1.0f, 3, 0}), (std::vector<int>{7, 7, 7})) << "a ratio of 1 is a flat price";
  const int top = std::numeric_limits<int>::max();
  // The second row would be 10,000,000,000, above the largest int of 2,147,483,647, so it and the
  // row after it stay at that maximum instead of wrapping into a negative price.
  EXPECT_EQ(prices({1000000000, 10.0f, 3, 0}), (std::vector<int>{1000000000, top, top}));
  for (const Upgrade::PriceValue& pv : Upgrade::CurveTable({100, 1.5f, 4, 2})) EXPECT_EQ(pv.value, 2);
  EXPECT_TRUE(Upgrade::CurveTable({100, 0.5f, 4, 2}).empty()) << "a falling curve makes no table";
}

TEST(UpgradeCurve, ACurveInTheSceneReplacesTheTableWhenTheOfficeIsMade) {
  money_test::RegisterTypes();
  engine::World world;
  // The first upgrade has both a one-row table and a curve, the second a table alone, so one load
  // shows that the curve wins and that its absence changes nothing.
  const std::string scene = R"({"objects": [{"name": "Office", "components": [{"type": "UpgradeBuilding",
      "upgrades": [{"upgradeName": "Pay", "priceValues": [{"price": 1, "value": 1}],
                    "priceCurve": {"basePrice": 200, "priceRatio": 1.1, "levels": 3, "value": 5}},
                   {"upgradeName": "Speed", "priceValues": [{"price": 30, "value": 1}]}]}]}]})";
  std::string error;
  ASSERT_TRUE(engine::LoadSceneText(world, scene, "office.json", /*place=*/true, &error).has_value())
      << error;
  auto* office = world.Find("Office")->GetComponent<game::UpgradeBuilding>();
  ASSERT_NE(office, nullptr);
  ASSERT_EQ(office->upgrades[0].levelCount(), 3);
  EXPECT_EQ(office->upgrades[0].priceValues[0].price, 200);
  // 200 * 1.1 is 220 and 200 * 1.1^2 is 242; the row with price 1 from the scene is gone.
  EXPECT_EQ(office->upgrades[0].priceValues[1].price, 220);
  EXPECT_EQ(office->upgrades[0].priceValues[2].price, 242);
  EXPECT_EQ(office->upgrades[0].priceValues[2].value, 5);
  EXPECT_EQ(office->upgrades[1].levelCount(), 1) << "no curve: the table stays";
}

// Adds cases to the suite defined earlier; the prefix has to differ from "Cases" to keep the test
// names unique. CurveTable answers a falling ratio with an empty table, but in a scene the same
// mistake stops the load.
INSTANTIATE_TEST_SUITE_P(
    Curves, UpgradeBadScene,
    ::testing::Values(
        BadUpgradeCase{
            "FallingRatio",
            R"({"upgradeName": "Pay", "priceCurve": {"basePrice": 10, "priceRatio": 0.5, "levels": 3}})",
            "priceRatio must be a number of at least 1"},
        BadUpgradeCase{
            "NegativeLevels",
            R"({"upgradeName": "Pay", "priceCurve": {"basePrice": 10, "priceRatio": 1.2, "levels": -2}})",
            "levels must be from 1 to 1000, got -2"},
        BadUpgradeCase{
            "NegativeBase",
            R"({"upgradeName": "Pay", "priceCurve": {"basePrice": -10, "priceRatio": 1.2, "levels": 2}})",
            "basePrice must not be negative, got -10"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a level bought in an earlier session -------------------------------------------------

namespace {

// A structure bought through an upgrade: its purchase drops its parts, its restore shows them.
struct Pavilion {
  // Both pointers belong to the rig's world, so a Pavilion is valid for one run and is built anew
  // for the next.
  game::Constructor* c = nullptr;
  engine::GameObject* part = nullptr;
};

// Takes the upgrade by reference, and it must be the one inside the office: calls added to a copy
// would not be reached by the office's load.
Pavilion AddPavilion(UpgradeRig& r, game::Upgrade& u) {
  engine::World& w = r.rig.world();
  engine::GameObject& root = w.CreateObject("Pavilion");
  root.transform().SetPosition({5.0f, 0.0f, 5.0f});
  Pavilion p;
  p.c = &root.AddComponent<game::Constructor>();
  // The drop height is 6, so the roof, which rests at y 3, starts at y 9.
  p.c->stats = {0.5f, 0.2f, 6.0f};
  p.part = &w.CreateObject("Roof", &root.transform());
  p.part->transform().SetLocalPosition({0.0f, 3.0f, 0.0f});
  // Hidden until Build or Show activates it, so an active part proves that one of them ran.
  p.part->SetActive(false);
  // The last field is false because Build takes no amount; the level's value is not passed on.
  engine::PersistentCall build{&root, "Constructor", "Build", {}, false};
  engine::PersistentCall show{&root, "Constructor", "Show", {}, false};
  u.upgradeAction.calls.push_back(build);
  // A purchase runs Build and a load runs Show. The walking speed test wires no restoreAction and
  // gets its upgradeAction call again on load, which suits an effect without an animation.
  u.restoreAction.calls.push_back(show);
  return p;
}

}  // namespace

TEST(UpgradeBuilding, AStructureBoughtInAnEarlierSessionStandsInPlaceWithoutItsDrop) {
  testing_support::TempFolder folder;
  auto store = engine::KeyValueStore::Open(folder.File("save.db"));
  {
    UpgradeRig r(store.get());
    game::UpgradeBuilding& b = r.AddOffice(List(MakeUpgrade("Pavilion", {{50, 0}})));
    Pavilion p = AddPavilion(r, b.upgrades[0]);
    r.rig.t.Step(2);
    ASSERT_TRUE(b.upgrades[0].OnUpgrade());
    EXPECT_TRUE(p.part->activeSelf());
    // The roof is at 9 right after the purchase; its resting height of 3 is far below the bound of
    // 8.
    EXPECT_GT(p.part->transform().position().y, 8.0f) << "bought now: it drops from above";
    // Only the office saves here, so the store carries the bought level into the second run.
    b.Save();
    r.rig.t.Step();
  }
  UpgradeRig r(store.get());
  game::UpgradeBuilding& b = r.AddOffice(List(MakeUpgrade("Pavilion", {{50, 0}})));
  Pavilion p = AddPavilion(r, b.upgrades[0]);
  r.rig.t.Step(2);
  b.Load();
  r.rig.t.Step();
  EXPECT_TRUE(p.part->activeSelf());
  // The root at (5, 0, 5) plus the local (0, 3, 0). One frame after the load a drop would still be
  // near height 9, so this tells Show from Build.
  EXPECT_TRUE(Near(p.part->transform().position(), Vec3(5.0f, 3.0f, 5.0f), 1e-4f)) << "in place, no drop";
  // Paying for the level again would leave 950.
  EXPECT_EQ(r.rig.bank->stats.money, 1000) << "a restored level is not paid again";
}

/*
 * Checks how the player passes trigger contacts to stations, which of its two stacks is current,
 * and how carrying a customer changes its walk animation. Stations and player events write to one
 * shared journal, so tests can compare what happened and in which order. Touch and Leave deliver
 * single contacts by hand, while one test moves a real body through the triggers and another loads
 * the rig from scene data. A frame has to run after the player is made, since the start hook
 * chooses the stack, and again after a stack is first activated, since it takes things only once
 * its own start hook has subscribed it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/core/registry.hpp"
#include "engine/physics/character_controller.hpp"
#include "game/carry/delayed_stacker.hpp"
#include "game/player/interactable.hpp"
#include "game/player/player_animator.hpp"
#include "game/player/rig_controller.hpp"
#include "tests/game/carry/carry_fixture.hpp"

using namespace engine;
using carry_testing::CarryFixture;
using carry_testing::Grid;
using game::Pickupable;

namespace {

// Global because the stations, which the world creates, and the player's event handlers both write
// to it without knowing the fixture.
std::vector<std::string> journal;

// A station that writes down what the player does with it.
class Station : public Component, public game::IInteractable {
 public:
  void StartInteracting(game::Player& player) override {
    journal.push_back("start " + gameObject().name);
    // Compares addresses, so the station must be handed the player instance itself and not a copy.
    EXPECT_EQ(&player, game::Player::Instance());
  }
  void StopInteracting() override { journal.push_back("stop " + gameObject().name); }
};

// Adds the journal and a small tree of stations to the carrying fixture. ListenToPlayer uses the
// player at once, so MakePlayer has to come first.
class PlayerTest : public CarryFixture {
 protected:
  void SetUp() override {
    CarryFixture::SetUp();
    // The journal outlives the fixture, and without this a test would also compare entries left by
    // the one before it.
    journal.clear();
  }
  // The player's own events write to the journal too, so the order can be checked.
  void ListenToPlayer() {
    player->onTriggerEnterEvent.Subscribe(
        [](Collider& c) { journal.push_back("enter " + c.gameObject().name); });
    player->onTriggerExitEvent.Subscribe(
        [](Collider& c) { journal.push_back("exit " + c.gameObject().name); });
  }
  Collider& TriggerAt(const std::string& path) {
    // The path must name an existing object with a collider, since neither lookup is checked for
    // null; the callers pass paths that BuildStations has made.
    Collider* c = world().Find(path)->GetComponent<Collider>();
    return *c;
  }
  // Desk (station) / Frame / Zone (trigger), Desk / Drawer (station, trigger), Plant (trigger).
  void BuildStations() {
    // Each branch tests one rule of the search for a station. Zone has to look past Frame, which
    // has none, up to Desk; Drawer has its own and must not reach Desk above it; Plant finds none
    // at all.
    GameObject& desk = world().CreateObject("Desk");
    desk.AddComponent<Station>();
    GameObject& frame = world().CreateObject("Frame", &desk.transform());
    world().CreateObject("Zone", &frame.transform()).AddComponent<BoxCollider>().isTrigger = true;
    // A second trigger for Desk, so that one station can be touched twice at the same time.
    world().CreateObject("Door", &desk.transform()).AddComponent<BoxCollider>().isTrigger = true;
    GameObject& drawer = world().CreateObject("Drawer", &desk.transform());
    drawer.AddComponent<Station>();
    drawer.AddComponent<BoxCollider>().isTrigger = true;
    world().CreateObject("Plant").AddComponent<BoxCollider>().isTrigger = true;
  }
};

}  // namespace

// The whole journal is compared, which proves both order and absence: Drawer must give "start
// Drawer" without a "start Desk", and Plant nothing beyond the player's own events.
TEST_F(PlayerTest, EachContactIsRaisedFirstThenHandedToTheNearestStationAbove) {
  MakePlayer();
  BuildStations();
  ListenToPlayer();
  Step();
  struct Case {
    const char* path;
    std::vector<std::string> enter, exit;
  };
  const std::vector<Case> cases = {
      {"Desk/Frame/Zone", {"enter Zone", "start Desk"}, {"exit Zone", "stop Desk"}},
      {"Desk/Drawer", {"enter Drawer", "start Drawer"}, {"exit Drawer", "stop Drawer"}},
      {"Plant", {"enter Plant"}, {"exit Plant"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    journal.clear();
    Touch(TriggerAt(c.path));
    EXPECT_EQ(journal, c.enter);
    journal.clear();
    Leave(TriggerAt(c.path));
    EXPECT_EQ(journal, c.exit);
  }
}

// Contacts are not counted for a station. One with two triggers is told to start twice, and is
// told to stop while the player still stands in the other trigger. ListenToPlayer is not called,
// so the journal holds station entries only.
TEST_F(PlayerTest, TwoTriggersOfOneStationStartItTwiceAndLeavingEitherStopsIt) {
  MakePlayer();
  BuildStations();
  Step();
  Touch(TriggerAt("Desk/Frame/Zone"));
  Touch(TriggerAt("Desk/Door"));
  EXPECT_EQ(journal, (std::vector<std::string>{"start Desk", "start Desk"}));
  journal.clear();
  Leave(TriggerAt("Desk/Door"));
  EXPECT_EQ(journal, std::vector<std::string>{"stop Desk"});
}

TEST_F(PlayerTest, RealContactsOfThePlayersTriggerReachTheStation) {
  MakePlayer();
  BuildStations();
  // The controller is a body, so the stations' triggers see it.
  GameObject& body = player->gameObject();
  body.AddComponent<CharacterController>();
  // Everything is created at the origin, where the player is too. The stations move 10 units away
  // before the first frame, so that no contact exists at the start; Desk takes its children along.
  world().Find("Desk")->transform().SetPosition({0, 0, 10});
  world().Find("Plant")->transform().SetPosition({0, 0, -10});
  Step(2);
  EXPECT_TRUE(journal.empty());
  // Jumps straight into Desk, whose Zone, Door and Drawer triggers all lie at its position.
  // Counting the entries keeps the test independent of the order in which the three contacts
  // arrive.
  body.transform().SetPosition({0, 0, 10});
  Step(2);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "start Desk"), 2) << "Zone and Door";
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "start Drawer"), 1);
  journal.clear();
  // The origin is 10 units from both Desk and Plant, so all contacts with Desk end and no new one
  // begins.
  body.transform().SetPosition({0, 0, 0});
  Step(2);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "stop Desk"), 2);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "stop Drawer"), 1);
}

TEST_F(PlayerTest, TheStartHookTakesTheFirstActiveStackOrKeepsWhatItHad) {
  struct Case {
    const char* name;
    bool itemActive, aiActive;
    bool presetAi;         // stacker already points at the customer stack before the start hook
    const char* expected;  // "item", "ai" or "none"
  };
  // The fourth row is the only one with a preset: when the hook finds no active stack it must
  // leave the old choice alone. The fifth shows that it does not fall back to an inactive stack
  // either.
  const std::vector<Case> cases = {
      {"item stack active", true, false, false, "item"},
      {"both active: depth first", true, true, false, "item"},
      {"customer stack active", false, true, false, "ai"},
      {"none active keeps the preset", false, false, true, "ai"},
      {"none active, nothing preset", false, false, false, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a new player, because the choice is made in the start hook and that has
    // already run for the previous one.
    Rebuild();
    MakePlayer(Grid(1, 1, 4), Grid(1, 1, 4), c.aiActive);
    // The active flags and the preset must be set before the Step below, which runs the hook that
    // reads them.
    itemStack->gameObject().SetActive(c.itemActive);
    if (c.presetAi) player->stacker = aiStack;
    Step();
    const std::string got = player->stacker == itemStack ? "item"
                            : player->stacker == aiStack ? "ai"
                                                         : "none";
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(PlayerTest, SwitchingStacksKeepsWhatIsCarriedShownAndOnlyTheCurrentOneTakes) {
  MakePlayer(Grid(1, 1, 4), Grid(1, 1, 4), /*aiActive=*/true);
  itemStack->gameObject().SetActive(false);
  // A sibling of the stacks that is no stack itself, to show that a switch puts away whatever
  // carries nothing beside the chosen one.
  GameObject& decor = world().CreateObject("Decor", itemStack->transform().parent());
  game::PickupableAi& customer = MakeCustomer("Customer", {0, 0, 2});
  Pickupable& towel = MakeItem("Towel", {1, 0, 2});
  Pickupable& comb = MakeItem("Comb", {2, 0, 2});
  Step();
  ASSERT_EQ(player->stacker, aiStack);
  Touch(customer);
  ASSERT_EQ(aiStack->pickups.size(), 1u);

  player->ChangeStackerTo_Item();
  EXPECT_EQ(player->stacker, itemStack);
  EXPECT_TRUE(itemStack->gameObject().activeSelf());
  EXPECT_TRUE(aiStack->gameObject().activeSelf()) << "it still carries somebody";
  EXPECT_FALSE(decor.activeSelf()) << "siblings carrying nothing are put away";
  EXPECT_TRUE(customer.gameObject().activeInHierarchy()) << "a carried customer never vanishes";

  Step();  // the item stack's start hook subscribes it
  Touch(towel);
  EXPECT_EQ(itemStack->pickups.size(), 1u);
  EXPECT_EQ(aiStack->pickups.size(), 1u) << "the shown stack that is not current takes nothing";

  // Called by name, as events wired in scene data do it; the switch to the item stack above was a
  // direct call.
  EXPECT_TRUE(Registry::Invoke(*player, "ChangeStackerTo_AI", {}));
  EXPECT_EQ(player->stacker, aiStack);
  EXPECT_TRUE(customer.gameObject().activeInHierarchy());
  EXPECT_TRUE(towel.gameObject().activeInHierarchy()) << "the towel stays carried too";
  // The comb is an ordinary item, yet it joins the customer on this stack, because neither stack
  // is limited to one kind in this test.
  Touch(comb);
  EXPECT_EQ(aiStack->pickups.size(), 2u);
  EXPECT_EQ(itemStack->pickups.size(), 1u);
}

// Stacks that each take one kind: a thing the current stack does not take goes, silently, to
// the player's stack that does, which becomes current; the other keeps what it carries on show.
// Stations find a customer, or an item, on top of whichever stack has one.
TEST_F(PlayerTest, EachStackTakesItsOwnKindAndATouchOfTheOtherKindSwitchesWithoutAFullPopUp) {
  // One place in each stack, so the first pickup fills it and the next thing of the same kind
  // meets a full stack.
  MakePlayer(Grid(1, 1, 1), Grid(1, 1, 1), /*aiActive=*/true);
  aiStack->takesOnlyType = true;
  aiStack->takenType = Pickupable::Type::humanoid;
  itemStack->takesOnlyType = true;
  itemStack->takenType = Pickupable::Type::basic;
  game::PickupableAi& customer = MakeCustomer("Customer", {0, 0, 2});
  game::PickupableAi& second = MakeCustomer("Second", {1, 0, 2});
  Pickupable& bottle = MakeItem("Bottle", {2, 0, 2});
  Pickupable& spare = MakeItem("Spare", {3, 0, 2});
  Step();
  // Both stacks are active after the first frame. The switch puts the empty customer stack away,
  // so the customer touched later has to reach a stack that is hidden at that moment.
  player->ChangeStackerTo_Item();
  Step();
  Touch(bottle);
  ASSERT_EQ(itemStack->pickups.size(), 1u);
  // Null is the answer when no stack carries that kind, so callers have to check for it.
  EXPECT_EQ(player->StackHolding(Pickupable::Type::humanoid), nullptr);

  Touch(customer);  // the item stack, current and full, does not take customers at all
  EXPECT_FALSE(PopUpShown()) << "no full-stack pop-up for a thing of the other kind";
  ASSERT_EQ(aiStack->pickups.size(), 1u);
  EXPECT_EQ(player->stacker, aiStack) << "the stack that took it is current";
  EXPECT_TRUE(itemStack->gameObject().activeSelf()) << "the bottle is still carried";
  EXPECT_TRUE(bottle.gameObject().activeInHierarchy());
  EXPECT_EQ(player->StackHolding(Pickupable::Type::humanoid), aiStack);
  EXPECT_EQ(player->StackHolding(Pickupable::Type::basic), itemStack) << "found beside the current one";

  Touch(second);  // the current stack, full, of this kind: that is what the pop-up is for
  EXPECT_TRUE(PopUpShown());
  EXPECT_EQ(aiStack->pickups.size(), 1u);
  // The switch happens even though the item stack has no room: the kind of the thing touched
  // decides which stack is current, not whether it could be taken. The pop-up is not checked
  // again, as it was already shown by the touch before.
  Touch(spare);
  EXPECT_EQ(player->stacker, itemStack);
  EXPECT_EQ(itemStack->pickups.size(), 1u) << "full: the spare stays";
  EXPECT_TRUE(customer.gameObject().activeInHierarchy()) << "the customer is still on the back";
}

TEST_F(PlayerTest, CarryingACustomerSwitchesTheWalkUntilTheLastItemLeavesTheRigsStack) {
  MakePlayer(Grid(1, 1, 4), Grid(1, 1, 4), /*aiActive=*/true);
  itemStack->gameObject().SetActive(false);
  GameObject& body = player->gameObject();
  Animator& animator = body.AddComponent<Animator>();
  animator.SetController("player");
  auto& playerAnimator = body.AddComponent<game::PlayerAnimator>();
  playerAnimator.animator = &animator;
  playerAnimator.defAnimation = "player";
  playerAnimator.carryinAnimation = "player_carry";
  // The rig listens to this one stack, so what the item stack holds would not affect the walk.
  body.AddComponent<game::RigController>().stacker = aiStack;
  Pickupable& towel = MakeItem("Towel", {1, 0, 2});
  game::PickupableAi& customer = MakeCustomer("Customer", {0, 0, 2});
  Step();

  // The customer stack is current and not limited to a kind, so the towel goes there and ends up
  // beneath the customer.
  Touch(towel);
  EXPECT_EQ(animator.controllerName(), "player") << "an item changes nothing";
  Touch(customer);
  EXPECT_EQ(animator.controllerName(), "player_carry");
  // GetLastPickup removes the top thing as well as returning it. The stack goes from towel and
  // customer to towel alone, and the second call empties it; only then does the normal controller
  // come back.
  ASSERT_EQ(aiStack->GetLastPickup(), &customer);
  EXPECT_EQ(animator.controllerName(), "player_carry") << "the towel is still carried";
  ASSERT_EQ(aiStack->GetLastPickup(), &towel);
  EXPECT_EQ(animator.controllerName(), "player") << "the last drop restores it whatever its type";
}

TEST_F(PlayerTest, TheCarryingRigLoadsFromSceneData) {
  // References are written as a path, with ":Type" added when a component is meant. Player names
  // its own children and, through the item stack, the Ring that follows it, so references have to
  // resolve to objects that come later in the text and to inactive ones.
  tw->LoadScene(R"({"objects": [
    {"name": "Player", "components": [
       {"type": "Player", "item_stacker": "Player/Stacks/Items:DelayedStacker", "ai_stacker": "Player/Stacks/Ai:Stacker",
        "moneySpawnPoint": "Player/Money"},
       {"type": "RigController", "stacker": "Player/Stacks/Ai:Stacker"}],
     "children": [
       {"name": "Money"},
       {"name": "Stacks", "children": [
         {"name": "Ai", "components": [{"type": "Stacker", "overrideStats": true,
            "stats": {"maxHeight": 3, "sizeX": 2, "sizeZ": 1, "itemSpacing": [0.5, 0.3, 0.4]}}]},
         {"name": "Items", "active": false, "components": [{"type": "DelayedStacker", "enableMultiplePickup": true,
            "cooldown": "Ring:Cooldown"}]}]}]},
    {"name": "Ring", "active": false, "components": [{"type": "Image"}, {"type": "CanvasGroup"},
       {"type": "Cooldown", "coolDown": 0.75, "filler": "Ring:Image", "canvasGroup": "Ring:CanvasGroup"}]},
    {"name": "Guest", "components": [{"type": "BoxCollider"},
       {"type": "PickupableAi", "itemType": "humanoid", "scaleSize": 0.7, "ease": "OutBack", "runTimeAnimController": "customer_carried"}]}
  ]})");
  Step();
  // MakePlayer is not used here, so the fixture's own pointers do not lead to this rig and the
  // player is fetched through its instance.
  auto* p = game::Player::Instance();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->stacker, p->ai_stacker) << "the only active stack";
  // Height 3 times 2 by 1 places in a layer gives 6, which also shows that the overriding stats
  // from the data were used.
  EXPECT_EQ(p->ai_stacker->Capacity(), 6);
  // The cast shows that the component kept the delayed type named in the data, although the player
  // refers to it as a plain stack.
  auto* delayedStack = dynamic_cast<game::DelayedStacker*>(p->item_stacker.Get());
  ASSERT_NE(delayedStack, nullptr);
  EXPECT_TRUE(delayedStack->enableMultiplePickup);
  ASSERT_TRUE(delayedStack->cooldown);
  EXPECT_FLOAT_EQ(delayedStack->cooldown->coolDown, 0.75f);
  EXPECT_TRUE(delayedStack->cooldown->filler);
  // This reference has no type part, so it stands for the object itself.
  EXPECT_EQ(p->moneySpawnPoint, world().Find("Player/Money"));
  auto* guest = world().Find("Guest")->GetComponent<game::PickupableAi>();
  ASSERT_NE(guest, nullptr);
  EXPECT_EQ(guest->type, Pickupable::Type::humanoid);
  EXPECT_EQ(guest->ease, Ease::OutBack);
  // The data names no collider for Guest; the component finds the one on its own object.
  EXPECT_TRUE(guest->collider) << "cached at creation";
}

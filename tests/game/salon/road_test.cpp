// One customer's whole road on a small scene of its own, with real trigger contacts: carried to a
// wash chair, washed and paid for by the worker's clip events, walked into the desk's line, paid
// at the desk while the player stands there, sent out through the exit; both money stacks then
// collected.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/anim/animator.hpp"
#include "engine/core/registry.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/physics/collider.hpp"
#include "engine/script/place_object.hpp"
#include "game/carry/pickupable_ai.hpp"
#include "game/core/debug/setup_report.hpp"
#include "game/money/money_stacker_basic.hpp"
#include "game/money/resource_manager.hpp"
#include "game/player/player.hpp"
#include "game/salon/ai.hpp"
#include "game/salon/anim_event.hpp"
#include "game/salon/cashier.hpp"
#include "game/salon/player_ai_tile.hpp"
#include "game/salon/skami.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;

namespace {

std::string ReadFixture(const char* name) {
  std::ifstream in(std::string(SALON_TEST_DIR) + "/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

template <class T>
T& Get(World& w, const char* path) {
  GameObject* go = w.Find(path);
  EXPECT_NE(go, nullptr) << path;
  T* c = go ? go->GetComponent<T>() : nullptr;
  if (!c) throw std::runtime_error(std::string("missing component on ") + path);
  return *c;
}

class RoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tw.LoadScene(ReadFixture("road_scene.json"));
    tw.Step(2);
  }
  // Steps until `done` holds, at most `seconds` of game time; false when it never did.
  template <class F>
  bool StepUntil(F done, double seconds) {
    const int frames = static_cast<int>(seconds / tw->fixedStep);
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      tw.Step();
    }
    return done();
  }
  void Place(const char* path, Vec3 p) {
    PlaceObject(*tw->Find(path), p);
    tw.Step(2);
  }
  testing_support::TestWorld tw;
};

TEST_F(RoadTest, ACustomerCarriedToTheWashChairIsServedPaysTwiceAndLeaves) {
  World& w = tw.world();
  auto& player = Get<game::Player>(w, "Player");
  auto& customer = Get<game::PickupableAi>(w, "Customer");
  auto& ai = Get<game::AI>(w, "Customer");
  auto& chair = Get<game::Skami>(w, "WashChair");
  auto& serviceMoney = Get<game::MoneyStackerBasic>(w, "ServiceMoney");
  auto& deskMoney = Get<game::MoneyStackerBasic>(w, "DeskMoney");
  auto& desk = Get<game::Cashier>(w, "Desk");
  auto& line = Get<game::PlayerAiTile>(w, "Desk/Line");
  auto& bank = Get<game::ResourceManager>(w, "Managers/ResourceManager");
  ASSERT_TRUE(ai.activeCustomerSkin);
  game::CustomerSkin& skin = *ai.activeCustomerSkin;
  ASSERT_TRUE(skin.dirtyHair->activeSelf());
  ASSERT_FALSE(skin.washedHair->activeSelf());

  // 1. Touching the customer puts it on the player's back.
  Place("Player", customer.transform().position() + Vec3(0, 0, -0.6f));
  ASSERT_TRUE(StepUntil([&] { return player.stacker->HasItems(); }, 1.0));
  tw.Advance(0.6);

  // 2. The chair's trigger zone is wired to GetCustomer: the seating jump lands on the seat.
  Place("Player", chair.transform().position() + Vec3(0, 0, -1.5f));
  EXPECT_FALSE(player.stacker->HasItems());
  ASSERT_TRUE(StepUntil([&] { return chair.hasCustomer; }, chair.jumpTime + 0.2));
  EXPECT_EQ(customer.transform().parent(), &chair.dropPoint->transform());
  EXPECT_LT(glm::length(customer.transform().localPosition()), 1e-3f);
  Place("Player", {8, 0, -2});

  // 3. The wash clip's start event pays the service stack; its end event releases the customer.
  // The wash's pay is the station's own tuning; the desk's is the fixture's.
  const int washPay = tw->Find("WashChair/Worker")->GetComponent<game::AnimEvent>()->stats.moneyPerPay;
  ASSERT_GT(washPay, 0);
  ASSERT_TRUE(StepUntil([&] { return serviceMoney.money > 0; }, 2.0));
  EXPECT_EQ(serviceMoney.money, washPay);
  ASSERT_TRUE(StepUntil([&] { return !chair.hasCustomer; }, 6.0)) << "released and landed";
  EXPECT_FALSE(skin.dirtyHair->activeSelf());
  EXPECT_TRUE(skin.washedHair->activeSelf());
  EXPECT_EQ(customer.transform().parent(), nullptr);
  const float releasedZ = customer.transform().position().z;

  // 4. It walks towards -Z into the desk's line.
  ASSERT_TRUE(StepUntil([&] { return line.IsMember(*customer.GetComponent<game::AiTileTarget>()); }, 8.0));
  EXPECT_LT(customer.transform().position().z, releasedZ);
  EXPECT_EQ(desk.customersServed, 0) << "nobody at the desk: nobody cashes";

  // 5. The player stands at the desk: it takes the customer at the pay spot and pays once.
  Place("Player", tw->Find("Desk/Zone")->transform().position());
  ASSERT_TRUE(StepUntil([&] { return desk.customersServed == 1; }, 10.0));
  EXPECT_LT(glm::distance(customer.transform().position(), line.transform().position()), 0.5f);
  EXPECT_FALSE(customer.canBePickedUp) << "a served customer is not carried off by a player at the desk";
  ASSERT_TRUE(StepUntil([&] { return !customer.gameObject().activeInHierarchy(); }, 10.0))
      << "the exit takes it";
  EXPECT_FALSE(player.stacker->HasItems());
  tw.Advance(1.0);
  EXPECT_EQ(deskMoney.money, 30);
  EXPECT_EQ(desk.customersServed, 1) << "a paid customer never joins the line again";
  EXPECT_TRUE(line.IsEmpty());

  // 6. Walking over both stacks credits exactly the two pays.
  const int before = bank.stats.money;
  Place("Player", serviceMoney.transform().position());
  Place("Player", {8, 0, -2});
  Place("Player", deskMoney.transform().position());
  tw.Step(2);
  EXPECT_EQ(bank.stats.money - before, washPay + 30);
  EXPECT_EQ(serviceMoney.money + deskMoney.money, 0);
}

}  // namespace

namespace {

// A salon whose designer left three references empty: each station says which, once, by its
// path; the chair that is complete serves on.
TEST(BadSalonData, EmptyRequiredReferencesAreNamedOnceAndTheRestPlaysOn) {
  game::SetupReport::Clear();
  testing_support::TestWorld tw;
  tw.LoadScene(R"({"objects": [
    {"name": "Floor", "position": [0, -0.1, 0], "scale": [30, 0.2, 30], "navigationStatic": true,
     "components": [{"type": "BoxCollider"}]},
    {"name": "Money", "components": [{"type": "MoneyStackerBasic", "money": 0}]},
    {"name": "Broken", "position": [-6, 0, 6],
     "components": [{"type": "Skami", "washerSkam": true, "mesh": "Broken", "workerAnimator": "Working/Worker:Animator"}]},
    {"prefab": "WashStation", "name": "Working", "position": [6, 0, 6],
     "overrides": {"./Worker:AnimEvent": {"moneyStacker": "Money"}}},
    {"name": "Desk", "components": [{"type": "Cashier", "moneyStacker": "Money", "exitPoint": "Floor"}]},
    {"name": "Car", "components": [{"type": "AiCar", "receivePoint": "Floor", "aiTile": "Line:AiTile"}]},
    {"name": "Line", "components": [{"type": "AiTile"}]},
    {"prefab": "Customer", "name": "Customer", "position": [0, 0, 0]},
    {"name": "Player", "position": [0, 0, -5],
     "components": [{"type": "CharacterController", "center": [0, 1, 0], "radius": 0.4, "height": 2},
                    {"type": "Player", "ai_stacker": "Player/Stack:Stacker"}],
     "children": [{"name": "Stack", "components": [{"type": "Stacker", "overrideStats": true,
                   "stats": {"maxHeight": 2, "sizeX": 1, "sizeZ": 1}}]}]}
  ]})");
  tw.Step(2);
  World& w = tw.world();
  auto& broken = Get<game::Skami>(w, "Broken");
  auto& working = Get<game::Skami>(w, "Working");
  auto& customer = Get<game::PickupableAi>(w, "Customer");
  auto& player = Get<game::Player>(w, "Player");
  auto& desk = Get<game::Cashier>(w, "Desk");
  Registry::Invoke(*w.Find("Car")->GetComponent<Component>(), "StartPickingUp", {});
  desk.StartCashing();

  const auto& messages = game::SetupReport::Messages();
  auto mentions = [&](const char* path, const char* field) {
    int n = 0;
    for (const std::string& m : messages)
      n += m.find(std::string("'") + path + "'") != std::string::npos &&
           m.find(std::string("'") + field + "'") != std::string::npos;
    return n;
  };
  EXPECT_EQ(mentions("Broken", "dropPoint"), 1);
  EXPECT_EQ(mentions("Desk", "tile"), 1);
  EXPECT_EQ(mentions("Car", "aiStandPoint"), 1);
  EXPECT_EQ(messages.size(), 3u);

  // The player brings the customer to the broken chair first: it stays on the player's back.
  player.stacker->pickups.clear();
  PlaceObject(player.gameObject(), customer.transform().position() + Vec3(0, 0, -0.6f));
  tw.Advance(0.8);
  ASSERT_TRUE(player.stacker->HasItems());
  broken.GetCustomer();
  tw.Advance(1.0);
  EXPECT_TRUE(player.stacker->HasItems());
  EXPECT_EQ(messages.size(), 3u) << "said once";
  working.GetCustomer();
  tw.Advance(working.jumpTime + 0.2);
  EXPECT_TRUE(working.hasCustomer);
  EXPECT_FALSE(player.stacker->HasItems());
}

}  // namespace

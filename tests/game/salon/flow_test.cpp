// Customers who keep coming: a spawner on a small scene (a street, a line of four spots, a wash
// chair built and a manicure table not yet), fed by a flow written in the test. Arrivals fill the
// line and stop when it is full, go on when somebody leaves it, want only services that are built,
// come from a pool that stops growing, and a restart brings back exactly what was left.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/shape.hpp"
#include "game/carry/pickupable_ai.hpp"
#include "game/core/save/save_system_manager.hpp"
#include "game/salon/ai.hpp"
#include "game/salon/ai_tile_target.hpp"
#include "game/salon/customer_spawner.hpp"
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

class FlowTest : public ::testing::Test {
 protected:
  static constexpr float kInterval = 1.0f;

  void SetUp() override {
    flow.poolSize = 6;
    flow.firstArrivalDelay = 0.5f;
    flow.steps = {{1, kInterval, 3}, {2, kInterval, 5}};
    flow.hairColors = {{0.1f, 0.1f, 0.1f, 1}, {0.9f, 0.8f, 0.2f, 1}};
    flow.serviceColors = {{0, 0, 1, 1}, {1, 1, 0, 1}, {1, 0, 1, 1}};
  }
  // The fixture scene in `w`, the spawner given the test's flow before its first frame.
  game::CustomerSpawner& Open(testing_support::TestWorld& w) {
    w.LoadScene(ReadFixture("flow_scene.json"));
    auto* spawner = w->Find("Flow")->GetComponent<game::CustomerSpawner>();
    spawner->flow = &flow;
    return *spawner;
  }
  static std::vector<game::AI*> Line(const game::CustomerSpawner& s) {
    std::vector<game::AI*> out;
    for (int i = 0; i < s.waitingCount(); ++i) out.push_back(s.Waiting(i));
    return out;
  }

  game::CustomerFlow flow;
};

TEST_F(FlowTest, ArrivalsFillTheLineStopWhenFullAndGoOnWhenSomebodyLeaves) {
  testing_support::TestWorld w;
  game::CustomerSpawner& s = Open(w);
  // The placed customer stands in the scene untouched: it counts as one of the three waiting.
  w.Advance(0.4);
  EXPECT_EQ(s.waitingCount(), 0) << "nobody before the first arrival's delay";
  EXPECT_EQ(s.poolCount(), 6) << "the pool is made at the first frame";
  w.Advance(0.2);
  EXPECT_EQ(s.waitingCount(), 1);
  w.Advance(kInterval * 5);
  ASSERT_EQ(s.waitingCount(), 2) << "two arrivals and the placed customer fill a line of three";
  EXPECT_EQ(s.arrivals(), 2);
  for (game::AI* ai : Line(s)) EXPECT_EQ(ai->wantedService, game::AI::kWash) << "the only service built";

  // They walked in from the street to their spots, front first.
  w.Advance(10);
  const std::vector<game::AI*> line = Line(s);
  const Vec3 front = w->Find("Flow/Line/Spot0")->transform().position();
  EXPECT_LT(glm::distance(line[0]->transform().position(), front), 0.6f);
  EXPECT_EQ(s.arrivals(), 2) << "a full line takes nobody more";

  // The front one is carried off: the next moves up, and one more walks in an interval later.
  // The last arrival was longer than an interval ago, so the room is taken at once.
  line[0]->transform().SetParent(&w->Find("Carrier")->transform(), true);
  w.Step();
  ASSERT_EQ(s.waitingCount(), 2);
  EXPECT_EQ(s.Waiting(0), line[1]);
  EXPECT_EQ(s.arrivals(), 3);
  // Room again right after: the next one waits for its interval.
  line[1]->gameObject().SetActive(false);
  w.Advance(kInterval - 0.2);
  EXPECT_EQ(s.arrivals(), 3);
  w.Advance(0.4);
  EXPECT_EQ(s.arrivals(), 4);
  w.Advance(10);
  EXPECT_LT(glm::distance(s.Waiting(0)->transform().position(), front), 0.6f) << "moved up";

  // The placed one is taken: its room goes to an arrival too.
  w->Find("Placed")->SetActive(false);
  w.Advance(kInterval + 0.1);
  EXPECT_EQ(s.waitingCount(), 3);
  EXPECT_EQ(s.poolCount(), 6) << "the pool covers every customer out at once";
}

TEST_F(FlowTest, NobodyComesToASalonWithoutServiceAndEachWantsOneThatIsBuilt) {
  testing_support::TestWorld w;
  game::CustomerSpawner& s = Open(w);
  w->Find("Wash")->SetActive(false);
  w->Find("Placed")->SetActive(false);
  w.Advance(5);
  EXPECT_EQ(s.arrivals(), 0) << "no chair built";

  // A wash chair and a manicure table: five may wait, shared between the two services.
  w->Find("Wash")->SetActive(true);
  w->Find("Nails")->SetActive(true);
  w.Advance(10);
  ASSERT_EQ(s.waitingCount(), 5);
  int wants[game::AI::kServiceCount] = {0, 0, 0};
  for (game::AI* ai : Line(s)) ++wants[ai->wantedService];
  EXPECT_GE(wants[game::AI::kWash], 2);
  EXPECT_GE(wants[game::AI::kManikur], 2);
  EXPECT_EQ(wants[game::AI::kHaircut], 0) << "no haircut chair";
  // Each shows the colour of what it wants over its head.
  for (game::AI* ai : Line(s)) {
    ASSERT_TRUE(ai->wantBadge);
    EXPECT_TRUE(ai->wantBadge->gameObject().activeInHierarchy());
    EXPECT_EQ(ai->wantBadge->color, flow.serviceColors[static_cast<size_t>(ai->wantedService)]);
  }
}

// A customer back from the pool is new: none of its last visit's results or pay shows.
TEST_F(FlowTest, APooledCustomerComesBackAsNew) {
  testing_support::TestWorld w;
  game::CustomerSpawner& s = Open(w);
  w->Find("Placed")->SetActive(false);
  w.Advance(0.6);
  ASSERT_EQ(s.waitingCount(), 1);
  game::AI& ai = *s.Waiting(0);
  // Served, paid and sent out: washed and cut, bright nails, wide collider, paid.
  ai.ShowServed(game::AI::kWash);
  ai.ShowServed(game::AI::kHaircut);
  ai.ShowServed(game::AI::kManikur);
  ai.servicePaid = true;
  auto& target = *ai.GetComponent<game::AiTileTarget>();
  target.MarkPaid();
  target.NoteRadius(ai.GetComponent<CapsuleCollider>()->radius);
  ai.GetComponent<CapsuleCollider>()->radius = 10;
  ai.GetComponent<game::PickupableAi>()->canBePickedUp = false;
  const float plainRadius = 0.45f;
  ai.gameObject().SetActive(false);  // the exit took it
  // Everyone else taken too, so the next arrival is the first idle one of the pool: this one.
  w.Advance(kInterval + 0.1);
  ASSERT_GE(s.waitingCount(), 1);
  game::AI* again = nullptr;
  for (game::AI* a : Line(s))
    if (a == &ai) again = a;
  ASSERT_NE(again, nullptr) << "the same object, from the pool";
  game::CustomerSkin& skin = *ai.activeCustomerSkin;
  EXPECT_TRUE(skin.dirtyHair->activeSelf());
  EXPECT_FALSE(skin.washedHair->activeSelf());
  EXPECT_TRUE(skin.longHair->activeSelf());
  EXPECT_FALSE(skin.shortHair->activeSelf());
  EXPECT_NE(skin.leftNails->color, skin.manicuredNailMaterial);
  EXPECT_FALSE(ai.servicePaid);
  EXPECT_FALSE(target.paid());
  EXPECT_FLOAT_EQ(ai.GetComponent<CapsuleCollider>()->radius, plainRadius);
  EXPECT_TRUE(ai.GetComponent<game::PickupableAi>()->canBePickedUp);
  EXPECT_EQ(ai.transform().parent(), nullptr);
}

// A visit's hair colour dresses every shape of every hair part, and the wet hair a wash leaves is
// a darker tone of it; the next visit dresses the customer again, skin, hair and all.
TEST_F(FlowTest, EachVisitDressesTheWholeHairAndItsWetLookInItsOwnColour) {
  testing_support::TestWorld w;
  game::CustomerSpawner& s = Open(w);
  w->Find("Placed")->SetActive(false);
  w.Advance(0.6);
  ASSERT_EQ(s.waitingCount(), 1);
  game::AI& ai = *s.Waiting(0);
  ASSERT_GE(ai.customerSkins.size(), 2u);
  auto luminance = [](Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; };
  auto expectDressed = [&](game::CustomerSkin& skin, Color hair) {
    for (GameObject* part :
         {skin.dirtyHair.Get(), skin.longHair.Get(), skin.shortHair.Get(), skin.washedHair.Get()}) {
      ASSERT_NE(part, nullptr);
      std::vector<Shape*> shapes;
      part->GetComponentsInChildren(shapes, true);
      ASSERT_FALSE(shapes.empty()) << part->name;
      const Color want = part == skin.washedHair.Get() ? game::AI::WetHair(hair) : hair;
      for (const Shape* shape : shapes)
        EXPECT_EQ(shape->color, want) << part->name << "/" << shape->gameObject().name;
    }
    EXPECT_LT(luminance(game::AI::WetHair(hair)), luminance(hair) - 0.05f) << "wet hair reads darker";
  };

  const Color blonde{0.9f, 0.8f, 0.3f, 1.0f}, red{0.7f, 0.2f, 0.1f, 1.0f};
  ai.BeginVisit(0, blonde, game::AI::kWash, Color(0));
  game::CustomerSkin& first = *ai.activeCustomerSkin;
  expectDressed(first, blonde);
  ai.ShowServed(game::AI::kWash);
  ai.ShowServed(game::AI::kHaircut);

  ai.BeginVisit(1, red, game::AI::kHaircut, Color(0));
  game::CustomerSkin& second = *ai.activeCustomerSkin;
  ASSERT_NE(&second, &first);
  EXPECT_FALSE(first.gameObject().activeSelf()) << "one skin shows at a time";
  EXPECT_TRUE(second.gameObject().activeSelf());
  expectDressed(second, red);
  expectDressed(first, red);  // a skin shown later comes dressed too
  EXPECT_FALSE(first.washedHair->activeSelf());
  EXPECT_TRUE(first.longHair->activeSelf());
}

// What a restart keeps: the line and a customer on the player's back wait again; a seated one
// whose service was not paid waits at the front; one whose service was paid, or one walking to
// a desk, comes back served where it was; one that paid at a desk does not come back; a placed
// customer that was taken stays away.
TEST_F(FlowTest, ARestartKeepsTheLineAndTheServedAndDropsThePaid) {
  testing_support::TestWorld first;
  game::CustomerSpawner& s = Open(first);
  first->Find("Wash")->SetActive(true);
  first->Find("Nails")->SetActive(true);
  first.Advance(10);
  ASSERT_EQ(s.waitingCount(), 4) << "and the placed one";
  std::vector<game::AI*> line = Line(s);
  // 0: carried (service not paid) 1: seated, service paid 2: served, walking to a desk,
  // 3: paid at a desk, on its way out. The placed one stays in the line.
  line[0]->transform().SetParent(&first->Find("Carrier")->transform(), true);
  const int carriedService = line[0]->wantedService;
  first.Step();
  line[1]->transform().SetParent(&first->Find("Wash")->transform(), true);
  line[1]->servicePaid = true;
  const int seatedService = line[1]->wantedService;
  line[2]->GetComponent<game::PickupableAi>()->canBePickedUp = false;
  line[2]->servicePaid = true;
  line[2]->transform().SetParent(nullptr, true);
  const Vec3 walkingAt = line[2]->transform().position();
  line[3]->GetComponent<game::PickupableAi>()->canBePickedUp = false;
  line[3]->servicePaid = true;
  line[3]->GetComponent<game::AiTileTarget>()->MarkPaid();
  first.Step();
  std::vector<game::CustomerSpawner::Visit> visits;
  s.CollectVisits(visits);
  // The one walked in after the carried one left counts too; the paid one does not.
  ASSERT_EQ(visits.size(), 4u);
  s.Save();
  first.store().Commit();

  testing_support::TestWorld second(&first.store());
  game::CustomerSpawner& t = Open(second);
  second->Find("Wash")->SetActive(true);
  second->Find("Nails")->SetActive(true);
  second.Step(2);
  // The carried one waits again, at the front, before the one that walked in after it; the
  // placed one is still where it stood.
  ASSERT_EQ(t.waitingCount(), 2);
  EXPECT_EQ(t.Waiting(0)->wantedService, carriedService);
  EXPECT_TRUE(second->Find("Placed")->activeSelf());
  std::vector<game::AI*> served;
  std::vector<game::AI*> all;
  second->FindAll(all);
  for (game::AI* ai : all)
    if (ai->servicePaid) served.push_back(ai);
  ASSERT_EQ(served.size(), 2u) << "the seated one whose service was paid and the walking one";
  for (game::AI* ai : served) {
    EXPECT_FALSE(ai->GetComponent<game::PickupableAi>()->canBePickedUp) << "nobody serves it again";
    EXPECT_FALSE(ai->GetComponent<game::AiTileTarget>()->paid()) << "it still pays at a desk";
  }
  bool foundWalking = false;
  for (game::AI* ai : served)
    if (glm::distance(ai->transform().position(), walkingAt) < 0.3f) foundWalking = true;
  EXPECT_TRUE(foundWalking) << "comes back where it was";
  int withSeatedService = 0;
  for (game::AI* ai : served)
    if (ai->wantedService == seatedService) ++withSeatedService;
  EXPECT_GE(withSeatedService, 1);
  // Both walk on toward a desk (toward -z, as a chair lets one go), the seated one from the floor
  // in front of its chair, not from the seat.
  std::vector<float> startZ;
  for (game::AI* ai : served) startZ.push_back(ai->transform().position().z);
  second.Advance(2.0);
  for (size_t i = 0; i < served.size(); ++i)
    EXPECT_LT(served[i]->transform().position().z, startZ[i] - 1.0f) << "walking on";
  // No more customers are out than before the restart, less the one that paid.
  EXPECT_EQ(static_cast<int>(all.size()), 1 + 4) << "the placed one and four restored";
}

TEST_F(FlowTest, ATakenPlacedCustomerStaysAwayAndAnUnreadableVisitIsLeftOut) {
  testing_support::TestWorld first;
  game::CustomerSpawner& s = Open(first);
  first.Step();
  // The placed one was carried off before the quit: it comes back as one of the line's.
  auto* placed = first->Find("Placed")->GetComponent<game::AI>();
  placed->transform().SetParent(&first->Find("Carrier")->transform(), true);
  first.Step();
  s.Save();
  // A second record, damaged on disk, is dropped; the good one and everything else load.
  game::SaveSystemManager::SaveField("FlowVisits", 2);
  game::SaveSystemManager::SaveField("FlowVisit1", std::string("1 0 not a number"));
  first.store().Commit();

  testing_support::TestWorld second(&first.store());
  game::CustomerSpawner& t = Open(second);
  second.Step(2);
  EXPECT_FALSE(second->Find("Placed")->activeSelf()) << "taken before the restart: not back as itself";
  ASSERT_EQ(t.waitingCount(), 1) << "but waiting again, as a customer of the line";
  EXPECT_EQ(t.Waiting(0)->wantedService, game::AI::kNoService) << "it wanted any service";
}

// A save that comes before the spawner's first frame (a focus loss as the game opens) writes back
// what was loaded, so quitting at once loses nobody.
TEST_F(FlowTest, ASaveBeforeTheFirstFrameKeepsWhatWasLoaded) {
  testing_support::TestWorld first;
  game::CustomerSpawner& s = Open(first);
  first->Find("Placed")->SetActive(false);
  first.Advance(3);
  ASSERT_EQ(s.waitingCount(), 3);
  s.Save();
  first.store().Commit();

  testing_support::TestWorld second(&first.store());
  game::CustomerSpawner& t = Open(second);
  t.Load();  // as the handler would; no frame has run
  t.Save();
  second.store().Commit();

  testing_support::TestWorld third(&first.store());
  game::CustomerSpawner& u = Open(third);
  third.Step(2);
  EXPECT_EQ(u.waitingCount(), 3);
  EXPECT_FALSE(third->Find("Placed")->activeSelf());
}

}  // namespace

// The tutorial of the shipped salon for a new player, in-process: the player walks with the
// joystick only, steered at whatever the arrow points at.
#include <gtest/gtest.h>

#include <optional>

#include <glm/geometric.hpp>

#include "engine/fx/guide_arrow_renderer.hpp"
#include "game/build/construction.hpp"
#include "game/carry/pickupable_ai.hpp"
#include "game/carry/stacker.hpp"
#include "game/guidance/tutorial_controller.hpp"
#include "game/money/money_stacker.hpp"
#include "game/money/resource_manager.hpp"
#include "game/salon/skami.hpp"
#include "tests/e2e/salon/shipped_salon.hpp"

namespace {

using engine::Vec2;
using engine::Vec3;

class TutorialScene : public ::testing::Test {
 protected:
  void SetUp() override { NewGame(); }
  // A fresh save (holding `built` sites as finished) and the salon loaded on it.
  void NewGame(std::initializer_list<const char*> built = {}) {
    game_.reset();
    game_.emplace();
    for (const char* site : built) tw.store().SetInt(std::string("bool") + site, 1);
    tw.LoadScene(e2e::ReadSalon());
    input().SetScreenSize({1280, 720});
    tw.Step(2);
    player = game::Player::Instance();
    ASSERT_NE(player, nullptr);
    tutorial = game::TutorialController::Instance();
    ASSERT_NE(tutorial, nullptr);
    arrow = tutorial->arrowRenderer.Get();
    ASSERT_NE(arrow, nullptr);
  }
  engine::Input& input() { return tw->Service<engine::Input>(); }
  Vec3 PlayerAt() const { return player->transform().position(); }
  bool Gone() const { return game::TutorialController::Instance() == nullptr; }
  int Stage() const { return Gone() ? -1 : tutorial->currentStageIndex; }
  static float Flat(Vec3 a, Vec3 b) { return glm::distance(Vec2(a.x, a.z), Vec2(b.x, b.z)); }
  // One frame of walking straight at `to` (the camera looks along +z, so the stick's up is +z).
  void StepTowards(Vec3 to) {
    const Vec3 d = to - PlayerAt();
    const Vec2 flat(d.x, d.z);
    input().SetScriptedJoystick(glm::length(flat) > 0.05f ? glm::normalize(flat) : Vec2(0.0f));
    tw.Step();
  }
  bool Carrying() const {
    const game::Stacker* s = player->ai_stacker.Get();
    return s && s->HasItems();
  }

  std::optional<testing_support::TestWorld> game_;
  testing_support::TestWorld& tw = game_.emplace();
  game::Player* player = nullptr;
  game::TutorialController* tutorial = nullptr;
  engine::GuideArrowRenderer* arrow = nullptr;
};

// Whichever customer the player walks into, the first stage is done, and the arrow goes to the
// wash chair's mat at once.
TEST_F(TutorialScene, AnyCustomerCompletesTheFirstStage) {
  const char* customers[] = {"Customer1", "Customer2", "Customer3", "Customer4", "Customer5", "Customer6"};
  for (const char* name : customers) {
    SCOPED_TRACE(name);
    NewGame();
    engine::GameObject* customer = tw->Find(std::string("Salon/Customers/") + name);
    ASSERT_NE(customer, nullptr);
    for (int f = 0; f < 800 && !Carrying(); ++f) StepTowards(customer->transform().position());
    ASSERT_TRUE(Carrying());
    tw.Step(2);
    EXPECT_EQ(Stage(), 1);
    EXPECT_LT(Flat(arrow->target, Vec3(-6, 0, 4.5f)), 0.01f) << "the wash chair's mat";
    EXPECT_FALSE(tw->Find("Tutorial/Stage0/Marker")->activeSelf()) << "the first ring went with its stage";
  }
  input().SetScriptedJoystick(Vec2(0.0f));
}

// A new player who only ever walks where the arrow points gets through the whole tutorial: a
// customer, the chair, the money, as many rounds as the site needs, the site. On the way the arrow
// points at the chair whenever a customer is carried and at money whenever some waits.
TEST_F(TutorialScene, WalkingWhereTheArrowPointsFinishesTheTutorial) {
  std::vector<int> stages{0};
  int carriedFrames = 0, carriedAtChair = 0;
  const double limit = 240;  // seconds of play
  const double start = tw->time.time;
  while (!Gone() && tw->time.time - start < limit) {
    const Vec3 target = arrow->target;
    if (Carrying()) {
      ++carriedFrames;
      if (Flat(target, Vec3(-6, 0, 4.5f)) < 0.01f) ++carriedAtChair;
    }
    StepTowards(target);
    if (Stage() != stages.back()) stages.push_back(Stage());
  }
  input().SetScriptedJoystick(Vec2(0.0f));
  EXPECT_TRUE(Gone()) << "stuck at stage " << Stage() << " after " << limit << " s, arrow at "
                      << arrow->target.x << "," << arrow->target.z;
  EXPECT_EQ(stages, (std::vector<int>{0, 1, 2, 3, -1}));
  EXPECT_GT(carriedFrames, 0);
  EXPECT_EQ(carriedAtChair, carriedFrames) << "while carrying, the arrow is on the chair";
  EXPECT_EQ(tw.store().GetInt("inttutorial", -99), -1);
  for (const char* ring : {"Tutorial/Stage0/Marker", "Tutorial/Stage1/Marker", "Tutorial/Stage2/Marker",
                           "Tutorial/Stage3/Marker"})
    EXPECT_EQ(tw->Find(ring), nullptr) << ring << " stays on the floor";
  auto* site = tw->Find("Salon/CutSite");
  ASSERT_NE(site, nullptr);
}

// Once the tutorial is over the arrow goes on showing the next thing to do: while the tutorial
// runs the hint's own arrow is hidden; after it, walking where the hint points picks a customer
// up and then leads to a chair that serves it.
TEST_F(TutorialScene, AfterTheTutorialTheArrowStillShowsTheNextThing) {
  engine::GameObject* hintObject = tw->Find("Hint");
  ASSERT_NE(hintObject, nullptr);
  auto* hint = hintObject->GetComponent<engine::GuideArrowRenderer>();
  ASSERT_NE(hint, nullptr);
  tw.Step();
  EXPECT_FALSE(hint->shouldDraw()) << "the tutorial's arrow points while it runs";
  EXPECT_EQ(engine::GuideArrowRenderer::FindDrawn(tw.world()), arrow);
  tutorial->CompleteAll();
  tw.Step(2);
  ASSERT_TRUE(Gone());
  ASSERT_TRUE(hint->shouldDraw());
  EXPECT_EQ(engine::GuideArrowRenderer::FindDrawn(tw.world()), hint);
  for (int f = 0; f < 2000 && !Carrying(); ++f) StepTowards(hint->target);
  ASSERT_TRUE(Carrying()) << "the hint led to no customer";
  input().SetScriptedJoystick(Vec2(0.0f));
  tw.Step(40);  // the hint looks again a quarter of a second on
  bool atAChair = false;
  for (const char* chair :
       {"Salon/WashChair", "Salon/CutSite/Building/CutChair", "Salon/NailSite/Building/NailTable"})
    if (engine::GameObject* c = tw->Find(chair); c && Flat(hint->target, c->transform().position()) < 3.0f)
      atAChair = true;
  EXPECT_TRUE(atAChair) << "while carrying, the hint points at a chair, not at " << hint->target.x << ","
                        << hint->target.z;
  input().SetScriptedJoystick(Vec2(0.0f));
}

// Past the tutorial the hint also leads where no chair or customer shows the way: to the shelf
// while the nail table waits for its polish, back to the table once a bottle is in hand, and to
// an office with a level the balance can buy.
TEST_F(TutorialScene, TheHintFetchesTheNailTablesPolishAndFindsAnAffordableOffice) {
  NewGame({"NailSite"});
  tutorial->CompleteAll();
  tw.Step(2);
  auto* hint = tw->Find("Hint")->GetComponent<engine::GuideArrowRenderer>();
  engine::GameObject* table = tw->Find("Salon/NailSite/Building/NailTable");
  engine::GameObject* shelf = tw->Find("Salon/Shelf");
  ASSERT_TRUE(hint && table && shelf);
  auto* chair = table->GetComponent<game::Skami>();
  auto* customer = tw->Find("Salon/Customers/Customer1")->GetComponent<game::PickupableAi>();
  ASSERT_TRUE(chair && customer);
  // Money waiting comes first: the salon's opening stack is taken out of the way.
  std::vector<game::MoneyStacker*> stacks;
  tw->FindAll(stacks);
  for (game::MoneyStacker* stack : stacks) stack->gameObject().SetActive(false);
  ASSERT_TRUE(chair->SeatCustomer(*customer));
  tw.Step(120);
  ASSERT_TRUE(chair->hasCustomer);
  EXPECT_LT(Flat(hint->target, shelf->transform().position()), 0.01f)
      << "the table waits for polish: the hint is at " << hint->target.x << "," << hint->target.z;
  auto holding = [&] {
    const game::Stacker* hands = player->StackHolding(game::Pickupable::Type::basic);
    return hands && !hands->pickups.empty();
  };
  for (int f = 0; f < 1500 && !holding(); ++f) StepTowards(hint->target);
  ASSERT_TRUE(holding()) << "walking to the shelf gave no bottle";
  for (int f = 0; f < 1500 && !chair->itemReceived; ++f) StepTowards(hint->target);
  EXPECT_TRUE(chair->itemReceived) << "the hint did not lead the bottle to the table";
  input().SetScriptedJoystick(Vec2(0.0f));

  // With every site out of the way, a balance that buys a level points at the yard's office mat.
  std::vector<game::Construction*> sites;
  tw->FindAll(sites);
  for (game::Construction* site : sites)
    if (!site->built()) site->gameObject().SetActive(false);
  game::ResourceManager::Instance()->UpdateMoney(1000);
  tw.Step(40);
  EXPECT_LT(Flat(hint->target, Vec3(23, 0, 5)), 0.01f)
      << "an affordable level: the hint is at " << hint->target.x << "," << hint->target.z;

  // The office is in the yard, behind the salon's wall: the arrow leads through the doorway, and
  // walking where it points gets there.
  EXPECT_GT(Flat(hint->aim(), hint->target), 1.0f) << "the arrow points straight through the wall";
  int frames = 0;
  while (Flat(PlayerAt(), Vec3(23, 0, 5)) > 1.0f && frames++ < 2400) StepTowards(hint->aim());
  input().SetScriptedJoystick(Vec2(0.0f));
  EXPECT_LT(Flat(PlayerAt(), Vec3(23, 0, 5)), 1.0f)
      << "following the arrow ended at " << PlayerAt().x << "," << PlayerAt().z;
}

}  // namespace

// The hired helper in the shipped salon: not there before it is hired; once hired it walks to a
// waiting customer, carries it and seats it at a free chair of its service while the player does
// nothing; hired in an earlier session (the annex built, the level saved) it is back at once.
#include <gtest/gtest.h>

#include <vector>

#include "engine/nav/nav_mesh_agent.hpp"
#include "game/autoplay/salon_helper.hpp"
#include "game/carry/pickupable_ai.hpp"
#include "game/salon/skami.hpp"
#include "tests/e2e/salon/shipped_salon.hpp"

namespace {

using engine::Vec3;
using game::SalonHelper;

class HelperScene : public e2e::ShippedSalon {
 protected:
  SalonHelper* Helper() {
    engine::GameObject* o = tw->Find("Helper");
    return o ? o->GetComponent<SalonHelper>() : nullptr;
  }
};

TEST_F(HelperScene, NotHiredItIsNotSeenAndHiredItSeatsACustomerWhileThePlayerStandsAside) {
  SalonHelper* helper = Helper();
  ASSERT_NE(helper, nullptr);
  ASSERT_TRUE(helper->body);
  EXPECT_EQ(helper->state(), SalonHelper::State::NotHired);
  EXPECT_FALSE(helper->body->activeSelf());
  tw.Advance(10.0);  // customers come in meanwhile
  EXPECT_EQ(helper->state(), SalonHelper::State::NotHired) << "it takes nobody before it is hired";

  player->transform().SetPosition({5.0f, 0.0f, -8.0f});  // out of everyone's way
  helper->SetLevel(1);
  EXPECT_TRUE(helper->body->activeSelf());
  EXPECT_FLOAT_EQ(helper->agent->speed, helper->levelSpeeds[0]);
  auto* wash = tw->Find("Salon/WashChair")->GetComponent<game::Skami>();
  ASSERT_NE(wash, nullptr);
  bool carried = false, seated = false;
  for (int i = 0; i < 80 * 60 && !seated; ++i) {
    tw.Step();
    carried = carried || helper->state() == SalonHelper::State::Carrying;
    seated = carried && wash->isReserved();
  }
  EXPECT_TRUE(carried) << "it picked a customer up";
  EXPECT_TRUE(seated) << "and seated it at the wash chair";
  EXPECT_TRUE(player->ai_stacker->pickups.empty()) << "the player carried nobody";

  helper->SetLevel(0);
  EXPECT_FALSE(helper->body->activeSelf());
  EXPECT_EQ(helper->state(), SalonHelper::State::NotHired);
}

TEST_F(HelperScene, EachLevelWalksAtItsOwnSpeedAndLevelsPastTheListKeepTheLast) {
  SalonHelper* helper = Helper();
  ASSERT_NE(helper, nullptr);
  ASSERT_GE(helper->levelSpeeds.size(), 2u);
  for (int level = 1; level <= static_cast<int>(helper->levelSpeeds.size()) + 1; ++level) {
    SCOPED_TRACE(level);
    helper->SetLevel(level);
    const size_t index = std::min<size_t>(static_cast<size_t>(level), helper->levelSpeeds.size()) - 1;
    EXPECT_FLOAT_EQ(helper->agent->speed, helper->levelSpeeds[index]);
  }
}

// Hired in an earlier session: the store says the annex stands and one helper level is bought.
class HiredBefore : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::MarkTutorialDone(tw.store());
    tw.store().SetInt("boolAnnexSite", 1);
    tw.store().SetInt("intHelper_upgrade", 1);
    tw.store().Commit();
    tw.LoadScene(e2e::ReadSalon());
    tw->Service<engine::Input>().SetScreenSize({1280, 720});
    tw.Step(3);
  }
  testing_support::TestWorld tw;
};

TEST_F(HiredBefore, TheHelperIsBackAtWorkAfterARestart) {
  engine::GameObject* o = tw->Find("Helper");
  ASSERT_NE(o, nullptr);
  auto* helper = o->GetComponent<SalonHelper>();
  ASSERT_NE(helper, nullptr);
  EXPECT_EQ(helper->level, 1);
  EXPECT_NE(helper->state(), SalonHelper::State::NotHired);
  EXPECT_TRUE(helper->body->activeSelf());
}

}  // namespace

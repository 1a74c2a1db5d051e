// The carried stack's picture: it leans back as the carrier speeds up (the higher an item, the
// further), springs back upright once the carrier stands, takes no push from a warp, and never
// moves a slot. Items stretch as they leave the ground and squash as they land.
#include <gtest/gtest.h>

#include "engine/anim/draw_offset.hpp"
#include "game/carry/stack_sway.hpp"
#include "tests/game/carry/carry_fixture.hpp"

namespace carry_testing {
namespace {

using engine::Vec3;

class StackSwayTest : public CarryFixture {
 protected:
  void SetUp() override {
    CarryFixture::SetUp();
    MakePlayer();
    sway = &itemStack->gameObject().AddComponent<game::StackSway>();
    offset = itemStack->GetComponent<engine::DrawOffset>();
    Step();  // the stacks start and listen to the player
    for (int i = 0; i < 3; ++i) {
      game::Pickupable& p = MakeItem("Item" + std::to_string(i), {0, 0, 2.0f + i});
      Touch(p);
      items.push_back(&p);
    }
    Advance(1.0);  // all landed, settled
  }
  // The carrier moves at `speed` for `seconds` (speed given per frame, so it can ramp).
  void Walk(double seconds, const std::function<float(double)>& speed) {
    const int frames = static_cast<int>(seconds / world().fixedStep + 0.5);
    for (int i = 0; i < frames; ++i) {
      const double t = (i + 1) * world().fixedStep;
      engine::Transform& p = player->transform();
      p.SetPosition(p.position() + Vec3(0, 0, speed(t) * static_cast<float>(world().fixedStep)));
      Step();
    }
  }
  Vec3 Drawn(const game::Pickupable& p) const { return offset->BendDisplacement(p.transform().position()); }

  game::StackSway* sway = nullptr;
  engine::DrawOffset* offset = nullptr;
  std::vector<game::Pickupable*> items;
};

TEST_F(StackSwayTest, LeansBackWhileSpeedingUpTheTopMostAndSpringsBackUpright) {
  ASSERT_NE(offset, nullptr) << "the sway brings its own offset";
  ASSERT_EQ(itemStack->pickups.size(), 3u);
  EXPECT_EQ(sway->lean(), Vec3(0.0f)) << "standing, the stack stands upright";
  Walk(0.25, [](double t) { return static_cast<float>(20.0 * t); });  // 20 m/s^2 forwards
  EXPECT_LT(sway->lean().z, -0.05f) << "speeding up forwards leans the top back";
  EXPECT_NEAR(sway->lean().x, 0.0f, 1e-4f);
  EXPECT_LE(glm::length(sway->lean()), sway->maxLean + 1e-6f);
  EXPECT_EQ(offset->lean, sway->lean());
  const float low = -Drawn(*items[0]).z, mid = -Drawn(*items[1]).z, top = -Drawn(*items[2]).z;
  EXPECT_LT(low, mid);
  EXPECT_LT(mid, top);
  EXPECT_GT(top, 0.02f);
  for (size_t i = 0; i < items.size(); ++i)
    EXPECT_EQ(items[i]->transform().localPosition(), itemStack->GetPickupPosition(static_cast<int>(i)))
        << "the slot of item " << i << " did not move";

  Walk(1.0, [](double) { return 5.0f; });  // cruising: no push, it rights itself
  EXPECT_LT(glm::length(sway->lean()), 0.01f);
  Walk(0.1, [](double t) { return static_cast<float>(5.0 - 50.0 * t); });  // a hard stop
  EXPECT_GT(sway->lean().z, 0.02f) << "braking throws the top forwards";
  Advance(3.0);
  EXPECT_EQ(sway->lean(), Vec3(0.0f)) << "at rest it ends exactly upright";
  EXPECT_TRUE(offset->AtRest());
}

TEST_F(StackSwayTest, AWarpOrATurnOfTheStackBackOnGivesNoPush) {
  player->transform().SetPosition({40, 0, -30});  // out of the car, or placed by a script
  Step(3);
  EXPECT_EQ(sway->lean(), Vec3(0.0f));
  Walk(0.2, [](double t) { return static_cast<float>(20.0 * t); });
  ASSERT_NE(sway->lean(), Vec3(0.0f));
  itemStack->gameObject().SetActive(false);  // the player switches to the other stack
  itemStack->gameObject().SetActive(true);
  EXPECT_EQ(sway->lean(), Vec3(0.0f)) << "a stack shown again starts upright";
  Step();
  EXPECT_EQ(sway->lean(), Vec3(0.0f)) << "nor does its first frame read the old motion";
}

TEST_F(CarryFixture, AnItemStretchesAsItLeavesAndSquashesAsItLandsWithoutTouchingItsScale) {
  MakePlayer();
  game::Pickupable& item = MakeItem("Bottle", {0, 0, 2});
  auto* offset = item.GetComponent<engine::DrawOffset>();
  ASSERT_NE(offset, nullptr) << "every item is made ready to squash";
  Step();
  Touch(item);
  Step(2);
  EXPECT_GT(offset->scale.y, 1.02f) << "stretched on the way up";
  float flattest = 1.0f;
  const int frames =
      static_cast<int>((kTransfer + game::Pickupable::kLandSquashTime) / world().fixedStep) + 2;
  for (int i = 0; i < frames; ++i) {
    Step();
    flattest = std::min(flattest, offset->scale.y);
  }
  EXPECT_NEAR(flattest, 1.0f - game::Pickupable::kLandSquash, 0.03f) << "squashed on landing";
  Advance(0.5);
  EXPECT_EQ(offset->scale, Vec3(1.0f));
  EXPECT_EQ(item.transform().localScale(), Vec3(1.0f)) << "the pop on arrival ends where it began";
}

}  // namespace
}  // namespace carry_testing

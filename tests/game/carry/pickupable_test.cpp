/*
 * Checks what being carried does to a customer: a touch stops its agent, swaps its animation
 * controller, plays sounds and effects and runs a shrink and grow, and a drop restores the
 * animation and the agent once the flight ends. SetUp gives the player two stacks and switches the
 * item stack off, so that customers go to the other one. Tests create a customer, run one Step,
 * touch it, and advance past kTransfer where they need it landed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/carry/carry_fixture.hpp"

using namespace engine;
using carry_testing::CarryFixture;
using carry_testing::Grid;
using game::Pickupable;
using game::PickupableAi;

namespace {

class CustomerPickupTest : public CarryFixture {
 protected:
  void SetUp() override {
    CarryFixture::SetUp();
    MakePlayer(Grid(1, 1, 4), Grid(1, 1, 4), /*aiActive=*/true);
    itemStack->gameObject().SetActive(false);
  }
  // Needs an Animator on the customer or below it, since the lookup result is dereferenced
  // directly.
  Animator& SkinAnimator(PickupableAi& ai) { return *ai.gameObject().GetComponentInChildren<Animator>(); }
};

}  // namespace

TEST_F(CustomerPickupTest, PickingUpStopsTheCustomerSwapsItsAnimationAndPuffsTheEffect) {
  PickupableAi& ai = MakeCustomer("Customer", {0, 0, 3});
  Step();
  ASSERT_EQ(player->stacker, aiStack);
  Touch(ai);

  EXPECT_FALSE(ai.agent->enabled());
  EXPECT_EQ(SkinAnimator(ai).controllerName(), "customer_carried");
  // The name from before the swap is kept, and the drop test expects that controller to be back
  // after landing.
  EXPECT_EQ(ai.initialAnimController, "customer");
  const auto puffs = Playing("aiPickup");
  ASSERT_EQ(puffs.size(), 1u);
  const Vec3 at = puffs[0]->transform().position();
  EXPECT_NEAR(glm::distance(at, Vec3(0, 0.1f, 3)), 0.0f, 1e-4f) << "just above the customer's feet";
  EXPECT_EQ(puffs[0]->transform().parent(), &particles->transform()) << "the puff stays where it was";

  // The extra 0.05 s takes the clock past the landing. This effect is looked up under the customer
  // because it travels along, unlike the puff.
  Advance(kTransfer + 0.05);
  EXPECT_EQ(Playing("resourceReceive", &ai.transform()).size(), 1u);
}

TEST_F(CustomerPickupTest, ACustomerAlwaysPlaysItsSoundAndTheItemSoundOnlyWhenAsked) {
  struct Case {
    bool playSound;
    int customerSound, itemSound;
  };
  for (Case c : {Case{false, 1, 0}, Case{true, 1, 1}}) {
    SCOPED_TRACE(c.playSound);
    // Sets the scene up anew so that each case counts its own plays: the second expects one
    // customer sound, not two.
    SetUp();
    PickupableAi& ai = MakeCustomer("Customer", {0, 0, 3});
    ai.playSound = c.playSound;
    Step();
    Touch(ai);
    EXPECT_EQ(Plays("pickUp_1"), c.customerSound);
    EXPECT_EQ(Plays("pickUp_2"), c.itemSound);
  }
}

TEST_F(CustomerPickupTest, TheCustomerShrinksAndGrowsBackToItsStartSize) {
  struct Case {
    float scaleTime;
    double shrunkAt;  // seconds after the touch when it is at scaleSize (negative: never checked)
    double backBy;
  };
  // Both halves end before the landing pop, which holds the scale it finds while it swings.
  for (Case c : {Case{0.1f, 0.095, 0.6}, Case{0.0f, -1, 2.5 / 80}}) {
    SCOPED_TRACE(c.scaleTime);
    SetUp();
    PickupableAi& ai = MakeCustomer("Customer", {0, 0, 3});
    // A start size other than 1 shows that the customer grows back to its recorded size and not to
    // unit scale. It is set before the Step, after which defaultSize must hold it.
    ai.transform().SetLocalScale(Vec3(1.3f));
    ai.scaleSize = 0.5f;
    ai.scaleTime = c.scaleTime;
    Step();
    EXPECT_FLOAT_EQ(ai.defaultSize, 1.3f);
    Touch(ai);
    if (c.shrunkAt > 0) {
      // At 0.095 s the 0.1 s shrink is almost done, hence the wide tolerance around 0.5. Another
      // 0.505 s then reaches the 0.6 s mark.
      Advance(c.shrunkAt);
      EXPECT_NEAR(ai.transform().localScale().x, 0.5f, 0.1f);
      Advance(c.backBy - c.shrunkAt);
    } else {
      Advance(c.backBy);
    }
    EXPECT_NEAR(ai.transform().localScale().x, 1.3f, 1e-4f);
  }
}

TEST_F(CustomerPickupTest, PuttingTheCustomerDownRestoresItsAnimationAndWalking) {
  GameObject& seat = world().CreateObject("Seat");
  seat.transform().SetPosition({4, 0, 0});
  PickupableAi& ai = MakeCustomer("Customer", {0, 0, 3});
  Step();
  Touch(ai);
  Advance(kTransfer + 0.05);
  ASSERT_EQ(aiStack->GetLastPickup(), &ai);

  ai.Drop(seat.transform(), {0, 0.5f, 0}, Ease::OutBack, 1.0f, 0.4f);
  EXPECT_EQ(ai.transform().parent(), &seat.transform());
  EXPECT_FALSE(ai.agent->enabled()) << "still flying";
  // Goes just past the 0.4 given to Drop; the controller and the agent are expected back only now.
  Advance(0.45);
  EXPECT_NEAR(glm::distance(ai.transform().localPosition(), Vec3(0, 0.5f, 0)), 0.0f, 1e-4f);
  EXPECT_EQ(SkinAnimator(ai).controllerName(), "customer");
  EXPECT_TRUE(ai.agent->enabled());
  EXPECT_FALSE(ai.collider->enabled()) << "a dropped item raises no contacts";
}

TEST_F(CarryFixture, RemoveAllComponentsLeavesABareObject) {
  Pickupable& p = MakeItem("Box", {0, 0, 0});
  // `p` is itself one of the components being removed, so the object is reached through this Ref,
  // which also shows whether it survived the Step.
  Ref<GameObject> obj = &p.gameObject();
  p.RemoveAllComponents();
  Step();
  ASSERT_TRUE(obj);
  EXPECT_TRUE(obj->components().empty());
}

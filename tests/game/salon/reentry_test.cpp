// A chair, a desk and a line attacked from inside their own steps: customers that vanish in the
// middle of a release, end events out of turn, two chairs reaching for one stack.
#include <gtest/gtest.h>

#include "game/salon/ai_tile.hpp"
#include "game/salon/cashier.hpp"
#include "tests/game/salon/salon_fixture.hpp"

using namespace engine;
using namespace salon_testing;

namespace {

constexpr float kJumpTime = SalonFixture::kJumpTime;

class ReentryTest : public SalonFixture {
 protected:
  // Seats `customer` and lets its seating jump land.
  void Seat(game::Skami& chair, game::AI& customer) {
    Carry(customer);
    chair.GetCustomer();
    Advance(kJumpTime + 0.1);
    ASSERT_TRUE(chair.hasCustomer);
  }
  // True when a fresh customer carried to `chair` ends up seated.
  bool TakesTheNext(game::Skami& chair, const char* name) {
    game::AI& next = MakeSalonCustomer(name, {0, 0, 1});
    Carry(next);
    chair.GetCustomer();
    Advance(kJumpTime + 0.1);
    return chair.hasCustomer && next.transform().parent() == &chair.dropPoint->transform();
  }
};

// A customer destroyed while it is being let go (in the air, or sitting out the delayed path's
// wait) takes the release's landing with it: the chair must still come free.
struct VanishCase {
  const char* name;
  ChairOptions options;
  double after;  // from the end event to the destroy
};

class ReleaseVanish : public ReentryTest, public testing::WithParamInterface<VanishCase> {};

TEST_P(ReleaseVanish, TheChairIsFreeForTheNextCustomer) {
  const VanishCase& c = GetParam();
  game::Skami& chair = MakeChair(c.options);
  // A worker that never plays: the test gives the end event itself.
  chair.workerAnimator = &world().CreateObject("Idle").AddComponent<Animator>();
  game::AI& customer = MakeSalonCustomer("Customer", {0, 0, 0});
  Seat(chair, customer);
  chair.UnJumpCustomer();
  Advance(c.after);
  world().Destroy(customer.gameObject());
  Advance(3.0);
  EXPECT_TRUE(TakesTheNext(chair, "Next")) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Release, ReleaseVanish,
                         testing::Values(VanishCase{"direct jump", {Role::Wash}, 0.2},
                                         VanishCase{"haircut spin back", {Role::Haircut}, 0.3},
                                         VanishCase{"delayed wait", {.role = Role::Wash, .delayOnCustomerGo = true}, 1.0},
                                         VanishCase{"delayed jump", {.role = Role::Wash, .delayOnCustomerGo = true}, 2.2}),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (ch == ' ') ch = '_';
                           return n;
                         });

TEST_F(ReentryTest, AChairWaitingForAnItemWhoseCustomerVanishedTakesTheNext) {
  game::Skami& chair = MakeChair({.role = Role::Wash, .needsItemToStart = true});
  game::AI& customer = MakeSalonCustomer("Customer", {0, 0, 0});
  Seat(chair, customer);
  world().Destroy(customer.gameObject());
  Step();
  EXPECT_TRUE(TakesTheNext(chair, "Next"));
}

}  // namespace

/*
 * Checks in live worlds that a singleton registers as soon as its component is added, keeps its
 * place against a duplicate and reads as null once destroyed; the loading bar's fill is checked as
 * plain arithmetic.
 */
#include <gtest/gtest.h>

#include "game/core/frame/loading_screen.hpp"
#include "game/core/frame/static_singleton.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;

namespace {
struct Boss : game::Singleton<Boss> {};
struct Clerk : game::Singleton<Clerk> {};
}  // namespace

TEST(Singleton, FirstCreatedStaysAndDuplicateRemovesItsOwnObject) {
  World world;
  GameObject& first = world.CreateObject("First");
  Boss& a = first.AddComponent<Boss>();
  GameObject& second = world.CreateObject("Second");
  // A Ref reads as false once its object is destroyed, where the plain reference would dangle
  // after the step.
  Ref<GameObject> secondRef = &second;
  second.AddComponent<Boss>();
  EXPECT_EQ(Boss::Instance(), &a);
  world.Step();
  EXPECT_FALSE(secondRef);
  EXPECT_EQ(Boss::Instance(), &a);
  EXPECT_NE(world.Find("First"), nullptr);
}

TEST(Singleton, EachClassHasItsOwnInstanceAndQuitClearsAll) {
  World world;
  GameObject& go = world.CreateObject("Both");
  Boss& boss = go.AddComponent<Boss>();
  GameObject& other = world.CreateObject("Other");
  Clerk& clerk = other.AddComponent<Clerk>();
  EXPECT_EQ(Boss::Instance(), &boss);
  EXPECT_EQ(Clerk::Instance(), &clerk);
  world.RequestQuit();
  // The quit takes effect in this step, which removes the objects along with their instances.
  world.Step();
  EXPECT_EQ(Boss::Instance(), nullptr);
  EXPECT_EQ(Clerk::Instance(), nullptr);
  EXPECT_EQ(world.Find("Both"), nullptr);
}

TEST(Singleton, DestroyedInstanceReadsAsNoneAndANewOneRegisters) {
  World world;
  GameObject& go = world.CreateObject("Old");
  go.AddComponent<Boss>();
  world.Destroy(go);
  // The destroy lands in this step; without it the next Boss would be added while the old one
  // still exists.
  world.Step();
  EXPECT_EQ(Boss::Instance(), nullptr);
  GameObject& fresh = world.CreateObject("New");
  Boss& b = fresh.AddComponent<Boss>();
  EXPECT_EQ(Boss::Instance(), &b);
}

TEST(LoadingScreen, BarFillIsProgressOverNineTenthsClamped) {
  struct Case {
    float progress, fill;
  };
  // 0.45 / 0.9 gives 0.5, while 0.95 / 0.9 is about 1.06 and is held at 1.
  for (Case c : {Case{0, 0}, Case{0.45f, 0.5f}, Case{0.9f, 1}, Case{0.95f, 1}, Case{1, 1}})
    EXPECT_NEAR(game::LoadingScreen::BarFill(c.progress), c.fill, 1e-6) << c.progress;
}

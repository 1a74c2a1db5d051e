#include <gtest/gtest.h>

#include <vector>

#include "engine/core/event.hpp"
#include "engine/core/world.hpp"

using namespace engine;

TEST(Event, HandlersRunInOrderAndMayChangeSubscriptionsWhileRaised) {
  Event<int> e;
  std::vector<int> calls;
  SubscriptionId second = 0;
  e.Subscribe([&](int v) {
    calls.push_back(v);
    e.Unsubscribe(second);                             // removed before its turn: skipped
    e.Subscribe([&](int w) { calls.push_back(w * 100); });  // added: waits for the next raise
  });
  second = e.Subscribe([&](int v) { calls.push_back(v * 10); });
  e.Invoke(1);
  EXPECT_EQ(calls, (std::vector<int>{1}));
  calls.clear();
  e.Invoke(2);
  EXPECT_EQ(calls, (std::vector<int>{2, 200}));
}

TEST(Event, SubscriptionEndsWithItsOwner) {
  static Event<> classWide;  // outlives the world, like the game's static events
  int calls = 0;
  {
    World world;
    GameObject& go = world.CreateObject("Owner");
    Component& c = go.AddComponent<Component>();
    classWide.Subscribe(c, [&] { ++calls; });
    classWide.Invoke();
    world.Destroy(go);
    world.Step();
    classWide.Invoke();
  }
  classWide.Invoke();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(classWide.HandlerCount(), 0u);
}

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/core/event.hpp"
#include "engine/core/field_codec.hpp"
#include "engine/core/ui_event.hpp"
#include "engine/core/world.hpp"

using namespace engine;

TEST(Event, HandlersRunInOrderAndMayChangeSubscriptionsWhileRaised) {
  Event<int> e;
  std::vector<int> calls;
  SubscriptionId second = 0;
  e.Subscribe([&](int v) {
    calls.push_back(v);
    e.Unsubscribe(second);                                  // removed before its turn: skipped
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
  EXPECT_EQ(classWide.handlerCount(), 0u);
}

namespace {
struct Bell : engine::Component {
  int rings = 0;
  void Ring() { ++rings; }
};
}  // namespace

TEST(DesignerCalls, SkipComponentsQueuedForDestroy) {
  // Between the destroy call and the end of the frame the component is still in memory, but an
  // animation event or a wired button must treat it as gone.
  engine::RegisterComponent<Bell>("TestBell").Op("Ring", &Bell::Ring);
  struct Case {
    const char* name;
    bool wholeObject;
    bool wired;  // a stored designer call rather than a call on every component of the object
  };
  const Case cases[] = {{"component, on the object", false, false},
                        {"component, wired", false, true},
                        {"object, on the object", true, false},
                        {"object, wired", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::World world;
    engine::GameObject& go = world.CreateObject("Door");
    Bell& bell = go.AddComponent<Bell>();
    engine::PersistentCall call{&go, "TestBell", "Ring", {}, false};
    auto ring = [&] {
      return c.wired ? (engine::RunPersistentCall(call, {}) ? 1 : 0)
                     : engine::Registry::InvokeOnObject(go, "Ring", {});
    };
    EXPECT_EQ(ring(), 1);
    if (c.wholeObject)
      world.Destroy(go);
    else
      world.Destroy(bell);
    EXPECT_EQ(ring(), 0);
    EXPECT_EQ(bell.rings, 1);
  }
}

namespace {
struct Counter : engine::Component {
  int count = -1;
  void SetCount(int n) { count = n; }
};
}  // namespace

// A designer's number reaches a whole-number operation as the nearest value it can take: a float
// no int holds would otherwise be undefined to convert.
TEST(DesignerCalls, FloatArgumentsReachWholeNumberOperationsClamped) {
  engine::RegisterComponent<Counter>("TestCounter").Op("SetCount", &Counter::SetCount);
  struct Case {
    float argument;
    int expected;
  };
  const Case cases[] = {{2.9f, 2},
                        {-2.9f, -2},
                        {1e30f, std::numeric_limits<int>::max()},
                        {-1e30f, std::numeric_limits<int>::lowest()},
                        {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    engine::World world;
    engine::GameObject& go = world.CreateObject("Board");
    Counter& counter = go.AddComponent<Counter>();
    ASSERT_EQ(engine::Registry::InvokeOnObject(go, "SetCount", engine::OpArg(c.argument)), 1);
    EXPECT_EQ(counter.count, c.expected);
  }
}

// An ended subscription's entry is kept for the next one: the handler it held (and what that
// captured) must go when it ends, and the entry's next handler must be the only one it runs.
TEST(Event, AnEndedSubscriptionLetsGoOfItsHandlerAndItsEntryServesTheNextOne) {
  Event<> e;
  auto captured = std::make_shared<int>(0);
  std::vector<int> calls;
  const SubscriptionId first = e.Subscribe([captured, &calls] { calls.push_back(1); });
  EXPECT_EQ(captured.use_count(), 2);
  e.Unsubscribe(first);
  EXPECT_EQ(captured.use_count(), 1) << "the ended handler still holds its captures";
  const SubscriptionId second = e.Subscribe([&calls] { calls.push_back(2); });
  EXPECT_NE(second, first);
  e.Unsubscribe(first);  // the old id must not reach the entry's new tenant
  e.Invoke();
  EXPECT_EQ(calls, (std::vector<int>{2}));
  EXPECT_EQ(e.handlerCount(), 1u);
}

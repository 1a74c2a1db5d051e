/*
 * Breaks engine contracts on purpose and checks that the assert handler hears of it, with a
 * message that points to the remedy. A table pairs each misuse with a piece of text its message
 * must contain; RecordAndThrow stores the failure in gLast and gFailures and then throws, which
 * abandons the misused call. The other tests cover correct use, which must raise no failure, and a
 * handler that returns, after which the refused call must have had no effect. The handler is
 * global state, so the tests keep the previous one and put it back at the end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/assert.hpp"
#include "engine/core/slot_pool.hpp"
#include "engine/core/world.hpp"
#include "engine/tween/tween_system.hpp"

using namespace engine;

namespace {

// A type of its own, so that the table's catch takes only the handler's exception and lets others
// through.
struct Broken {};
AssertInfo gLast{};
int gFailures = 0;

void RecordAndThrow(const AssertInfo& f) {
  gLast = f;
  ++gFailures;
  throw Broken{};
}

Routine WaitsAFrame() { co_await NextFrame{}; }
Routine WaitsUntil() {
  // The condition already holds, yet the wait must still fail when no scheduler is current.
  co_await WaitUntil{[] { return true; }};
}
Routine WaitsWhile() {
  co_await WaitWhile{[] { return false; }};
}
Routine WaitsForAnother() { co_await WaitRoutine{RoutineHandle{}}; }

// Runs a routine to its first wait with no scheduler current: the failed wait ends the routine
// with the handler's exception.
void RunWithoutScheduler(Routine (*make)()) {
  Scheduler* previous = Scheduler::Current();
  Scheduler::SetCurrent(nullptr);
  // Release gives up the Routine's ownership, which is why the handle is destroyed by hand below.
  Routine::Handle h = make().Release();
  h.resume();
  h.destroy();
  Scheduler::SetCurrent(previous);
}

// Supplies an object id that names a component where a game object is wanted.
struct Plain : Component {};

}  // namespace

TEST(EngineAssert, BrokenContractsReachTheHandlerWithTheFix) {
  struct Case {
    const char* name;
    std::function<void()> breakIt;
    // Part of the expected message, so rewording an engine assert must keep this text or change it
    // here as well.
    const char* fixMentions;
  };
  const Case cases[] = {
      {"arrow on a Ref whose target is gone",
       [] {
         World world;
         Ref<GameObject> ref = &world.CreateObject("Gone");
         world.Destroy(*ref.Get());
         // The object is gone only once the step has run; the Ref then has no target.
         world.Step();
         (void)ref->name;
       },
       "if (ref)"},
      {"star on a Ref never set",
       [] {
         Ref<GameObject> ref;
         (void)(*ref).name;
       },
       "if (ref)"},
      {"a wait with no scheduler running", [] { RunWithoutScheduler(WaitsAFrame); }, "StartRoutine"},
      {"a condition wait with no scheduler running", [] { RunWithoutScheduler(WaitsUntil); }, "StartRoutine"},
      {"a negated condition wait with no scheduler running", [] { RunWithoutScheduler(WaitsWhile); },
       "StartRoutine"},
      {"waiting on another routine with no scheduler running", [] { RunWithoutScheduler(WaitsForAnother); },
       "StartRoutine"},
      {"a transform tween on a component",
       [] {
         World world;
         Plain& plain = world.CreateObject("Obj").AddComponent<Plain>();
         Tween init;
         init.kind = TweenKind::Move;
         init.target = plain.objectId();
         init.duration = 1;
         world.Service<TweenSystem>().Start(init);
         // The case holds whether the contract breaks in Start or during the step, since the first
         // failure ends it.
         world.Step(2);
       },
       "game object"},
      {"a transform tween with no target at all",
       [] {
         World world;
         Tween init;
         init.kind = TweenKind::Scale;
         init.duration = 1;
         world.Service<TweenSystem>().Start(init);
         world.Step(2);
       },
       "game object"},
      {"a follow tween chasing a component",
       [] {
         World world;
         GameObject& mover = world.CreateObject("Mover");
         Plain& plain = world.CreateObject("Obj").AddComponent<Plain>();
         Tween init;
         init.kind = TweenKind::Follow;
         // The target is a proper game object, so the followed id is the only thing wrong.
         init.target = mover.objectId();
         init.duration = 1;
         TweenExtra extra;
         extra.followed = plain.objectId();
         world.Service<TweenSystem>().Start(init, extra);
         world.Step(2);
       },
       "game object"},
      {"a transform made its own parent",
       [] {
         World world;
         GameObject& self = world.CreateObject("Self");
         self.transform().SetParent(&self.transform());
       },
       "descendants"},
      {"a transform put under its own grandchild",
       [] {
         World world;
         GameObject& top = world.CreateObject("Top");
         GameObject& child = world.CreateObject("Child");
         GameObject& grandchild = world.CreateObject("Grandchild");
         child.transform().SetParent(&top.transform());
         grandchild.transform().SetParent(&child.transform());
         // The chain is Top, Child, Grandchild; this call would close it into a ring.
         top.transform().SetParent(&grandchild.transform());
       },
       "detach"},
      {"an unchecked lookup with an id another pool made",
       [] {
         SlotPool<int> small;
         (void)small.Acquire(1);
         SlotPool<int> large;
         SlotId far{};
         // Ends as the id of the 40th value, while the small pool has issued just one.
         for (int i = 0; i < 40; ++i) far = large.Acquire(i);
         (void)small.GetIssued(far);
       },
       "Get"},
  };
  const AssertHandler previous = SetAssertHandler(&RecordAndThrow);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so a failure left from the previous row cannot pass for this one.
    gFailures = 0;
    gLast = {};
    try {
      c.breakIt();
    } catch (const Broken&) {
    }
    // Zero would mean the misuse went unnoticed.
    EXPECT_EQ(gFailures, 1);
    ASSERT_NE(gLast.message.data(), nullptr);
    EXPECT_NE(std::string(gLast.message).find(c.fixMentions), std::string::npos) << gLast.message;
    EXPECT_GT(gLast.line, 0);
  }
  SetAssertHandler(previous);
}

TEST(EngineAssert, LiveRefsAndRunningRoutinesPassUntouched) {
  const AssertHandler previous = SetAssertHandler(&RecordAndThrow);
  gFailures = 0;
  {
    // The world ends inside this block, so its teardown is also covered by the failure count
    // checked afterwards.
    World world;
    GameObject& go = world.CreateObject("Here");
    Ref<GameObject> ref = &go;
    EXPECT_EQ(&*ref, &go);
    EXPECT_EQ(ref->name, "Here");
    Plain& plain = go.AddComponent<Plain>();
    EXPECT_TRUE(plain.StartRoutine(WaitsAFrame()));
    world.Step(2);
    // The routine waits for a single frame and then returns, so none may remain.
    EXPECT_EQ(world.scheduler().routineCount(), 0u);
  }
  EXPECT_EQ(gFailures, 0);
  SetAssertHandler(previous);
}

// What the handler's return leaves behind: the refused call changed nothing.
TEST(EngineAssert, ARefusedParentLeavesTheTreeAsItWas) {
  // This handler returns instead of throwing, so the engine code carries on past the failed check.
  const AssertHandler previous = SetAssertHandler([](const AssertInfo&) {});
  World world;
  GameObject& top = world.CreateObject("Top");
  GameObject& child = world.CreateObject("Child");
  child.transform().SetParent(&top.transform());
  top.transform().SetParent(&child.transform());
  EXPECT_EQ(top.transform().parent(), nullptr);
  EXPECT_EQ(child.transform().parent(), &top.transform());
  SlotPool<int> pool;
  // Nothing was acquired from this pool, so the lookup must give null once the handler has
  // returned.
  EXPECT_EQ(pool.GetIssued(SlotId{7, 1}), nullptr);
  SetAssertHandler(previous);
}

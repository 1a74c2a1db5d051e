/*
 * Exercises a state machine that separates deciding from doing: a tick picks a transition and
 * queues callbacks, and a later execute runs them in order. The tests give states callbacks that
 * write their names to a shared log, then compare that log with the expected order. They cover
 * plain and internal transitions, state changes asked for from inside a running callback,
 * callbacks and conditions that throw, and misuse reported through the assert handler. The queue
 * is also tested by itself, for keeping first-in, first-out order while it grows.
 */
#include "game/core/fsm/finite_state_machine.hpp"

#include <gtest/gtest.h>

#include "engine/core/assert.hpp"

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace game {
namespace {

// Records the order in which callbacks run.
class FsmTest : public ::testing::Test {
 protected:
  // The callback holds a pointer to the fixture and its own copy of the name, and writes to the
  // log only when it is run. An empty log therefore proves that nothing has run yet.
  FsmAction Log(std::string name) {
    return [this, name = std::move(name)] { log.push_back(name); };
  }
  // The condition refers to the caller's variable and reads it at each call, so a test can flip
  // the flag between ticks. The variable must outlive the condition, so a temporary must not be
  // passed.
  static FsmCondition Flag(const bool& flag) {
    return [&flag] { return flag; };
  }
  // Hands over the entries and leaves the log empty, so each check sees only what ran since the
  // last one.
  std::vector<std::string> TakeLog() { return std::exchange(log, {}); }
  // Tick returns the machine's own queue, which Execute then drains; anything left from earlier
  // runs first.
  void Frame(FiniteStateMachine& fsm) { fsm.Execute(fsm.Tick()); }

  std::vector<std::string> log;
};

using Names = std::vector<std::string>;

TEST_F(FsmTest, ConstructionQueuesOnlyTheInitialEntryAction) {
  FsmState a(Log("A.entry"), Log("A.update"), Log("A.exit"));
  FiniteStateMachine fsm(&a);

  EXPECT_TRUE(log.empty());
  ASSERT_EQ(fsm.actions.Size(), 1u);
  // The queue holds the address of the state's own action, not a copy, so a state must stay alive
  // and in place while its callbacks wait.
  EXPECT_EQ(fsm.actions.At(0), &a.entryAction);
  EXPECT_EQ(fsm.currentState, &a);

  fsm.Execute(fsm.actions);
  EXPECT_EQ(TakeLog(), (Names{"A.entry"}));
  EXPECT_TRUE(fsm.actions.Empty());
}

TEST_F(FsmTest, StateWithoutTransitionsQueuesItsUpdateEveryTick) {
  FsmState a(Log("A.entry"), Log("A.update"));
  FiniteStateMachine fsm(&a);

  // The entry action queued by the constructor is still waiting, so the first frame runs both
  // A.entry and A.update.
  for (int frame = 0; frame < 3; ++frame) Frame(fsm);

  EXPECT_EQ(TakeLog(), (Names{"A.entry", "A.update", "A.update", "A.update"}));
  EXPECT_EQ(fsm.triggeredTransition, nullptr);
}

TEST_F(FsmTest, TransitionQueuesExitActionEntryAndSwitchesBeforeAnythingRuns) {
  bool go = false;
  FsmState a(Log("A.entry"), Log("A.update"), Log("A.exit"));
  FsmState b(Log("B.entry"), Log("B.update"), Log("B.exit"));
  a.When(Flag(go), &b, Log("A->B"));
  FiniteStateMachine fsm(&a);
  Frame(fsm);
  EXPECT_EQ(TakeLog(), (Names{"A.entry", "A.update"}));

  go = true;
  // The tick alone already moves currentState to B, although A.exit has not run. A callback that
  // reads currentState during the exit would therefore see the new state.
  FiniteStateMachine::ActionQueue& queue = fsm.Tick();
  EXPECT_EQ(fsm.currentState, &b);
  EXPECT_EQ(fsm.triggeredTransition, &a.transitions[0]);
  EXPECT_TRUE(log.empty());
  fsm.Execute(queue);
  EXPECT_EQ(TakeLog(), (Names{"A.exit", "A->B", "B.entry"}));

  // B's update waits for the next frame.
  Frame(fsm);
  EXPECT_EQ(TakeLog(), (Names{"B.update"}));
}

TEST_F(FsmTest, TransitionToItsOwnStateLeavesAndReentersIt) {
  FsmState a(Log("A.entry"), Log("A.update"), Log("A.exit"));
  // A null condition fires whenever it is reached. Naming the state itself as target is not the
  // same as a null target: it runs exit and entry again, where a null target stays inside.
  a.When(nullptr, &a, Log("A->A"));
  FiniteStateMachine fsm(&a);
  fsm.Execute(fsm.actions);
  TakeLog();

  Frame(fsm);
  Frame(fsm);

  EXPECT_EQ(TakeLog(), (Names{"A.exit", "A->A", "A.entry", "A.exit", "A->A", "A.entry"}));
  EXPECT_EQ(fsm.currentState, &a);
}

// The walk stops at the first transition that fires; conditions behind it are never called.
struct WalkCase {
  // Used as the suffix of the test name, so it has to be unique in the suite and made of
  // characters GoogleTest accepts.
  const char* name;
  std::vector<int> conditions;  // 1 true, 0 false, -1 no condition
  int fired;                    // index of the transition that fires, -1 for none
  // A transition without a condition has nothing to call, so its count is 0 even when it is the
  // one that fires.
  std::vector<int> callsPerTick;
};

class FsmWalkTest : public FsmTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(FsmWalkTest, FirstTransitionThatHoldsFiresOnEveryTick) {
  const WalkCase& c = GetParam();
  std::vector<int> calls(c.conditions.size(), 0);
  FsmState a(nullptr, Log("update"));
  for (std::size_t i = 0; i < c.conditions.size(); ++i) {
    // Stays empty for -1, which When takes as a transition without a condition.
    FsmCondition condition;
    if (c.conditions[i] >= 0) {
      condition = [&calls, i, result = c.conditions[i] == 1] {
        ++calls[i];
        return result;
      };
    }
    // The null target keeps the machine in the same state, so the second tick walks the same list
    // from the start again.
    a.When(condition, nullptr, Log("t" + std::to_string(i)));
  }
  FiniteStateMachine fsm(&a);

  const std::string expected = c.fired < 0 ? "update" : "t" + std::to_string(c.fired);
  for (int tick = 1; tick <= 2; ++tick) {
    Frame(fsm);
    EXPECT_EQ(TakeLog(), (Names{expected})) << "tick " << tick;
    EXPECT_EQ(fsm.triggeredTransition, c.fired < 0 ? nullptr : &a.transitions[c.fired]);
    // The counters are not reset between ticks, so the expected count is multiplied: one call per
    // tick makes 2 after the second.
    for (std::size_t i = 0; i < calls.size(); ++i) {
      EXPECT_EQ(calls[i], c.callsPerTick[i] * tick) << "condition " << i << ", tick " << tick;
    }
  }
  EXPECT_EQ(fsm.currentState, &a);
}

// In {0, -1, 1} the first condition is called and fails, the second transition has none and fires,
// and the third is never asked, which gives calls of {1, 0, 0}.
INSTANTIATE_TEST_SUITE_P(Walk, FsmWalkTest,
                         ::testing::Values(WalkCase{"NoTransitions", {}, -1, {}},
                                           WalkCase{"BothTrueFirstWins", {1, 1}, 0, {1, 0}},
                                           WalkCase{"FalseThenTwoTrue", {0, 1, 1}, 1, {1, 1, 0}},
                                           WalkCase{"AllFalse", {0, 0, 0}, -1, {1, 1, 1}},
                                           WalkCase{"NoConditionFiresWhenReached", {0, -1, 1}, 1, {1, 0, 0}},
                                           WalkCase{"NoConditionFirstShadowsTheRest", {-1, 1}, 0, {0, 0}}),
                         [](const ::testing::TestParamInfo<WalkCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(FsmTest, InternalTransitionRunsItsActionInsteadOfTheUpdate) {
  bool inside = true;
  FsmState a(Log("A.entry"), Log("A.update"), Log("A.exit"));
  a.When(Flag(inside), nullptr, Log("internal"));
  FiniteStateMachine fsm(&a);

  // The constructor's A.entry runs once in the first frame; after that the internal transition
  // causes neither exit nor entry.
  for (int frame = 0; frame < 3; ++frame) Frame(fsm);
  inside = false;
  Frame(fsm);

  EXPECT_EQ(TakeLog(), (Names{"A.entry", "internal", "internal", "internal", "A.update"}));
  EXPECT_EQ(fsm.currentState, &a);
}

TEST_F(FsmTest, TriggeredTransitionIsClearedWhenNothingFires) {
  bool go = true;
  FsmState a;
  // With neither target nor action the transition queues nothing when it fires, yet it is still
  // recorded in triggeredTransition.
  a.When(Flag(go));
  FiniteStateMachine fsm(&a);

  fsm.Tick();
  EXPECT_EQ(fsm.triggeredTransition, &a.transitions[0]);
  go = false;
  fsm.Tick();
  EXPECT_EQ(fsm.triggeredTransition, nullptr);
}

TEST_F(FsmTest, TwoTicksWithoutExecuteKeepBothTicksInOrder) {
  FsmState a(Log("A.entry"), Log("A.update"), Log("A.exit"));
  FsmState b(Log("B.entry"), Log("B.update"));
  a.When(nullptr, &b, Log("A->B"));
  FiniteStateMachine fsm(&a);

  FiniteStateMachine::ActionQueue& first = fsm.Tick();
  FiniteStateMachine::ActionQueue& second = fsm.Tick();
  EXPECT_EQ(&first, &fsm.actions);
  EXPECT_EQ(&second, &fsm.actions);
  // A.entry comes from the constructor, A.exit, A->B and B.entry from the first tick, and B.update
  // from the second, which already starts in B.
  EXPECT_EQ(fsm.actions.Size(), 5u);

  fsm.Execute(second);
  EXPECT_EQ(TakeLog(), (Names{"A.entry", "A.exit", "A->B", "B.entry", "B.update"}));
}

TEST_F(FsmTest, SetStateQueuesOnlyTheNewEntryAndKeepsTheQueue) {
  FsmState a(Log("A.entry"), Log("A.update"), Log("A.exit"));
  FsmState b(Log("B.entry"));
  FiniteStateMachine fsm(&a);

  // Unlike SwitchState, this skips the exit action of the state being left. A.entry was queued
  // before the call and still runs, although A is no longer current.
  fsm.SetState(&b);
  EXPECT_EQ(fsm.currentState, &b);
  fsm.Execute(fsm.actions);
  EXPECT_EQ(TakeLog(), (Names{"A.entry", "B.entry"}));
}

TEST_F(FsmTest, SetStateFromACallbackRunsInTheSameExecuteAfterWhatIsWaiting) {
  // The transition's lambda has to name the machine, while the machine needs the finished state to
  // start in. The optional lets it be declared first and built once the states are wired up.
  std::optional<FiniteStateMachine> fsm;
  FsmState a(Log("A.entry"), Log("A.update"), Log("A.exit"));
  FsmState b(Log("B.entry"), Log("B.update"), Log("B.exit"));
  FsmState c(Log("C.entry"));
  a.When(nullptr, &b, [&] {
    log.push_back("A->B");
    fsm->SetState(&c);
  });
  fsm.emplace(&a);
  fsm->Execute(fsm->actions);
  TakeLog();

  Frame(*fsm);

  // B.entry was already waiting when the transition action asked for C; B.exit never runs.
  EXPECT_EQ(TakeLog(), (Names{"A.exit", "A->B", "B.entry", "C.entry"}));
  EXPECT_EQ(fsm->currentState, &c);
  EXPECT_TRUE(fsm->actions.Empty());
}

TEST_F(FsmTest, SwitchStateFromACallbackRunsExitActionEntryInTheSameExecute) {
  std::optional<FiniteStateMachine> fsm;
  // Passed by address and run later from the queue, so it must live until Execute is done.
  const FsmAction leave = Log("leave");
  FsmState a(Log("A.entry"), nullptr, Log("A.exit"));
  FsmState b(Log("B.entry"));
  a.updateAction = [&] {
    log.push_back("A.update");
    // By now the update has left the queue, so the exit, leave and entry callbacks are appended
    // and run by the Execute already under way.
    fsm->SwitchState(&b, &leave);
  };
  fsm.emplace(&a);

  Frame(*fsm);

  EXPECT_EQ(TakeLog(), (Names{"A.entry", "A.update", "A.exit", "leave", "B.entry"}));
  EXPECT_EQ(fsm->currentState, &b);
}

TEST_F(FsmTest, CallbacksThatAreNoneAreNeverQueued) {
  FsmState a;
  // An empty FsmAction and nullptr both mean no callback.
  FsmState b(nullptr, FsmAction{}, nullptr);
  a.When(nullptr, &b);
  FiniteStateMachine fsm(&a);
  EXPECT_TRUE(fsm.actions.Empty());

  fsm.Tick();  // a -> b: no exit, no transition action, no entry
  EXPECT_EQ(fsm.currentState, &b);
  EXPECT_TRUE(fsm.actions.Empty());
  fsm.Tick();  // b's update is none
  fsm.SwitchState(&a, nullptr);
  // Push itself drops a null pointer, so the queue stays empty even when a caller does not check
  // first.
  fsm.actions.Push(nullptr);
  EXPECT_TRUE(fsm.actions.Empty());
}

TEST_F(FsmTest, ThrowingActionLeavesTheCallbacksBehindItForTheNextExecute) {
  FsmState a(nullptr, nullptr, [] { throw std::runtime_error("exit failed"); });
  FsmState b(Log("B.entry"));
  a.When(nullptr, &b, Log("A->B"));
  FiniteStateMachine fsm(&a);

  EXPECT_THROW(fsm.Execute(fsm.Tick()), std::runtime_error);
  EXPECT_TRUE(log.empty());
  // The throwing exit was taken off the queue before it ran, so only A->B and B.entry remain and
  // the next Execute does not repeat it. The state had already changed in the tick.
  EXPECT_EQ(fsm.actions.Size(), 2u);

  fsm.Execute(fsm.actions);
  EXPECT_EQ(TakeLog(), (Names{"A->B", "B.entry"}));
}

TEST_F(FsmTest, ThrowingConditionQueuesNothingAndKeepsTheState) {
  FsmState a(nullptr, Log("A.update"));
  FsmState b(Log("B.entry"));
  // The return type has to be written out, because a lambda that only throws would be deduced as
  // returning void and could not serve as a condition.
  a.When([]() -> bool { throw std::runtime_error("condition failed"); }, &b);
  FiniteStateMachine fsm(&a);

  EXPECT_THROW(fsm.Tick(), std::runtime_error);
  EXPECT_EQ(fsm.currentState, &a);
  EXPECT_TRUE(fsm.actions.Empty());
}

TEST_F(FsmTest, BurstQueuedDuringExecuteGrowsTheQueueAndRunsInOrder) {
  constexpr int kBurst = 50;
  std::optional<FiniteStateMachine> fsm;
  std::vector<FsmState> burst;
  // Reserving the space first keeps the states from being moved while the vector fills.
  burst.reserve(kBurst);
  for (int i = 0; i < kBurst; ++i) burst.emplace_back(Log(std::to_string(i)));
  FsmState a(Log("A.entry"), nullptr, Log("A.exit"));
  FsmState b(Log("B.entry"));
  a.When(nullptr, &b, [&] {
    for (FsmState& state : burst) fsm->SetState(&state);
  });
  fsm.emplace(&a);
  const std::size_t capacity = fsm->actions.Capacity();
  // Guards the test itself: if the queue could hold the whole burst from the start, it would not
  // have to grow.
  ASSERT_LT(capacity, static_cast<std::size_t>(kBurst));

  // The burst is pushed while Execute is running the transition action. B.entry is already
  // waiting, so 51 callbacks are held at once and growth must keep B.entry in front.
  Frame(*fsm);

  Names expected{"A.entry", "A.exit", "B.entry"};
  for (int i = 0; i < kBurst; ++i) expected.push_back(std::to_string(i));
  EXPECT_EQ(TakeLog(), expected);
  EXPECT_GT(fsm->actions.Capacity(), capacity);
  EXPECT_EQ(fsm->currentState, &burst.back());
}

// Growth must unroll a ring whose head has wrapped, keeping FIFO order.
struct GrowCase {
  std::size_t rotations;  // pushes and pops before the burst, to move the head
  std::size_t pushes;
};

class ActionQueueGrowTest : public ::testing::TestWithParam<GrowCase> {};

TEST_P(ActionQueueGrowTest, KeepsFifoOrderAcrossGrowth) {
  const GrowCase c = GetParam();
  // The callbacks do nothing and are not run; only their addresses matter. The extra last one
  // marks the front of the queue.
  std::vector<FsmAction> callbacks(c.pushes + 1, [] {});
  FiniteStateMachine::ActionQueue queue;
  // Each push and pop leaves the queue empty but moves its head one slot on, so the burst can
  // start in the middle of the ring.
  for (std::size_t i = 0; i < c.rotations; ++i) {
    queue.Push(&callbacks[0]);
    EXPECT_EQ(queue.Pop(), &callbacks[0]);
  }

  // Pop one in the middle so growth also happens with a partly drained ring.
  queue.Push(&callbacks[c.pushes]);
  for (std::size_t i = 0; i < c.pushes; ++i) queue.Push(&callbacks[i]);
  EXPECT_EQ(queue.Pop(), &callbacks[c.pushes]);

  ASSERT_EQ(queue.Size(), c.pushes);
  // Order is checked twice, by index from the front and then by popping, so that a fault in either
  // way of reading shows up.
  for (std::size_t i = 0; i < c.pushes; ++i) {
    EXPECT_EQ(queue.At(i), &callbacks[i]) << i;
  }
  for (std::size_t i = 0; i < c.pushes; ++i) {
    ASSERT_EQ(queue.Pop(), &callbacks[i]) << i;
  }
  EXPECT_TRUE(queue.Empty());
}

INSTANTIATE_TEST_SUITE_P(Rotations, ActionQueueGrowTest,
                         ::testing::Values(GrowCase{0, 16}, GrowCase{0, 17}, GrowCase{5, 16}, GrowCase{5, 40},
                                           GrowCase{15, 16}, GrowCase{15, 100}, GrowCase{16, 33},
                                           GrowCase{31, 64}));

}  // namespace
}  // namespace game

namespace game {
namespace {

// Misuse is said in every build type (the default build drops plain assert()), with the fix, and
// the machine stays as it was.
TEST_F(FsmTest, MisuseReachesTheAssertHandlerAndChangesNothing) {
  // Static so that the handler below can reach it without a capture. It also outlives the test,
  // hence the clear before use.
  static std::vector<std::string> messages;
  messages.clear();
  const engine::AssertHandler previous =
      engine::SetAssertHandler([](const engine::AssertInfo& info) { messages.emplace_back(info.message); });
  FsmState a(Log("A.entry"), Log("A.update"), Log("A.exit"));
  FiniteStateMachine fsm(&a);
  fsm.SetState(nullptr);
  fsm.SwitchState(nullptr, nullptr);
  EXPECT_EQ(fsm.currentState, &a);
  // The one entry is A.entry from the constructor; the two rejected calls added nothing.
  EXPECT_EQ(fsm.actions.Size(), 1u);
  FiniteStateMachine none(nullptr);
  // Ticking without a state gives one message and executing the empty queue gives none, as the
  // total of five shows.
  Frame(none);
  FiniteStateMachine::ActionQueue empty;
  EXPECT_EQ(empty.Pop(), nullptr);
  // Put back before the ASSERT below, which would leave the test early on failure and keep this
  // handler in place for later tests.
  engine::SetAssertHandler(previous);
  ASSERT_EQ(messages.size(), 5u);
  EXPECT_NE(messages[0].find("SetState"), std::string::npos);
  EXPECT_NE(messages[1].find("SwitchState"), std::string::npos);
  EXPECT_NE(messages[2].find("state to start in"), std::string::npos);
  EXPECT_NE(messages[3].find("before ticking"), std::string::npos);
  EXPECT_NE(messages[4].find("empty"), std::string::npos);
}

}  // namespace
}  // namespace game

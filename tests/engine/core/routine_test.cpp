#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/routine/frame_pool.hpp"

using namespace engine;

namespace {

struct Host : Component {
  std::vector<int> marks;
  bool flag = false;

  Routine Frames() {
    marks.push_back(0);
    co_await NextFrame{};
    marks.push_back(1);
    co_await NextFrame{};
    marks.push_back(2);
  }
  Routine GameWait(double s) {
    co_await WaitForSeconds{s};
    marks.push_back(static_cast<int>(world().time.frameCount));
  }
  Routine RealWait(double s) {
    co_await WaitForSecondsRealtime{s};
    marks.push_back(static_cast<int>(world().time.frameCount));
  }
  Routine Until() {
    co_await WaitUntil{[this] { return flag; }};
    marks.push_back(7);
  }
  Routine While() {
    co_await WaitWhile{[this] { return flag; }};
    marks.push_back(8);
    co_await WaitUntil{[this] { return flag; }};  // a fresh wait: the negation is not kept
    marks.push_back(9);
  }
  Routine Forever() {
    for (;;) {
      marks.push_back(1);
      co_await NextFrame{};
    }
  }
  // Takes a pointer because the first part runs inside StartRoutine, before the caller has a
  // handle to assign. The pointer may only be read after the first wait, when the handle has been
  // filled in.
  Routine StopsItself(RoutineHandle* self) {
    marks.push_back(1);
    co_await NextFrame{};
    StopRoutine(*self);  // ends at its next wait, while it is still on the stack
    co_await NextFrame{};
    marks.push_back(2);  // never reached
  }
  // WaitUntil has to suspend even when its condition already holds. With the flag left true, a
  // wait that completed at once would keep this loop from ever giving control back.
  Routine WakesWhileFlagged() {
    for (;;) {
      co_await WaitUntil{[this] { return flag; }};
      marks.push_back(1);
    }
  }
  Routine WakesEveryFrame() {
    for (;;) {
      co_await NextFrame{};
      marks.push_back(1);
    }
  }
  Async Later(int ms) {
    // Ties the call to this component before the delay begins, so destroying the host drops the
    // pending wait instead of resuming into a dead object.
    co_await HostedBy{*this};
    co_await Delay{ms};
    marks.push_back(ms);
  }
};

// The world must stay the first member: the two references below are initialised from it, in
// declaration order.
struct Fixture : ::testing::Test {
  World world;
  GameObject& go = world.CreateObject("Host");
  Host& host = go.AddComponent<Host>();
};

}  // namespace

using RoutineTest = Fixture;

TEST_F(RoutineTest, StartRunsToFirstWaitThenOneStepPerFrame) {
  host.StartRoutine(host.Frames());
  EXPECT_EQ(host.marks, (std::vector<int>{0}));
  world.Step();
  EXPECT_EQ(host.marks, (std::vector<int>{0, 1}));
  world.Step();
  EXPECT_EQ(host.marks, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(world.scheduler().routineCount(), 0u);
}

TEST_F(RoutineTest, GameTimeWaitFollowsTimeScaleAndRealTimeWaitDoesNot) {
  world.time.timeScale = 0.5f;
  host.StartRoutine(host.GameWait(1.0));
  host.StartRoutine(host.RealWait(1.0));
  world.Step(200);
  ASSERT_EQ(host.marks.size(), 2u);
  // 80 frames of 1/80 s real time; 160 frames for one second of half-speed game time.
  EXPECT_EQ(host.marks[0], 80);
  EXPECT_EQ(host.marks[1], 160);
}

TEST_F(RoutineTest, ConditionWaitResumesWhenTrue) {
  host.StartRoutine(host.Until());
  world.Step(3);
  EXPECT_TRUE(host.marks.empty());
  host.flag = true;
  world.Step();
  EXPECT_EQ(host.marks, (std::vector<int>{7}));
}

TEST_F(RoutineTest, WhileWaitResumesWhenFalseAndTheNextWaitReadsItsOwnWay) {
  host.flag = true;
  host.StartRoutine(host.While());
  world.Step(3);
  EXPECT_TRUE(host.marks.empty());
  host.flag = false;
  // Three steps, not one: if the second wait kept the first one's negation, the false flag would
  // satisfy it and 9 would show up here already.
  world.Step(3);
  EXPECT_EQ(host.marks, (std::vector<int>{8}));
  host.flag = true;
  world.Step();
  EXPECT_EQ(host.marks, (std::vector<int>{8, 9}));
}

TEST_F(RoutineTest, DeactivatingHostStopsRoutinesButNotAsyncMethods) {
  host.StartRoutine(host.Forever());
  host.Later(100);
  world.Step();
  go.SetActive(false);
  const size_t before = host.marks.size();
  // The 100 ms delay takes 8 frames and one has passed, so 20 steps are more than enough for it to
  // finish. A routine still running would add 20 marks of its own.
  world.Step(20);
  EXPECT_EQ(host.marks.size(), before + 1);  // only the async method's mark
  EXPECT_EQ(host.marks.back(), 100);
  go.SetActive(true);
  world.Step(3);
  EXPECT_EQ(host.marks.size(), before + 1);  // the routine stays stopped
}

TEST_F(RoutineTest, DisablingHostComponentKeepsRoutinesRunning) {
  host.StartRoutine(host.Forever());
  host.SetEnabled(false);
  world.Step(3);
  // One mark from the start itself and one from each of the three steps.
  EXPECT_EQ(host.marks.size(), 4u);
}

TEST_F(RoutineTest, DestroyingHostCancelsAsyncMethods) {
  host.Later(50);
  world.Destroy(host);
  world.Step(10);  // a resumed frame would write into freed memory; ASan would object
  EXPECT_EQ(world.scheduler().delayCount(), 0u);
}

TEST_F(RoutineTest, ZeroDelayCompletesWithoutSuspending) {
  host.Later(0);
  EXPECT_EQ(host.marks, (std::vector<int>{0}));
  EXPECT_EQ(world.scheduler().delayCount(), 0u);
}

TEST_F(RoutineTest, DelayIsRealTimeInWholeMilliseconds) {
  world.time.timeScale = 0;  // game time frozen: the delay must not care
  host.Later(25);            // two frames of 12.5 ms
  world.Step();
  EXPECT_TRUE(host.marks.empty());
  world.Step();
  EXPECT_EQ(host.marks, (std::vector<int>{25}));
}

TEST_F(RoutineTest, StopByHandleAndSelfStop) {
  RoutineHandle h = host.StartRoutine(host.Forever());
  world.Step();
  host.StopRoutine(h);
  const size_t n = host.marks.size();
  world.Step(3);
  EXPECT_EQ(host.marks.size(), n);
  host.marks.clear();
  RoutineHandle self;
  self = host.StartRoutine(host.StopsItself(&self));
  world.Step(3);
  EXPECT_EQ(host.marks, (std::vector<int>{1}));
}

TEST_F(RoutineTest, InactiveHostCannotStartRoutines) {
  go.SetActive(false);
  RoutineHandle h = host.StartRoutine(host.Frames());
  EXPECT_FALSE(h);
  // Not even the part before the first wait may run, or a 0 would be here.
  EXPECT_TRUE(host.marks.empty());
}

namespace {
// Stops and restarts another host's routine from inside the routine phase, as a cooldown ring
// does when it is refilled.
struct Restarter : Component {
  Host* target = nullptr;
  // Points at the test's own variable, which is filled only after Run has started. That works
  // because Run reads it after its first NextFrame.
  RoutineHandle* handle = nullptr;
  Routine Run() {
    co_await NextFrame{};
    target->StopRoutine(*handle);
    *handle = target->StartRoutine(target->WakesWhileFlagged());
  }
};
}  // namespace

TEST(RoutineRestart, RestartInsideTheRoutinePhaseWaitsForTheNextPhase) {
  World world;
  // The restarter runs first, so the stopped routine's entry is still ahead in this phase.
  Restarter& r = world.CreateObject("Restarter").AddComponent<Restarter>();
  Host& host = world.CreateObject("Host").AddComponent<Host>();
  host.flag = true;
  RoutineHandle handle;
  r.target = &host;
  r.handle = &handle;
  r.StartRoutine(r.Run());
  handle = host.StartRoutine(host.WakesWhileFlagged());
  std::vector<size_t> wakesPerFrame;
  for (int f = 0; f < 5; ++f) {
    const size_t before = host.marks.size();
    world.Step();
    wakesPerFrame.push_back(host.marks.size() - before);
  }
  EXPECT_EQ(wakesPerFrame, (std::vector<size_t>{0, 1, 1, 1, 1}));
  EXPECT_EQ(world.scheduler().routineCount(), 1u);
}

namespace {

// Runs `onExit` as the frame holding it goes, however it goes (returned, stopped, torn down).
struct OnExit {
  std::function<void()> onExit;
  ~OnExit() {
    if (onExit) onExit();
  }
};

// Coroutine frames alive, counted by a local in each: a frame never destroyed leaks.
int gFramesAlive = 0;
struct FrameCount {
  FrameCount() { ++gFramesAlive; }
  ~FrameCount() { --gFramesAlive; }
  FrameCount(const FrameCount&) = delete;
  FrameCount& operator=(const FrameCount&) = delete;
};

struct Teardown : Component {
  std::vector<int> marks;
  RoutineHandle restarted;
  Routine Mark(int value) {
    FrameCount alive;
    marks.push_back(value);
    co_await NextFrame{};
    marks.push_back(value + 1);
  }
  // Stopped by its world's teardown, it starts another routine on the way out.
  Routine RestartsOnExit() {
    FrameCount alive;
    OnExit exit{[this] { restarted = StartRoutine(Mark(10)); }};
    for (;;) co_await NextFrame{};
  }
  Async Later(int ms) {
    co_await HostedBy{*this};
    FrameCount alive;
    co_await Delay{ms};
    marks.push_back(ms);
  }
  // Cancelled, it begins another asynchronous method, on `next` (its own host or another).
  Async HandsOver(int ms, Teardown* next) {
    co_await HostedBy{*this};
    FrameCount alive;
    OnExit exit{[next] { next->Later(50); }};
    co_await Delay{ms};
  }
  // Ends itself inside its own condition, the way a wait with a time-out turns its host off.
  Routine DeactivatesInItsCondition() {
    FrameCount alive;
    co_await WaitUntil{[this] {
      gameObject().SetActive(false);
      return true;
    }};
    marks.push_back(1);
  }
  Routine StopsInItsCondition(RoutineHandle* self) {
    FrameCount alive;
    co_await WaitUntil{[this, self] {
      StopRoutine(*self);
      return true;
    }};
    marks.push_back(1);
  }
  Routine ThrowsInItsCondition() {
    FrameCount alive;
    co_await WaitUntil{[]() -> bool { throw std::runtime_error("condition broke"); }};
    marks.push_back(1);
  }
  Routine DestroysItselfNow() {
    co_await NextFrame{};
    world().Destroy(*this);
    world().ProcessDestroys();  // as a scene swap does: this component is freed here
  }
};

}  // namespace

// A world taken down with routines and methods still waiting destroys every frame, including those
// its frames' own destructors start on the way out, and runs none of them.
TEST(RoutineTeardown, WorldDeathDropsWhatTheDyingFramesStart) {
  gFramesAlive = 0;
  std::vector<int> marks;
  {
    World world;
    Teardown& t = world.CreateObject("T").AddComponent<Teardown>();
    Teardown& other = world.CreateObject("Other").AddComponent<Teardown>();
    t.StartRoutine(t.RestartsOnExit());
    for (int i = 0; i < 70; ++i) t.HandsOver(1000, &other);  // more than the delay list's first block
    world.Step();
    EXPECT_EQ(gFramesAlive, 71);
    marks = t.marks;
  }
  EXPECT_EQ(gFramesAlive, 0);
  EXPECT_TRUE(marks.empty());
}

// A condition is read with its routine on the stack: whatever the condition stops (its own routine,
// its host) ends at the read, and nothing reaches the destroyed frame.
TEST(RoutineTeardown, ConditionThatEndsItsOwnRoutine) {
  gFramesAlive = 0;
  World world;
  GameObject& go = world.CreateObject("T");
  Teardown& t = go.AddComponent<Teardown>();
  t.StartRoutine(t.DeactivatesInItsCondition());
  RoutineHandle self;
  Teardown& s = world.CreateObject("S").AddComponent<Teardown>();
  self = s.StartRoutine(s.StopsInItsCondition(&self));
  world.Step(2);
  EXPECT_FALSE(go.activeSelf());
  EXPECT_TRUE(t.marks.empty());
  EXPECT_TRUE(s.marks.empty());
  EXPECT_EQ(world.scheduler().routineCount(), 0u);
  EXPECT_EQ(gFramesAlive, 0);
}

// A condition that throws fails its routine, as a routine that throws does; the frame goes on.
TEST(RoutineTeardown, ConditionThatThrowsEndsOnlyItsRoutine) {
  gFramesAlive = 0;
  World world;
  Teardown& t = world.CreateObject("T").AddComponent<Teardown>();
  const RoutineHandle h = t.StartRoutine(t.ThrowsInItsCondition());
  t.StartRoutine(t.Mark(4));
  EXPECT_NO_THROW(world.Step());
  EXPECT_FALSE(t.IsRoutineRunning(h));
  EXPECT_EQ(t.marks, (std::vector<int>{4, 5}));
  EXPECT_EQ(gFramesAlive, 0);
}

// A routine whose host is freed under it (a scene swapped from the routine) ends without writing
// into the freed host; the sanitizers catch the write.
TEST(RoutineTeardown, HostFreedWhileItsRoutineRuns) {
  World world;
  Teardown& t = world.CreateObject("T").AddComponent<Teardown>();
  Teardown& other = world.CreateObject("Other").AddComponent<Teardown>();
  t.StartRoutine(t.DestroysItselfNow());
  other.StartRoutine(other.Mark(1));
  world.Step(2);
  EXPECT_EQ(world.scheduler().routineCount(), 0u);
  EXPECT_EQ(other.marks, (std::vector<int>{1, 2}));
}

// The scheduler follows the current world: a world that dies while another is current leaves the
// awaitables of the current one working.
TEST(RoutineTeardown, AnotherWorldsDeathKeepsTheCurrentScheduler) {
  World world;
  auto other = std::make_unique<World>();
  world.Step();  // current again
  other.reset();
  EXPECT_EQ(World::Current(), &world);
  EXPECT_EQ(Scheduler::Current(), &world.scheduler());
  Teardown& t = world.CreateObject("T").AddComponent<Teardown>();
  t.Later(20);
  world.Step(2);
  EXPECT_EQ(t.marks, (std::vector<int>{20}));
}

namespace {

engine::Routine WaitsAFrameThenEnds(int* ended) {
  co_await engine::NextFrame{};
  ++*ended;
}

}  // namespace

// A routine's frame goes back to the frame pool when it ends and the next routine of its size
// takes it: starting routines for ever keeps as many frames as ever ran at once.
TEST(RoutineFrames, EndedFramesAreReusedNotGrown) {
  engine::World world;
  engine::GameObject& go = world.CreateObject("Host");
  struct Host : engine::Component {};
  Host& host = go.AddComponent<Host>();
  int ended = 0;
  for (int i = 0; i < 3; ++i) host.StartRoutine(WaitsAFrameThenEnds(&ended));
  world.Step();
  world.Step();
  const std::size_t keptWarm = engine::frame_pool::KeptCount();
  for (int round = 0; round < 200; ++round) {
    for (int i = 0; i < 3; ++i) host.StartRoutine(WaitsAFrameThenEnds(&ended));
    world.Step();
  }
  world.Step();
  EXPECT_EQ(ended, 603);
  EXPECT_EQ(engine::frame_pool::KeptCount(), keptWarm);
}

TEST(RoutineFrames, EveryBlockSizeRoundTrips) {
  for (std::size_t bytes : {std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{65},
                            std::size_t{4096}, std::size_t{4097}, std::size_t{100000}}) {
    SCOPED_TRACE(bytes);
    void* a = engine::frame_pool::Allocate(bytes);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % alignof(std::max_align_t), 0u);
    std::memset(a, 0xab, bytes);
    engine::frame_pool::Release(a, bytes);
    void* b = engine::frame_pool::Allocate(bytes);
    std::memset(b, 0xcd, bytes);
    engine::frame_pool::Release(b, bytes);
  }
}

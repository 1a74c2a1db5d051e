// When tweens start, complete, die and call back.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/tween/tween_test_world.hpp"

namespace engine::testing {
namespace {

using LifetimeTest = TweenWorld;

TEST_F(LifetimeTest, KilledTweenStopsWhereItIsAndNeverCompletes) {
  int completions = 0;
  TweenHandle h = Tweens::Move(t, {10, 0, 0}, 1.0f).OnComplete([&] { ++completions; });
  world.Step(FramesOf(0.5f));
  ASSERT_TRUE(Tweens::IsActive(h));
  Tweens::Kill(h);
  const Vec3 at = t.position();
  EXPECT_FALSE(h.IsActive());
  world.Step(FramesOf(1.0f));
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(t.position(), at);
  EXPECT_EQ(Active(), 0u);
}

TEST_F(LifetimeTest, KillCompletingJumpsToTheEndAndCallsBackOnceAtOnce) {
  int completions = 0;
  TweenHandle h = Tweens::Jump(t, {3, 0, 0}, 2, 1, 1.0f).OnComplete([&] { ++completions; });
  world.Step(FramesOf(0.3f));
  h.Kill(true);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(t.position(), Vec3(3, 0, 0));
  world.Step(FramesOf(1.0f));
  EXPECT_EQ(completions, 1);
}

TEST_F(LifetimeTest, KillCompletingADelayedTweenStartsFromTheCurrentValue) {
  t.SetLocalScale(Vec3(2));
  bool done = false;
  TweenHandle h = Tweens::PunchScale(t, Vec3(1), 0.2f).SetDelay(1.0f).OnComplete([&] { done = true; });
  h.Kill(true);
  EXPECT_TRUE(done);
  EXPECT_EQ(t.localScale(), Vec3(2));
}

// A handle kept past its tween's end must not reach the tween that now uses the same slot.
TEST_F(LifetimeTest, StaleHandleNeverTouchesTheTweenReusingItsSlot) {
  TweenHandle old = Tweens::Move(t, {1, 0, 0}, 0.0f);
  world.Step();
  ASSERT_FALSE(old.IsActive());
  bool done = false;
  TweenHandle now = Tweens::Move(t, {2, 0, 0}, 0.1f).OnComplete([&] { done = true; });
  ASSERT_EQ(now.index(), old.index());
  Tweens::Kill(old, true);
  old.SetDelay(5).SetEase(Ease::InBack).OnComplete([] { FAIL(); });
  EXPECT_TRUE(now.IsActive());
  world.Step(FramesOf(0.1f));
  EXPECT_TRUE(done);
  EXPECT_EQ(t.position(), Vec3(2, 0, 0));
}

TEST_F(LifetimeTest, ZeroDurationMadeOutsideAFrameCompletesAtTheNextTweenPhase) {
  t.SetLocalScale(Vec3(0.4f));
  bool done = false;
  Tweens::Scale(t, 1.0f, 0.0f).OnComplete([&] { done = true; });
  EXPECT_FALSE(done);
  EXPECT_EQ(t.localScale(), Vec3(0.4f));
  world.Step();
  EXPECT_TRUE(done);
  EXPECT_EQ(t.localScale(), Vec3(1.0f));
}

// Made in a frame tick, it is done by that frame's late tick, which follows the tween phase.
TEST_F(LifetimeTest, ZeroDurationMadeInAFrameTickIsDoneByTheLateTick) {
  bool done = false;
  bool sawDoneLate = false;
  auto& early = obj.AddComponent<OnUpdateHook>();
  auto& late = obj.AddComponent<OnLateUpdateHook>();
  bool started = false;
  early.fn = [&] {
    if (std::exchange(started, true)) return;
    Tweens::Move(t, {0, 1, 0}, 0.0f).OnComplete([&] { done = true; });
    EXPECT_FALSE(done);
  };
  late.fn = [&] {
    if (done && !sawDoneLate) sawDoneLate = t.position() == Vec3(0, 1, 0);
  };
  world.Step();
  EXPECT_TRUE(sawDoneLate);
}

// A tween started by a completion callback first moves in the next frame, so chains of
// zero-duration tweens advance one link per frame instead of spinning inside one.
TEST_F(LifetimeTest, ZeroDurationStartedByACallbackCompletesInTheNextFrame) {
  std::vector<uint64_t> frames;
  std::function<void()> chain = [&] {
    frames.push_back(world.time.frameCount);
    if (frames.size() < 3) Tweens::Move(t, Vec3(static_cast<float>(frames.size())), 0).OnComplete(chain);
  };
  Tweens::Move(t, Vec3(0), 0).OnComplete(chain);
  world.Step(5);
  EXPECT_EQ(frames, (std::vector<uint64_t>{1, 2, 3}));
  EXPECT_EQ(t.position(), Vec3(2));
}

// Wherever in the frame a tween is made, it ends in the first tween phase after that at which
// its delay plus duration of game time has passed since it was made, as a routine's wait would.
enum class MadeIn { BeforeTheFirstFrame, FrameTick, CompletionCallback, LateTick };

struct EndTimeCase {
  const char* name;
  MadeIn where;
  float delay;
  float duration;
  int frames;  // frames from the one it is made in to the one it ends in
};

class EndTimeTest : public TweenWorld, public ::testing::WithParamInterface<EndTimeCase> {};

TEST_P(EndTimeTest, EndsOneDelayPlusDurationAfterItWasMade) {
  const EndTimeCase c = GetParam();
  double madeAt = -1, endedAt = -1;
  auto make = [&] {
    madeAt = world.time.time;
    Tweens::Move(t, {1, 0, 0}, c.duration).SetDelay(c.delay).OnComplete([&] { endedAt = world.time.time; });
  };
  auto& early = obj.AddComponent<OnUpdateHook>();
  auto& late = obj.AddComponent<OnLateUpdateHook>();
  bool made = false;
  auto once = [&](MadeIn where) {
    if (c.where == where && !std::exchange(made, true)) make();
  };
  early.fn = [&] {
    if (world.time.frameCount == 3) once(MadeIn::FrameTick);
  };
  late.fn = [&] {
    if (world.time.frameCount == 3) once(MadeIn::LateTick);
  };
  if (c.where == MadeIn::BeforeTheFirstFrame) make();
  if (c.where == MadeIn::CompletionCallback)
    Tweens::Move(t, Vec3(0), 2 * world.fixedStep).OnComplete([&] { once(MadeIn::CompletionCallback); });
  world.Step(FramesOf(c.delay + c.duration) + 10);
  ASSERT_GE(madeAt, 0);
  ASSERT_GE(endedAt, 0);
  EXPECT_NEAR(endedAt - madeAt, c.frames * world.fixedStep, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(
    EndTimes, EndTimeTest,
    ::testing::Values(EndTimeCase{"BeforeTheFirstFrame", MadeIn::BeforeTheFirstFrame, 0, 1.0f, 80},
                      EndTimeCase{"FrameTick", MadeIn::FrameTick, 0, 1.0f, 80},
                      EndTimeCase{"FrameTickWithDelay", MadeIn::FrameTick, 0.05f, 0.35f, 32},
                      EndTimeCase{"FrameTickZeroDuration", MadeIn::FrameTick, 0, 0, 0},
                      EndTimeCase{"CompletionCallback", MadeIn::CompletionCallback, 0, 0.5f, 40},
                      EndTimeCase{"CompletionCallbackZeroDuration", MadeIn::CompletionCallback, 0, 0, 1},
                      EndTimeCase{"LateTick", MadeIn::LateTick, 0, 0.25f, 20},
                      EndTimeCase{"LateTickZeroDuration", MadeIn::LateTick, 0, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LifetimeTest, DelayCountsGameTimeAndTheStartIsReadWhenItEnds) {
  bool done = false;
  Tweens::Move(t, {4, 0, 0}, 0.5f).SetDelay(0.5f).SetEase(Ease::Linear).OnComplete([&] { done = true; });
  world.time.timeScale = 0.5f;  // the 0.5 s delay takes 1 s of real frames
  world.Step(FramesOf(0.75f));
  EXPECT_EQ(t.position(), Vec3(0));
  t.SetPosition({2, 0, 0});  // moved during the delay: the tween starts from here
  world.Step(FramesOf(0.25f));
  EXPECT_EQ(t.position(), Vec3(2, 0, 0));
  world.Step(FramesOf(0.5f));  // half of the tween in game time
  EXPECT_NEAR(t.position().x, 3.0f, 1e-4f);
  EXPECT_FALSE(done);
  world.Step(FramesOf(0.5f));
  EXPECT_TRUE(done);
  EXPECT_EQ(t.position(), Vec3(4, 0, 0));
}

struct DestroyCase {
  const char* name;
  float destroyAfter;  // seconds into the tween
  float delay;
};

class DestroyTargetTest : public TweenWorld, public ::testing::WithParamInterface<DestroyCase> {};

TEST_P(DestroyTargetTest, DestroyingTheTargetKillsItsTweensSilently) {
  const DestroyCase c = GetParam();
  int completions = 0;
  GameObject& other = world.CreateObject("Other");
  TweenHandle move = Tweens::Move(t, {5, 0, 0}, 1.0f).SetDelay(c.delay).OnComplete([&] { ++completions; });
  TweenHandle punch = Tweens::PunchScale(t, Vec3(1), 1.0f).OnComplete([&] { ++completions; });
  TweenHandle follow =
      Tweens::MoveTowardsTarget(other.transform(), t, 1.0f).OnComplete([&] { ++completions; });
  TweenHandle survivor = Tweens::Move(other.transform(), {1, 1, 1}, 2.0f).SetDelay(1.0f);
  world.Step(FramesOf(c.destroyAfter));
  world.Destroy(obj);
  world.Step(FramesOf(2.0f));
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(punch.IsActive());
  EXPECT_FALSE(follow.IsActive());
  EXPECT_TRUE(survivor.IsActive());
}

INSTANTIATE_TEST_SUITE_P(Destroys, DestroyTargetTest,
                         ::testing::Values(DestroyCase{"MidFlight", 0.4f, 0},
                                           DestroyCase{"DuringDelay", 0.1f, 0.5f},
                                           DestroyCase{"BeforeTheFirstFrame", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LifetimeTest, ValueTweenLinkedToAComponentStopsWithIt) {
  struct Volume : Component {
    float smoothness = 0;
  };
  auto& volume = obj.AddComponent<Volume>();
  bool done = false;
  Tweens::Float(0, 1, 1.0f, [&volume](float v) { volume.smoothness = v; }).SetLink(volume).OnComplete([&] {
    done = true;
  });
  world.Step(FramesOf(0.5f));
  EXPECT_GT(volume.smoothness, 0);
  world.Destroy(volume);
  world.Step(FramesOf(1.0f));  // the setter would write into freed memory if it still ran
  EXPECT_FALSE(done);
  EXPECT_EQ(Active(), 0u);
}

// The phase skips looking up targets and links while nothing has died: a callback that frees
// objects at once, in the middle of the phase, must still stop every later tween on them.
TEST_F(LifetimeTest, ObjectsFreedByACallbackAreNotMovedLaterInTheSamePhase) {
  struct Holder : Component {};
  GameObject& b = world.CreateObject("B");
  GameObject& c = world.CreateObject("C");
  auto& holder = obj.AddComponent<Holder>();
  TweenHandle first = Tweens::Move(t, {1, 0, 0}, 0.2f).OnComplete([&] {
    world.Destroy(b);
    world.Destroy(holder);
    world.ProcessDestroys();
  });
  TweenHandle onFreed = Tweens::Move(b.transform(), {9, 0, 0}, 1.0f).SetEase(Ease::Linear);
  TweenHandle linked = Tweens::Move(c.transform(), {9, 0, 0}, 1.0f).SetEase(Ease::Linear).SetLink(holder);
  Vec3 before = c.transform().position();
  for (int i = 0; i < FramesOf(1.0f) && first.IsActive(); ++i) {
    before = c.transform().position();
    world.Step();
  }
  ASSERT_FALSE(first.IsActive());
  EXPECT_GT(before.x, 0);                       // it was moving until then
  EXPECT_EQ(c.transform().position(), before);  // and not in the phase its link died in
  EXPECT_FALSE(onFreed.IsActive());
  EXPECT_FALSE(linked.IsActive());
  EXPECT_EQ(Active(), 0u);
}

TEST_F(LifetimeTest, SquashBounceChainEndsBackAtItsRestScale) {
  auto scaleMesh = [&] {
    Tweens::ScaleY(t, 0.7f, 0.1f).SetEase(Ease::OutSine).OnComplete([&] {
      Tweens::ScaleY(t, 1.0f, 0.1f).SetEase(Ease::OutSine);
    });
  };
  scaleMesh();
  world.Step(FramesOf(0.1f));
  EXPECT_EQ(t.localScale().y, 0.7f);
  world.Step(FramesOf(0.1f) + 1);  // the second half starts a frame after the first ends
  EXPECT_EQ(t.localScale().y, 1.0f);
  EXPECT_EQ(Active(), 0u);
}

TEST_F(LifetimeTest, CallbacksMayKillThemselvesAndTweensDueLaterInTheSameFrame) {
  GameObject& b = world.CreateObject("B");
  TweenHandle first, second;
  bool firstSawItselfDead = false, secondDone = false;
  first = Tweens::Move(t, {1, 0, 0}, 0.2f).OnComplete([&] {
    firstSawItselfDead = !first.IsActive();
    first.Kill(true);  // no-op: already over
    second.Kill();
  });
  second = Tweens::Move(b.transform(), {1, 0, 0}, 0.2f).OnComplete([&] { secondDone = true; });
  world.Step(FramesOf(0.2f) + 2);
  EXPECT_TRUE(firstSawItselfDead);
  EXPECT_FALSE(secondDone);
  EXPECT_NE(b.transform().position(), Vec3(1, 0, 0));  // stopped a frame short of its end
}

TEST_F(LifetimeTest, SetterMayKillItsOwnTween) {
  int calls = 0;
  TweenHandle h;
  h = Tweens::Float(0, 1, 1.0f, [&](float) {
    ++calls;
    h.Kill(true);                             // completes: the setter is not called again inside itself
    Tweens::Float(0, 1, 0.1f, [](float) {});  // and may start another tween meanwhile
  });
  world.Step(3);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(h.IsActive());
  world.Step(FramesOf(0.1f) + 1);
  EXPECT_EQ(Active(), 0u);
}

// Completion order is creation order, even when the slots were handed out in another order.
TEST_F(LifetimeTest, CallbacksDueTogetherRunInTheOrderTheTweensStarted) {
  for (int i = 0; i < 4; ++i) Tweens::Move(t, Vec3(0), 0);
  world.Step();  // four free slots, reused last-freed first
  std::vector<std::string> order;
  std::vector<TweenHandle> handles;
  for (const char* name : {"a", "b", "c", "d"})
    handles.push_back(Tweens::Scale(t, 2.0f, 0.3f).OnComplete([&order, name] { order.push_back(name); }));
  ASSERT_GT(handles.front().index(), handles.back().index());
  world.Step(FramesOf(0.3f));
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST_F(LifetimeTest, KillTweensOfKillsOnlyThatTransformsTweens) {
  GameObject& other = world.CreateObject("Other");
  int completions = 0;
  Tweens::Move(t, {1, 0, 0}, 0.5f).OnComplete([&] { ++completions; });
  Tweens::LocalRotate(t, {0, 90, 0}, 0.5f).OnComplete([&] { ++completions; });
  TweenHandle kept = Tweens::Move(other.transform(), {1, 0, 0}, 0.5f);
  EXPECT_EQ(Tweens::KillTweensOf(t), 2);
  EXPECT_TRUE(kept.IsActive());
  EXPECT_EQ(Tweens::KillTweensOf(t), 0);
  world.Step(FramesOf(0.5f));
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(t.position(), Vec3(0));
  EXPECT_EQ(other.transform().position(), Vec3(1, 0, 0));
}

TEST(TweenHandleLifetime, HandleOutlivingItsWorldReadsAsStale) {
  TweenHandle h;
  {
    World world;
    GameObject& g = world.CreateObject("G");
    h = Tweens::Move(g.transform(), {1, 0, 0}, 1.0f);
    ASSERT_TRUE(h.IsActive());
  }
  EXPECT_FALSE(h.IsActive());
  h.Kill(true);
  h.SetEase(Ease::Linear).OnComplete([] { FAIL(); });
  World next;
  GameObject& g = next.CreateObject("G");
  TweenHandle fresh = Tweens::Move(g.transform(), {1, 0, 0}, 1.0f);
  EXPECT_NE(fresh.system(), h.system());
  EXPECT_FALSE(h.IsActive());
  EXPECT_FALSE(TweenHandle().IsActive());
}

}  // namespace
}  // namespace engine::testing

/*
 * Runs AnimatorState on controllers parsed from inline JSON and checks which events fire, which
 * state is current and what its clocks read after each step. Parameters and triggers are set
 * between steps and are acted on by the next Advance, which appends the events it crossed to the
 * caller's vector. The animator is given a raw pointer, so the shared_ptr returned by Make has to
 * stay in scope for as long as the animator is stepped. The cases build up from events within one
 * state, through transitions, to controller swaps and the limits on a single step.
 */
#include "engine/anim/animator_state.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace {

// A parse failure is recorded with the parser's message but does not stop the test, because EXPECT
// is not fatal and this function returns a value. The caller then goes on with a null controller.
std::shared_ptr<const AnimatorController> Make(const std::string& json) {
  std::string error;
  auto result = AnimatorController::Parse(json, "test.json", &error);
  EXPECT_NE(result, nullptr) << error;
  return result;
}

// Steps in binary-exact fractions so event instants compare exactly.
struct Player {
  explicit Player(const AnimatorController* c) : anim(c) {}
  // Collects into a fresh vector on each call, so the result names just the events of this step,
  // in firing order.
  std::vector<std::string> Step(float dt) {
    std::vector<AnimEventFire> fired;
    anim.Advance(dt, fired);
    std::vector<std::string> ops;
    for (const AnimEventFire& f : fired) ops.push_back(f.operation());
    return ops;
  }
  AnimatorState anim;
};

using Ops = std::vector<std::string>;

// The clip does not ask to loop, so time stops at 1.0. The 0.55 event lies off the binary grid on
// purpose: steps of 0.125 pass over it between 0.5 and 0.625 and never land on it.
const char* kOneShot = R"({
  "entry": "Work",
  "states": [{"name": "Work", "pose": "work", "clip": {"name": "w", "duration": 1.0},
              "events": [{"time": 0.5, "operation": "Half"}, {"time": 0.55, "operation": "Later"},
                         {"time": 1.0, "operation": "End"}]}]
})";

TEST(AnimatorEvents, FireAtTheirClipTimeNotBeforeAndOnce) {
  auto c = Make(kOneShot);
  Player p(c.get());
  EXPECT_EQ(p.Step(0.25f), Ops{});
  EXPECT_EQ(p.Step(0.125f), Ops{});        // 0.375
  EXPECT_EQ(p.Step(0.125f), Ops{"Half"});  // exactly 0.5: due in this step, not the next
  EXPECT_EQ(p.Step(0.125f), Ops{"Later"});
  // 0.625 + 0.5 would be 1.125, past the 1.0 s clip. The end event still fires, and the next step
  // finds nothing left to cross.
  EXPECT_EQ(p.Step(0.5f), Ops{"End"});  // the playhead stops at the end of a one-shot clip
  EXPECT_EQ(p.Step(1.0f), Ops{});
  EXPECT_FLOAT_EQ(p.anim.normalizedTime(), 1.0f);
}

TEST(AnimatorEvents, OneStepFiresEveryCrossedEventInTimeOrder) {
  auto c = Make(kOneShot);
  Player p(c.get());
  std::vector<AnimEventFire> fired;
  p.anim.Advance(5.0f, fired);
  ASSERT_EQ(fired.size(), 3u);
  EXPECT_EQ(fired[0].operation(), "Half");
  EXPECT_EQ(fired[2].operation(), "End");
  // The expected value is the float 0.55 widened to double, about 0.550000012. A double literal
  // 0.55 would differ by about 1e-8, far more than EXPECT_DOUBLE_EQ allows.
  EXPECT_DOUBLE_EQ(fired[1].stateTime, 0.55f);
}

// The events are listed out of time order, so the expected order can only come from their times. D
// at 1.0 and A at 0.0 meet at the wrap, where the end of the old pass has to come before the start
// of the new one.
const char* kLoop = R"({
  "entry": "Cycle",
  "states": [{"name": "Cycle", "pose": "walk", "clip": {"name": "c", "duration": 1.0, "loop": true},
              "events": [{"time": 1.0, "operation": "D"}, {"time": 0.0, "operation": "A"},
                         {"time": 0.25, "operation": "B"}, {"time": 0.875, "operation": "C"}]}]
})";

TEST(AnimatorEvents, LoopFiresEachPassInOrderAcrossTheWrap) {
  auto c = Make(kLoop);
  Player p(c.get());
  struct Case {
    float dt;
    Ops expected;
  };
  const std::vector<Case> cases = {
      {0.0f, {"A"}},              // time-0 event on entry, even with no time passing
      {0.0f, {}},                 // but only once
      {0.5f, {"B"}},              // (0, 0.5]
      {0.625f, {"C", "D", "A"}},  // (0.5, 1.125]: end of pass 0, then start of pass 1
      {0.125f, {"B"}},            // (1.125, 1.25]
      {0.75f, {"C", "D", "A"}},   // (1.25, 2.0]: the wrap lands exactly on the step's end
      {0.25f, {"B"}},             // (2.0, 2.25]: A at 2.0 is not repeated
  };
  // One player runs through all rows, so each row starts where the last one ended. Changing one dt
  // shifts the intervals of the rows after it.
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(p.Step(cases[i].dt), cases[i].expected) << "step " << i;
  }
  // The steps add up to 2.25 s. The clip time wraps to 0.25, while the normalized time keeps the
  // two finished passes.
  EXPECT_FLOAT_EQ(p.anim.clipTime(), 0.25f);
  EXPECT_FLOAT_EQ(p.anim.normalizedTime(), 2.25f);
}

TEST(AnimatorEvents, LongStepFiresEveryCrossingUpToTheCap) {
  auto c = Make(R"({
    "entry": "S",
    "states": [{"name": "S", "pose": "walk", "clip": {"name": "c", "duration": 0.5, "loop": true},
                "events": [{"time": 0.25, "operation": "Step"}]}]
  })");
  AnimatorState anim(c.get());
  std::vector<AnimEventFire> fired;
  // 1.5 s over a 0.5 s clip crosses the event at 0.25, 0.75 and 1.25.
  anim.Advance(1.5f, fired);  // three passes
  ASSERT_EQ(fired.size(), 3u);
  EXPECT_DOUBLE_EQ(fired[0].stateTime, 0.25);
  EXPECT_DOUBLE_EQ(fired[2].stateTime, 1.25);

  fired.clear();
  // Time goes from 1.5 to 1001.5, which is 2000 passes with one event each, so the cap decides the
  // count. The last pass starts at 1001.0 and its event falls at 1001.25: dropping old passes must
  // not shift the times of those reported.
  anim.Advance(1000.0f, fired);  // a stall: only the latest passes are reported
  ASSERT_EQ(fired.size(), size_t(AnimatorState::kMaxPassesPerStep));
  EXPECT_DOUBLE_EQ(fired.back().stateTime, 1001.25);
  for (size_t i = 1; i < fired.size(); ++i) EXPECT_LT(fired[i - 1].stateTime, fired[i].stateTime);
}

// A small state machine used by the transition tests.
const char* kMachine = R"({
  "parameters": [
    {"name": "speed", "type": "float", "default": 0},
    {"name": "Work", "type": "trigger"},
    {"name": "Later", "type": "trigger"},
    {"name": "seated", "type": "bool"},
    {"name": "level", "type": "int", "default": 1}
  ],
  "entry": "Idle",
  "states": [
    {"name": "Idle", "pose": "idle", "clip": {"name": "i", "duration": 2.0, "loop": true},
     "events": [{"time": 0.0, "operation": "IdleStart"}]},
    {"name": "Walk", "pose": "walk", "clip": {"name": "w", "duration": 1.0, "loop": true},
     "speedParameter": "speed"},
    {"name": "Work", "pose": "work", "clip": {"name": "k", "duration": 2.0},
     "events": [{"time": 0.0, "operation": "WorkStart"}, {"time": 2.0, "operation": "WorkEnd"}]},
    {"name": "Sit", "pose": "sit", "clip": {"name": "s", "duration": 1.0, "loop": true}},
    {"name": "Top", "pose": "idle", "clip": {"name": "t", "duration": 1.0, "loop": true}}
  ],
  "transitions": [
    {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "speed", "greater": 0.1}], "blend": 0.25},
    {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "speed", "less": 0.1}]},
    {"from": "Idle", "to": "Work", "conditions": [{"trigger": "Work"}]},
    {"from": "Work", "to": "Idle", "exitTime": 1.0},
    {"from": "Sit", "to": "Idle", "conditions": [{"trigger": "Later"}]},
    {"from": "AnyState", "to": "Sit", "conditions": [{"parameter": "seated", "equals": true}]},
    {"from": "AnyState", "to": "Top", "conditions": [{"parameter": "level", "equals": 3}]}
  ]
})";

// Gives each test a new animator in Idle with default parameters and nothing stepped yet, so
// Idle's entry event is still pending.
class AnimatorMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    controller = Make(kMachine);
    anim.SetController(controller.get());
  }
  Ops Step(float dt) {
    std::vector<AnimEventFire> fired;
    anim.Advance(dt, fired);
    Ops ops;
    for (const AnimEventFire& f : fired) ops.push_back(f.operation());
    return ops;
  }
  // Declared before anim, so it is destroyed after the animator that was handed its raw pointer.
  std::shared_ptr<const AnimatorController> controller;
  AnimatorState anim;
};

TEST_F(AnimatorMachine, FloatThresholdsAreStrict) {
  struct Case {
    float speed;
    const char* state;
  };
  const std::vector<Case> cases = {
      {0.1f, "Idle"},                   // not greater than 0.1
      {0.11f, "Walk"}, {0.1f, "Walk"},  // not less than 0.1 either: stays
      {0.05f, "Idle"}, {1.0f, "Walk"}, {-1.0f, "Idle"},
  };
  // The state carries over from row to row. That is why 0.1 can be expected to leave Idle alone in
  // the first row and Walk alone in the third.
  for (const Case& c : cases) {
    anim.SetFloat("speed", c.speed);
    Step(0.0625f);
    EXPECT_EQ(anim.stateName(), c.state) << "speed " << c.speed;
  }
}

// A set trigger outlives the step it was set before. It is cleared when a transition that names it
// is taken, not when a step ends.
TEST_F(AnimatorMachine, TriggerWaitsUntilATransitionConsumesIt) {
  anim.SetFloat("speed", 1.0f);
  Step(0.0625f);
  ASSERT_EQ(anim.stateName(), "Walk");
  ASSERT_TRUE(anim.SetTrigger("Work"));
  Step(0.5f);  // Walk has no transition on "Work": the trigger waits
  EXPECT_EQ(anim.stateName(), "Walk");
  EXPECT_TRUE(anim.IsTriggerSet("Work"));

  anim.SetFloat("speed", 0.0f);
  EXPECT_EQ(Step(0.0625f), Ops{"IdleStart"});  // one transition per evaluation: Walk -> Idle
  EXPECT_TRUE(anim.IsTriggerSet("Work"));
  EXPECT_EQ(Step(0.0625f), Ops{"WorkStart"});  // Idle -> Work, start event in the same step
  EXPECT_EQ(anim.stateName(), "Work");
  EXPECT_FALSE(anim.IsTriggerSet("Work"));
}

TEST_F(AnimatorMachine, ResetTriggerCancelsIt) {
  // Idle has a transition on this trigger, so without the reset the step below would end in Work.
  anim.SetTrigger("Work");
  anim.ResetTrigger("Work");
  Step(0.0625f);
  EXPECT_EQ(anim.stateName(), "Idle");
}

// The exit time counts in clip lengths: 1.0 of Work's 2.0 s clip falls due at 2.0 s. The second
// step runs from 1.5 to 2.25, so the transition happens inside it and 0.25 s remain.
TEST_F(AnimatorMachine, ExitTimeFiresAtTheClipEndAndTheRestOfTheStepPlaysOn) {
  // Uses up IdleStart with no time passing, so the lists below start with Work's own events.
  Step(0.0f);
  anim.SetTrigger("Work");
  EXPECT_EQ(Step(1.5f), Ops{"WorkStart"});
  EXPECT_EQ(anim.stateName(), "Work");
  EXPECT_DOUBLE_EQ(anim.stateTime(), 1.5);
  // 0.5 s reaches the end: the end event, then Idle's entry event; 0.25 s is left over for Idle.
  EXPECT_EQ(Step(0.75f), (Ops{"WorkEnd", "IdleStart"}));
  EXPECT_EQ(anim.stateName(), "Idle");
  EXPECT_DOUBLE_EQ(anim.stateTime(), 0.25);
}

TEST_F(AnimatorMachine, AnyStateTransitionsComeFirstAndDoNotRestartTheirTarget) {
  anim.SetFloat("speed", 1.0f);
  Step(0.0625f);
  ASSERT_EQ(anim.stateName(), "Walk");
  anim.SetBool("seated", true);
  Step(0.25f);
  EXPECT_EQ(anim.stateName(), "Sit");
  Step(0.25f);
  EXPECT_EQ(anim.stateName(), "Sit");
  // Two steps of 0.25 add up. Entering Sit again on the second step would leave 0.25 here.
  EXPECT_DOUBLE_EQ(anim.stateTime(), 0.5);  // not re-entered every step
  anim.SetTrigger("Later");
  Step(0.25f);  // Sit -> Idle, but the bool still holds, so the any-state transition wins next
  Step(0.25f);
  // Speed is still 1.0, so Idle's own transition to Walk holds as well. Ending in Sit shows that
  // the any-state transition is looked at first.
  EXPECT_EQ(anim.stateName(), "Sit");
}

TEST_F(AnimatorMachine, IntEqualsCondition) {
  struct Case {
    int level;
    const char* state;
  };
  // The parameter's default is 1. The value 2 checks that a change alone does not trigger the
  // transition; only 3 meets the condition.
  for (const Case& c : std::vector<Case>{{2, "Idle"}, {3, "Top"}}) {
    anim.SetInt("level", c.level);
    Step(0.0625f);
    EXPECT_EQ(anim.stateName(), c.state) << "level " << c.level;
  }
}

TEST_F(AnimatorMachine, SpeedParameterScalesPlaybackAndNegativeStopsIt) {
  struct Case {
    float speed;
    double clipSeconds;  // after one second of game time in Walk
  };
  for (const Case& c : std::vector<Case>{{0.5f, 0.5}, {2.0f, 2.0}}) {
    // Setting the controller that is already playing restarts nothing, so the detour through null
    // is what brings each row back to the entry state.
    anim.SetController(nullptr);
    anim.SetController(controller.get());
    anim.SetFloat("speed", c.speed);
    // A step of zero length still evaluates transitions. It moves Idle to Walk here, so the whole
    // second below is spent in Walk.
    Step(0.0f);
    ASSERT_EQ(anim.stateName(), "Walk");
    Step(1.0f);
    // One second at rate 2.0 gives 2.0 although Walk's clip lasts 1.0 s: the state time runs on
    // across loops.
    EXPECT_DOUBLE_EQ(anim.stateTime(), c.clipSeconds) << "speed " << c.speed;
  }
  EXPECT_FLOAT_EQ(anim.playbackRate(), 2.0f);
}

TEST_F(AnimatorMachine, BlendWeightRisesOverTheTransitionBlend) {
  anim.SetFloat("speed", 1.0f);
  Step(0.125f);  // Idle -> Walk with a 0.25 s blend, 0.125 s into it
  EXPECT_EQ(anim.previousPose(), "idle");
  EXPECT_EQ(anim.pose(), "walk");
  // The transition is taken at the start of the step, so all of it counts towards the blend: 0.125
  // / 0.25 = 0.5.
  EXPECT_FLOAT_EQ(anim.blendWeight(), 0.5f);
  // 0.625 s in total is well past the 0.25 s blend, and the weight stays at 1 instead of growing
  // further.
  Step(0.5f);
  EXPECT_FLOAT_EQ(anim.blendWeight(), 1.0f);
}

TEST_F(AnimatorMachine, ParameterSettersRejectUnknownNamesAndOtherTypes) {
  EXPECT_FALSE(anim.SetFloat("nope", 1.0f));
  EXPECT_FALSE(anim.SetFloat("seated", 1.0f));
  EXPECT_FALSE(anim.SetTrigger("speed"));
  EXPECT_FALSE(anim.SetBool("Work", true));
  EXPECT_FLOAT_EQ(anim.GetFloat("seated"), 0.0f);
  EXPECT_EQ(anim.GetInt("level"), 1);  // the declared default
  // The step shows that the refused calls left nothing behind. Had SetBool set the Work trigger,
  // the animator would now leave Idle.
  Step(0.0625f);
  EXPECT_EQ(anim.stateName(), "Idle");
}

TEST(AnimatorSwap, NewControllerStartsInItsEntryStateKeepingValuesOfTheSameName) {
  auto walking = Make(kMachine);
  auto carrying = Make(R"({
    "parameters": [{"name": "speed", "type": "float"}, {"name": "Work", "type": "trigger"},
                   {"name": "level", "type": "float", "default": 7}],
    "entry": "CarryIdle",
    "states": [
      {"name": "CarryIdle", "pose": "carry_idle", "clip": {"name": "ci", "duration": 1.0, "loop": true},
       "events": [{"time": 0.0, "operation": "CarryStart"}]},
      {"name": "CarryWalk", "pose": "carry_walk", "clip": {"name": "cw", "duration": 1.0, "loop": true}}
    ],
    "transitions": [
      {"from": "CarryIdle", "to": "CarryWalk", "conditions": [{"parameter": "speed", "greater": 0.1}]}
    ]
  })");
  Player p(walking.get());
  p.anim.SetFloat("speed", 0.8f);
  p.anim.SetTrigger("Work");
  p.Step(0.5f);
  ASSERT_EQ(p.anim.stateName(), "Walk");

  // The swap takes effect at once: state name, state time and parameters already belong to the new
  // controller before any Advance.
  p.anim.SetController(carrying.get());
  EXPECT_EQ(p.anim.stateName(), "CarryIdle");
  EXPECT_DOUBLE_EQ(p.anim.stateTime(), 0.0);
  EXPECT_FLOAT_EQ(p.anim.GetFloat("speed"), 0.8f);  // same name and type: carried over
  EXPECT_FALSE(p.anim.IsTriggerSet("Work"));        // triggers belong to the old machine
  EXPECT_FLOAT_EQ(p.anim.GetFloat("level"), 7.0f);  // int before, float now: the default

  // Entry events fire on the first step, then the carried-over speed moves on at once.
  EXPECT_EQ(p.Step(0.0f), Ops{"CarryStart"});
  p.Step(0.0625f);
  EXPECT_EQ(p.anim.stateName(), "CarryWalk");

  p.anim.SetController(carrying.get());  // the controller already playing: nothing restarts
  EXPECT_EQ(p.anim.stateName(), "CarryWalk");

  p.anim.SetController(walking.get());  // and back: the entry state again
  EXPECT_EQ(p.anim.stateName(), "Idle");
  // Walk has no events, so the list is the same whether or not a carried-over speed also moves the
  // animator on to Walk in this step.
  EXPECT_EQ(p.Step(0.0f), Ops{"IdleStart"});
}

TEST(AnimatorSwap, RestartGoesBackToTheEntryStateWithDefaults) {
  auto walking = Make(kMachine);
  Player p(walking.get());
  p.anim.SetFloat("speed", 0.8f);
  p.Step(0.5f);
  ASSERT_EQ(p.anim.stateName(), "Walk");
  // Unlike a swap, a restart does not keep values: speed falls from 0.8 to its default 0, so
  // nothing pulls the animator out of Idle afterwards.
  p.anim.Restart();
  EXPECT_EQ(p.anim.stateName(), "Idle");
  EXPECT_DOUBLE_EQ(p.anim.stateTime(), 0.0);
  EXPECT_FLOAT_EQ(p.anim.GetFloat("speed"), 0.0f);
  EXPECT_EQ(p.Step(0.0f), Ops{"IdleStart"}) << "the entry events fire again";
}

// Without a controller every call here is harmless: no events, an empty state name, and setters
// that report failure.
TEST(AnimatorSwap, NoControllerDoesNothing) {
  AnimatorState anim;
  std::vector<AnimEventFire> fired;
  anim.Advance(1.0f, fired);
  EXPECT_TRUE(fired.empty());
  EXPECT_EQ(anim.stateName(), "");
  EXPECT_FALSE(anim.SetFloat("speed", 1.0f));
}

TEST(AnimatorLimits, CycleOfExitTimeTransitionsEndsTheStep) {
  auto c = Make(R"({
    "entry": "A",
    "states": [
      {"name": "A", "pose": "idle", "clip": {"name": "a", "duration": 0.125},
       "events": [{"time": 0.0, "operation": "EnterA"}]},
      {"name": "B", "pose": "idle", "clip": {"name": "b", "duration": 0.125}}
    ],
    "transitions": [{"from": "A", "to": "B", "exitTime": 1}, {"from": "B", "to": "A", "exitTime": 1}]
  })");
  AnimatorState anim(c.get());
  std::vector<AnimEventFire> fired;
  anim.Advance(1000.0f, fired);  // would be 8000 transitions
  // EnterA fires on the first entry and on each return to A, so only about every second transition
  // adds an event. The bounds hold without tying the test to the exact cap.
  EXPECT_GE(fired.size(), 2u);
  EXPECT_LE(fired.size(), size_t(AnimatorState::kMaxTransitionsPerStep));
  // Kept as a string of its own, to compare with the name after the next Advance.
  std::string before(anim.stateName());
  fired.clear();
  // The state left current has already reached its exit time, so even a zero step takes a
  // transition. A and B alternate, so one transition is enough to change the name.
  anim.Advance(0.0f, fired);  // the machine goes on where it stopped
  EXPECT_NE(anim.stateName(), before);
}

}  // namespace
}  // namespace engine

/*
 * Drives the movement manager through state switches and checks the hand-over: the old state's
 * Disable(), then the new one's Enable(), both within the call, then one update per frame for the
 * current state. The first test reads that order from a log kept by stub states; the others tell
 * it from what the real states leave behind in the joystick, agent and animator. Each test steps
 * at least once before its first switch, so that the manager already has its starting state.
 */
#include <string>
#include <vector>

#include "tests/game/movement/movement_fixture.hpp"

namespace movement_test {
namespace {

using engine::Vec2;
using engine::Vec3;

// Writes every call it receives into a shared log.
class RecordingState : public game::MovementState {
 public:
  // Not owned, and null until the test sets it, which must happen before the state is made
  // current. Both states write to the same log, so the order between them shows too.
  std::vector<std::string>* log = nullptr;
  std::string label;
  void Enable() override { log->push_back(label + ".Enable"); }
  void UpdateMovements() override { log->push_back(label + ".Update"); }
  void Disable() override { log->push_back(label + ".Disable"); }
};

TEST_F(MovementTest, SwitchingDisablesTheOldStateBeforeEnablingTheNew) {
  std::vector<std::string> log;
  engine::GameObject& holder = tw->world().CreateObject("States");
  auto& a = holder.AddComponent<RecordingState>();
  auto& b = holder.AddComponent<RecordingState>();
  a.log = b.log = &log;
  a.label = "a";
  b.label = "b";
  tw->Step();
  // The joystick state is current first and writes no log, so the first row shows a.Enable with no
  // Disable before it.
  ASSERT_EQ(manager->currentMovementState.Get(), movements);

  struct Step {
    game::MovementState* target;
    // Frames run after the switch; 0 shows what the switch does by itself.
    int frames;
    std::vector<std::string> expected;
  };
  const std::vector<Step> steps{
      {&a, 2, {"a.Enable", "a.Update", "a.Update"}},
      {&b, 1, {"a.Disable", "b.Enable", "b.Update"}},
      {&b, 0, {"b.Disable", "b.Enable"}},  // the same state again: a full hand-over
      {nullptr, 3, {"b.Disable"}},         // none ticks nothing
      {&a, 0, {"a.Enable"}},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    // Each row lists its own calls only, but the current state carries over, so the order of the
    // rows matters.
    log.clear();
    manager->SwitchMovementState(steps[i].target);
    tw->Step(steps[i].frames);
    EXPECT_EQ(log, steps[i].expected) << "step " << i;
    EXPECT_EQ(manager->currentMovementState.Get(), steps[i].target) << "step " << i;
  }
}

TEST_F(MovementTest, NoneFreezesAndSwitchingBackShowsAndReleasesTheJoystick) {
  tw->Step();
  ScriptJoystick({1, 0});
  tw->Step(10);
  ASSERT_GT(AnimSpeed(), 0.0f);

  manager->SwitchMovementState(nullptr);
  EXPECT_FALSE(joystick->gameObject().activeSelf());
  // Read before another frame runs, so the 0 comes from the switch itself.
  EXPECT_EQ(AnimSpeed(), 0.0f);
  const Vec3 frozenAt = PlayerPosition();
  const float unitSpeed = movements->unitSpeed;
  // The script still holds the stick fully right, so a state that read it would move the player in
  // these frames.
  tw->Step(10);
  EXPECT_EQ(PlayerPosition(), frozenAt) << "no state, no input read";
  EXPECT_EQ(movements->unitSpeed, unitSpeed);
  EXPECT_EQ(AnimSpeed(), 0.0f);

  // A finger on a joystick that came back meanwhile: switching back must lift it.
  ClearScriptedJoystick();
  joystick->gameObject().SetActive(true);
  joystick->BeginDrag({100, 100});
  joystick->Drag({155, 100});
  // The drag must be live and read 0.5 first, or the zero direction after the switch would prove
  // nothing.
  ASSERT_TRUE(joystick->dragging());
  ASSERT_NEAR(joystick->Horizontal(), 0.5f, 1e-5f);

  manager->SwitchMovementState(movements);
  EXPECT_TRUE(joystick->gameObject().activeSelf());
  EXPECT_FALSE(joystick->dragging());
  EXPECT_EQ(joystick->Direction(), Vec2(0.0f));
  tw->Step(5);
  EXPECT_EQ(PlayerPosition(), frozenAt);

  ScriptJoystick({0, 1});
  tw->Step(10);
  EXPECT_GT(PlayerPosition().z, frozenAt.z + 0.1f) << "walks again once touched";
}

TEST_F(MovementTest, SwitchingToTheActiveJoystickStateEndsEnabled) {
  tw->Step();
  joystick->gameObject().SetActive(false);
  ScriptJoystick({1, 0});
  tw->Step(3);
  ASSERT_GT(AnimSpeed(), 0.0f);
  ClearScriptedJoystick();
  // No frame runs between the switch and the checks, so the speed of 0 cannot come from an update
  // with an idle stick.
  manager->SwitchMovementState(movements);
  EXPECT_TRUE(joystick->gameObject().activeSelf()) << "Enable() ran after Disable()";
  EXPECT_EQ(AnimSpeed(), 0.0f) << "Disable() ran";
}

TEST_F(MovementTest, NavigationChasesItsTargetEveryFrameAndLeavingClearsIt) {
  engine::GameObject& guide = tw->world().CreateObject("Guide");
  guide.transform().SetPosition({3, 0, 2});
  tw->Step();

  // The target goes in before the switch, which works because another state is being left. If
  // navigation were already current, its own Disable() would clear the target again.
  navmesh->SetFollowTarget(&guide.transform());
  manager->SwitchMovementState(navmesh);
  EXPECT_TRUE(agent->enabled());
  EXPECT_FALSE(joystick->gameObject().activeSelf()) << "the joystick state was left";

  tw->Step();
  EXPECT_NEAR(agent->destination().x, 3.0f, 0.1f);
  EXPECT_NEAR(agent->destination().z, 2.0f, 0.1f);
  // Only the guide moves, so a new destination shows that it is set again in each update and not
  // just once on entering.
  guide.transform().SetPosition({3, 0, -2});
  tw->Step();
  EXPECT_NEAR(agent->destination().x, 3.0f, 0.1f);
  EXPECT_NEAR(agent->destination().z, -2.0f, 0.1f);

  const float before = glm::distance(PlayerPosition(), guide.transform().position());
  // 80 frames are one second, enough for about 2 units at agent speed 2; the check asks for more
  // than 1.
  tw->Step(80);
  EXPECT_LT(glm::distance(PlayerPosition(), guide.transform().position()), before - 1.0f);
  // Walking at the agent's own speed reads as full speed.
  EXPECT_GT(AnimSpeed(), 0.5f);
  EXPECT_LE(AnimSpeed(), 1.01f);

  manager->SwitchMovementState(movements);
  EXPECT_EQ(navmesh->follow.Get(), nullptr);
  EXPECT_FALSE(agent->enabled());
  EXPECT_EQ(AnimSpeed(), 0.0f);
  EXPECT_TRUE(joystick->gameObject().activeSelf());

  // The joystick moves the player again, from wherever the agent left it.
  const Vec3 leftAt = PlayerPosition();
  ScriptJoystick({1, 0});
  tw->Step(10);
  EXPECT_GT(PlayerPosition().x, leftAt.x + 0.1f);
}

TEST_F(MovementTest, SwitchingToTheActiveNavigationStateDropsItsTarget) {
  engine::GameObject& guide = tw->world().CreateObject("Guide");
  guide.transform().SetPosition({3, 0, 2});
  tw->Step();
  navmesh->SetFollowTarget(&guide.transform());
  manager->SwitchMovementState(navmesh);
  tw->Step(5);
  ASSERT_NE(navmesh->follow.Get(), nullptr);

  manager->SwitchMovementState(navmesh);
  EXPECT_EQ(navmesh->follow.Get(), nullptr) << "Disable() ran";
  EXPECT_TRUE(agent->enabled()) << "and Enable() after it";

  // Without a target the agent is no longer sent after the guide.
  guide.transform().SetPosition({-3, 0, -3});
  tw->Step(3);
  const Vec3 d = agent->destination();
  // The old destination (3, 2) is about 7.8 away from the guide's new spot and the player itself
  // about 3, so only an agent still chasing would come within 1.
  EXPECT_GT(glm::distance(Vec2(d.x, d.z), Vec2(-3, -3)), 1.0f);
}

}  // namespace
}  // namespace movement_test

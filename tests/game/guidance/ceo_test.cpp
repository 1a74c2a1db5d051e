// The guide on the small movement floor: the player carries both movement states, the guide its
// own agent; a vantage camera shows destinations.
#include <gtest/gtest.h>

#include <climits>

#include "engine/camera/virtual_camera.hpp"
#include "engine/ui/text.hpp"
#include "game/build/upgrade_building.hpp"
#include "game/core/camera/vantage_controller.hpp"
#include "game/core/save/save_system_manager.hpp"
#include "game/guidance/ceo.hpp"
#include "game/player/player.hpp"
#include "game/vehicles/car.hpp"
#include "tests/game/movement/movement_fixture.hpp"

namespace movement_test {
namespace {

using engine::GameObject;
using engine::Vec3;

class CeoTest : public MovementTest {
 protected:
  void SetUp() override {
    MovementTest::SetUp();
    engine::World& w = tw->world();
    GameObject& vantage = w.CreateObject("Vantage");
    vantage.SetActive(false);
    GameObject& vcam = w.CreateObject("VantageCam", &vantage.transform());
    vcam.SetActive(false);
    vantage.AddComponent<game::VantageController>().virtualCamera =
        &vcam.AddComponent<engine::VirtualCamera>();
    vantage.SetActive(true);

    closeUp = &w.CreateObject("CloseUp");
    closeUp->SetActive(false);
    speechBox = &w.CreateObject("SpeechBox");
    speechBox->SetActive(false);
    label = &speechBox->AddComponent<engine::Text>();
    for (int i = 0; i < 3; ++i) {
      places[i] = &w.CreateObject("Place" + std::to_string(i));
      places[i]->transform().SetPosition({-4.0f + 4.0f * static_cast<float>(i), 0, 4});
    }

    GameObject& g = w.CreateObject("CEO");
    g.SetActive(false);
    g.transform().SetPosition({3, 0, -3});
    guideAgent = &g.AddComponent<engine::NavMeshAgent>();
    guideAgent->speed = 20;
    guideAgent->acceleration = 200;
    guideAgent->stoppingDistance = 0.2f;
    ceo = &g.AddComponent<game::CEO>();
    ceo->stats = {20, 0.5f, 1};
    ceo->agent = guideAgent;
    ceo->cmVirtualCamera = closeUp;
    ceo->speechBox = speechBox;
    ceo->text = label;
    g.SetActive(true);
    tw->Step();
  }

  // A task at the guide's own feet: it talks at the next frame.
  game::CeoTask TaskHere(std::string speech) {
    game::CeoTask t;
    t.speech = std::move(speech);
    t.destination = &ceo->gameObject();
    return t;
  }
  game::CeoTask TaskAt(int place, std::string speech, bool follow = false) {
    game::CeoTask t;
    t.speech = std::move(speech);
    t.destination = places[place];
    t.playerFollow = follow;
    return t;
  }
  bool Talking() const { return ceo->fsm->currentState == ceo->talkingState(); }
  bool Idle() const { return ceo->fsm->currentState == ceo->idleState(); }
  // Steps until `done` holds; the frames it took, or -1 after `limit`.
  template <class F>
  int StepUntil(F done, int limit = 4000) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return i;
      tw->Step();
    }
    return done() ? limit : -1;
  }

  GameObject* closeUp = nullptr;
  GameObject* speechBox = nullptr;
  engine::Text* label = nullptr;
  GameObject* places[3] = {};
  engine::NavMeshAgent* guideAgent = nullptr;
  game::CEO* ceo = nullptr;
};

TEST_F(CeoTest, TenCharactersAtTwentyPerSecondTakeTwoSecondsFromTheTalkToTheEnd) {
  ceo->GiveTask(TaskHere("0123456789"));
  ASSERT_GE(StepUntil([&] { return Talking(); }), 0);
  EXPECT_TRUE(closeUp->activeSelf());
  EXPECT_TRUE(speechBox->activeSelf());
  const double talkStart = tw->world().time.time;
  std::vector<double> shownAt;  // when each new length of text first showed
  while (!ceo->currentTask.finishedSpeech && tw->world().time.time - talkStart < 5) {
    tw->Step();
    if (label->text.size() > shownAt.size()) shownAt.push_back(tw->world().time.time - talkStart);
  }
  const double took = tw->world().time.time - talkStart;
  const double step = dt();
  EXPECT_GE(took, 2.0 - 1e-6);
  EXPECT_LE(took, 2.0 + 2 * step);
  ASSERT_EQ(shownAt.size(), 10u);
  EXPECT_NEAR(shownAt[0], 0.55, 2 * step) << "the delay, then one character's wait";
  EXPECT_NEAR(shownAt[9], 1.0, 2 * step);
  EXPECT_EQ(label->text, "0123456789");
  tw->Step();
  EXPECT_TRUE(Idle());
  EXPECT_FALSE(speechBox->activeSelf());
  EXPECT_FALSE(closeUp->activeSelf());
}

TEST_F(CeoTest, TypingSpeedOfZeroOrLessShowsTheWholeTextAtOnce) {
  for (float speed : {0.0f, -5.0f}) {
    ceo->stats = {speed, 0.25f, 0.25f};
    ceo->GiveTask(TaskHere("Hello"));
    ASSERT_GE(StepUntil([&] { return Talking(); }), 0);
    const double talkStart = tw->world().time.time;
    ASSERT_GE(StepUntil([&] { return Idle(); }, 200), 0) << "speed " << speed << " never finished";
    EXPECT_NEAR(tw->world().time.time - talkStart, 0.5, 3 * dt());
    EXPECT_EQ(label->text, "Hello");
  }
}

TEST_F(CeoTest, TwoTasksRunWithoutIdleAndTheJoystickComesBackAfterTheSecond) {
  ceo->stats = {100, 0.1f, 0.1f};
  ceo->tasksSequences = {{{TaskAt(0, "first", true), TaskAt(2, "second")}}};
  ceo->DoNextTasks();
  tw->Step(2);
  EXPECT_EQ(manager->currentMovementState.Get(), navmesh) << "the guide leads";
  EXPECT_EQ(navmesh->follow.Get(), &ceo->gameObject());

  std::vector<std::string> spoken;
  bool wentIdle = false;
  StepUntil([&] {
    if (Talking() && (spoken.empty() || spoken.back() != ceo->currentTask.speech)) {
      spoken.push_back(ceo->currentTask.speech);
      const Vec3 at = ceo->transform().position();
      const Vec3 dest = ceo->currentTask.destination->transform().position();
      EXPECT_LT(glm::distance(Vec3(at.x, 0, at.z), Vec3(dest.x, 0, dest.z)), 0.5f) << "talks where it went";
    }
    if (Idle()) wentIdle = true;
    if (!wentIdle && spoken.size() < 2) {
      EXPECT_EQ(manager->currentMovementState.Get(), navmesh);
    }
    return wentIdle;
  });
  EXPECT_EQ(spoken, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(manager->currentMovementState.Get(), movements) << "joystick movement given back";
  EXPECT_EQ(navmesh->follow.Get(), nullptr);
  // The player walked after the guide during the first task.
  EXPECT_LT(glm::distance(PlayerPosition(), places[0]->transform().position()), 4.0f);
}

TEST_F(CeoTest, TasksReleasedDuringARunAreSpokenInTheSameRun) {
  ceo->stats = {100, 0.1f, 0.1f};
  ceo->tasksSequences = {{{TaskAt(0, "one")}}, {{TaskAt(1, "two")}}};
  ceo->DoNextTasks();
  ASSERT_GE(StepUntil([&] { return Talking(); }), 0);
  ceo->DoNextTasks();  // while the first is being spoken
  std::vector<std::string> spoken{ceo->currentTask.speech};
  int idleVisits = 0;
  StepUntil([&] {
    if (Talking() && spoken.back() != ceo->currentTask.speech) spoken.push_back(ceo->currentTask.speech);
    if (Idle()) ++idleVisits;
    return Idle();
  });
  EXPECT_EQ(spoken, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(idleVisits, 1) << "idle only at the end";
  EXPECT_EQ(ceo->currentTasksIndex, 2);
}

TEST_F(CeoTest, ATaskQueuedAgainWaitsForItsNewTyping) {
  ceo->stats = {10, 0.1f, 0.1f};
  const game::CeoTask task = TaskHere("again");
  ceo->GiveTask(task);
  ASSERT_GE(StepUntil([&] { return Idle() && ceo->currentTask.finishedSpeech; }, 400), 0);
  ceo->GiveTask(ceo->currentTask);  // carries finishedSpeech = true
  ASSERT_GE(StepUntil([&] { return Talking(); }), 0);
  tw->Step(3);
  EXPECT_TRUE(Talking()) << "a finished flag left over from the last time must not end the talk";
  EXPECT_LT(label->text.size(), 5u);
}

// The saved index decides which sequence comes next; one at or past the end (a shortened list)
// releases nothing and is not rewritten, a negative one starts at the first.
TEST_F(CeoTest, SavedTaskIndexPicksTheNextSequence) {
  struct Case {
    int saved;
    const char* expectedFirstSpeech;  // null: nothing released
    int indexAfter;
  };
  const Case cases[] = {
      {2, "third", 3},  {0, "first", 1},      {3, nullptr, 3}, {7, nullptr, 7}, {INT_MAX, nullptr, INT_MAX},
      {-4, "first", 1}, {INT_MIN, "first", 1}};
  for (const Case& c : cases) {
    ceo->tasks.clear();
    ceo->tasksSequences = {{{TaskHere("first")}}, {{TaskHere("second")}}, {{TaskHere("third")}}};
    tw->store().SetInt("inttaskIndex", c.saved);
    ceo->Load();
    EXPECT_EQ(ceo->currentTasksIndex, c.saved);
    ceo->DoNextTasks();
    if (c.expectedFirstSpeech) {
      ASSERT_EQ(ceo->tasks.size(), 1u) << "saved " << c.saved;
      EXPECT_EQ(ceo->tasks.front().speech, c.expectedFirstSpeech);
    } else {
      EXPECT_TRUE(ceo->tasks.empty()) << "saved " << c.saved;
    }
    EXPECT_EQ(ceo->currentTasksIndex, c.indexAfter) << "saved " << c.saved;
    ceo->Save();
    EXPECT_EQ(tw->store().GetInt("inttaskIndex", -99), c.indexAfter);
  }
}

// A stage releases its own sequence: one already released (the saved index is past it) is not
// released again, and asking for one never releases another; one outside the list does nothing.
TEST_F(CeoTest, ASequenceAskedForByNumberIsReleasedOnceAndAlone) {
  struct Case {
    int saved;
    int asked;
    const char* expectedSpeech;  // null: nothing released
    int indexAfter;
  };
  const Case cases[] = {{0, 0, "first", 1},  {1, 0, nullptr, 1}, {1, 1, "second", 2},     {2, 1, nullptr, 2},
                        {0, 2, "third", 3},  {3, 2, nullptr, 3}, {0, 3, nullptr, 0},      {0, -1, nullptr, 0},
                        {-4, 0, "first", 1}, {7, 1, nullptr, 7}, {INT_MIN, 2, "third", 3}};
  for (const Case& c : cases) {
    ceo->tasks.clear();
    ceo->tasksSequences = {{{TaskHere("first")}}, {{TaskHere("second")}}, {{TaskHere("third")}}};
    tw->store().SetInt("inttaskIndex", c.saved);
    ceo->Load();
    ceo->DoTasks(c.asked);
    if (c.expectedSpeech) {
      ASSERT_EQ(ceo->tasks.size(), 1u) << "saved " << c.saved << ", asked " << c.asked;
      EXPECT_EQ(ceo->tasks.front().speech, c.expectedSpeech);
    } else {
      EXPECT_TRUE(ceo->tasks.empty()) << "saved " << c.saved << ", asked " << c.asked;
    }
    EXPECT_EQ(ceo->currentTasksIndex, c.indexAfter) << "saved " << c.saved << ", asked " << c.asked;
  }
}

// The upgrade office freezes the player and the car drives with the joystick, each while the
// guide may be leading. Whatever the order, the office keeps the player it froze, a player in
// the car keeps the joystick, the guide takes the player back when they let go, and joystick
// movement is what is left at the end.
TEST_F(CeoTest, TheOfficeTheCarAndTheGuideLeaveTheMovementWithItsOwner) {
  auto& playerComponent = player->AddComponent<game::Player>();
  GameObject& officeObject = tw->world().CreateObject("Office");
  auto& office = officeObject.AddComponent<game::UpgradeBuilding>();
  GameObject& carObject = tw->world().CreateObject("Car");
  carObject.transform().SetPosition({3, 0, 3});
  auto& car = carObject.AddComponent<game::Car>();
  tw->Step();

  enum Step { Lead, End, Open, Close, In, Out };
  enum Owner { Joystick, Navigation, Frozen };
  struct Case {
    const char* label;
    std::vector<std::pair<Step, Owner>> steps;  // each step, and who moves the player after it
  };
  const Case cases[] = {
      {"office used during a lead",
       {{Lead, Navigation}, {Open, Frozen}, {Close, Navigation}, {End, Joystick}}},
      {"lead released at the office", {{Open, Frozen}, {Lead, Frozen}, {End, Frozen}, {Close, Joystick}}},
      {"office left during a lead it began",
       {{Open, Frozen}, {Lead, Frozen}, {Close, Navigation}, {End, Joystick}}},
      {"lead ends at the office", {{Lead, Navigation}, {Open, Frozen}, {End, Frozen}, {Close, Joystick}}},
      {"lead released while driving", {{In, Joystick}, {Lead, Joystick}, {End, Joystick}, {Out, Joystick}}},
      {"out of the car during a lead",
       {{In, Joystick}, {Lead, Joystick}, {Out, Navigation}, {End, Joystick}}},
      {"into the car during a lead",
       {{Lead, Navigation}, {In, Joystick}, {Out, Navigation}, {End, Joystick}}},
      {"lead ends in the car", {{Lead, Navigation}, {In, Joystick}, {End, Joystick}, {Out, Joystick}}},
  };
  ceo->stats = {10, 0.2f, 0.2f};
  for (const Case& c : cases) {
    for (const auto& [step, owner] : c.steps) {
      switch (step) {
        case Lead: {
          game::CeoTask t = TaskHere("a long line to say");
          t.playerFollow = true;
          ceo->GiveTask(t);
          break;
        }
        case End:
          ASSERT_GE(StepUntil([&] { return Idle(); }), 0) << c.label;
          break;
        case Open:
          office.Open();
          break;
        case Close:
          office.Close();
          break;
        case In:
          car.GetIn(playerComponent);
          break;
        case Out:
          car.GetOut();
          break;
      }
      tw->Step(2);
      const char* names[] = {"lead", "end", "open", "close", "in", "out"};
      game::MovementState* expected = owner == Joystick     ? static_cast<game::MovementState*>(movements)
                                      : owner == Navigation ? static_cast<game::MovementState*>(navmesh)
                                                            : nullptr;
      EXPECT_EQ(manager->currentMovementState.Get(), expected) << c.label << ", after " << names[step];
      EXPECT_EQ(joystick->gameObject().activeSelf(), owner == Joystick)
          << c.label << ", after " << names[step];
      EXPECT_EQ(navmesh->follow.Get(), owner == Navigation ? &ceo->gameObject() : nullptr)
          << c.label << ", after " << names[step] << ": the player follows whenever the guide has it";
    }
    ASSERT_TRUE(Idle()) << c.label;
    ASSERT_EQ(car.state(), game::Car::State::Parked) << c.label;
  }
}

// Two releases in one frame (two designer events on one click), then one more from inside the
// first talk: one run, every task once and in order, and the movement handed over once each way.
TEST_F(CeoTest, SequencesReleasedTwiceInOneFrameAndFromInsideARunMakeOneRun) {
  ceo->stats = {100, 0.1f, 0.1f};
  ceo->tasksSequences = {{{TaskHere("one"), TaskHere("two")}}, {{TaskHere("three")}}, {{TaskHere("four")}}};
  int switches = 0;
  game::MovementState* last = manager->currentMovementState.Get();
  ceo->DoNextTasks();
  ceo->DoNextTasks();
  std::vector<std::string> spoken;
  bool releasedInside = false;
  StepUntil([&] {
    if (manager->currentMovementState.Get() != last) {
      ++switches;
      last = manager->currentMovementState.Get();
    }
    if (Talking() && (spoken.empty() || spoken.back() != ceo->currentTask.speech)) {
      spoken.push_back(ceo->currentTask.speech);
      if (!releasedInside) {
        releasedInside = true;
        ceo->DoNextTasks();
      }
    }
    return Idle() && !spoken.empty();
  });
  EXPECT_EQ(spoken, (std::vector<std::string>{"one", "two", "three", "four"}));
  EXPECT_EQ(ceo->currentTasksIndex, 3);
  EXPECT_EQ(switches, 2) << "to navigation at the start, back to the joystick at the end";
  EXPECT_EQ(manager->currentMovementState.Get(), movements);
  ceo->DoNextTasks();  // all released: nothing more
  tw->Step(3);
  EXPECT_TRUE(Idle());
  EXPECT_EQ(ceo->currentTasksIndex, 3);
}

// A guide hidden in the middle of its lead (walking or talking) lets the player go and its
// close-up down; shown again, it takes the player back and finishes what it was saying.
TEST_F(CeoTest, AGuideSwitchedOffMidLeadLetsThePlayerGoAndFinishesWhenBack) {
  ceo->stats = {20, 0.1f, 0.1f};
  struct Case {
    const char* label;
    bool duringTalk;
  };
  for (const Case c : {Case{"talking", true}, Case{"walking", false}}) {
    ceo->GiveTask(c.duringTalk ? TaskHere("hello there") : TaskAt(0, "hello there"));
    tw->Step(2);
    if (c.duringTalk) {
      ASSERT_GE(StepUntil([&] { return Talking(); }), 0) << c.label;
    }
    ASSERT_EQ(manager->currentMovementState.Get(), navmesh) << c.label;
    ceo->gameObject().SetActive(false);
    tw->Step(5);
    EXPECT_EQ(manager->currentMovementState.Get(), movements) << c.label << ": the player walks again";
    EXPECT_TRUE(joystick->gameObject().activeSelf()) << c.label;
    EXPECT_FALSE(closeUp->activeSelf()) << c.label;
    EXPECT_FALSE(speechBox->activeSelf()) << c.label;
    ceo->gameObject().SetActive(true);
    tw->Step(2);
    EXPECT_EQ(manager->currentMovementState.Get(), navmesh) << c.label << ": the lead goes on";
    ASSERT_GE(StepUntil([&] { return Idle(); }, 2000), 0) << c.label << ": the talk never ended";
    EXPECT_EQ(label->text, "hello there") << c.label;
    EXPECT_EQ(manager->currentMovementState.Get(), movements) << c.label;
  }
}

// A guide removed for good in the middle of a talk gives the player back for good.
TEST_F(CeoTest, AGuideDestroyedMidTalkGivesThePlayerBack) {
  ceo->stats = {20, 0.1f, 0.1f};
  ceo->GiveTask(TaskHere("hello there"));
  ASSERT_GE(StepUntil([&] { return Talking(); }), 0);
  ASSERT_EQ(manager->currentMovementState.Get(), navmesh);
  tw->world().Destroy(ceo->gameObject());
  tw->Step(3);
  EXPECT_EQ(manager->currentMovementState.Get(), movements);
  EXPECT_TRUE(joystick->gameObject().activeSelf());
  EXPECT_FALSE(closeUp->activeSelf());
  EXPECT_FALSE(speechBox->activeSelf());
  EXPECT_EQ(navmesh->follow.Get(), nullptr);
}

}  // namespace
}  // namespace movement_test

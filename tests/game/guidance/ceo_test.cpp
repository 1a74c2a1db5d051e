// The guide on the small movement floor: the player carries both movement states, the guide its
// own agent; a vantage camera shows destinations.
#include <gtest/gtest.h>

#include <climits>

#include "engine/camera/virtual_camera.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_rect.hpp"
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
    auto& shot = vcam.AddComponent<engine::VirtualCamera>();
    shot.followOffset = {0, 10, -10};  // a place seen from above, as the main camera sees the floor
    vantage.AddComponent<game::VantageController>().virtualCamera = &shot;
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
    // The condition is checked once before each step and once more at the limit, so one that
    // already holds returns 0 without stepping. Since it runs once a frame, tests also use the
    // lambda to record what they see on the way.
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

// A line is typed one character per 1 / typingSpeed after the first delay, then stays until it
// can have been read (0.06 s a character and 2 s more) or for delayAfterSpeech when that is longer.
TEST_F(CeoTest, ATypedLineStaysAtLeastAsLongAsItTakesToRead) {
  struct Case {
    const char* speech;
    int characters;
    float typingSpeed, delayBefore, delayAfter;
    double stays;  // after the last character
  };
  const Case cases[] = {
      {"0123456789", 10, 20, 0.5f, 1, 0.06 * 10 + 2},
      {"0123456789", 10, 20, 0.5f, 5, 5},                            // the designer's wait is longer
      {"caf\xC3\xA9 cr\xC3\xA8me", 10, 20, 0.5f, 1, 0.06 * 10 + 2},  // a character, not a byte
      {"", 0, 20, 0.5f, 1, 2},
  };
  for (const Case& c : cases) {
    ceo->stats = {c.typingSpeed, c.delayBefore, c.delayAfter};
    ceo->GiveTask(TaskHere(c.speech));
    ASSERT_GE(StepUntil([&] { return Talking(); }), 0);
    EXPECT_TRUE(speechBox->activeSelf());
    const double talkStart = tw->world().time.time;
    std::vector<double> shownAt;  // when each new length of text first showed
    size_t shownLength = 0;
    while (!ceo->currentTask.finishedSpeech && tw->world().time.time - talkStart < 10) {
      tw->Step();
      if (label->text.size() > shownLength) {
        shownLength = label->text.size();
        shownAt.push_back(tw->world().time.time - talkStart);
      }
    }
    const double typed = c.delayBefore + c.characters / c.typingSpeed;
    const double took = tw->world().time.time - talkStart;
    const double step = dt();
    EXPECT_GE(took, typed + c.stays - 1e-6) << c.speech;
    EXPECT_LE(took, typed + c.stays + 2 * step) << c.speech;
    ASSERT_EQ(shownAt.size(), static_cast<size_t>(c.characters)) << c.speech;
    if (c.characters > 0) {
      EXPECT_NEAR(shownAt[0], c.delayBefore + 1 / c.typingSpeed, 2 * step) << "the delay, then one character";
      EXPECT_NEAR(shownAt.back(), typed, 2 * step) << c.speech;
    }
    EXPECT_EQ(label->text, c.speech);
    tw->Step();
    EXPECT_TRUE(Idle()) << c.speech;
    EXPECT_FALSE(speechBox->activeSelf());
    EXPECT_FALSE(closeUp->activeSelf());
  }
}

TEST_F(CeoTest, TypingSpeedOfZeroOrLessShowsTheWholeTextAtOnce) {
  for (float speed : {0.0f, -5.0f}) {
    ceo->stats = {speed, 0.25f, 0.25f};
    ceo->GiveTask(TaskHere("Hello"));
    ASSERT_GE(StepUntil([&] { return Talking(); }), 0);
    const double talkStart = tw->world().time.time;
    tw->Step(static_cast<int>(0.3 / dt()));
    EXPECT_EQ(label->text, "Hello") << "speed " << speed;
    ASSERT_GE(StepUntil([&] { return Idle(); }, 400), 0) << "speed " << speed << " never finished";
    EXPECT_NEAR(tw->world().time.time - talkStart, 0.25 + 0.06 * 5 + 2, 3 * dt());
  }
}

// The player is held only while the camera shows a task's place, and never longer than
// maxHoldTime at a time: a long shot is cut, a follow ends, and the walk and the talk leave the
// player walking with the camera on them.
TEST_F(CeoTest, ThePlayerIsHeldOnlyWhileAPlaceIsShownAndAtMostThreeSeconds) {
  struct Case {
    const char* label;
    float showDuration;
    bool follow;
    double held[2];  // seconds the player stands, for each of the two tasks
  };
  const Case cases[] = {{"a short shot", 1.5f, false, {1.5, 1.5}},
                        {"a long shot is cut", 10, false, {3, 3}},
                        {"a follow ends too, the next task holds for its shot", 1, true, {3, 1}},
                        {"no shot", 0, false, {0, 0}}};
  GameObject* vantageCam = tw->world().Find("Vantage/VantageCam");
  ASSERT_NE(vantageCam, nullptr);
  for (const Case& c : cases) {
    ceo->stats = {20, 0.1f, 0.1f};
    game::CeoTask first = TaskAt(0, "first", c.follow);
    game::CeoTask second = TaskAt(2, "second");
    first.showDuration = second.showDuration = c.showDuration;
    ceo->tasksSequences = {{{first, second}}};
    ceo->currentTasksIndex = 0;
    ceo->DoNextTasks();
    std::vector<double> holds;  // length of each stretch the player stood held
    double heldSince = -1;
    std::vector<std::string> spoken;
    StepUntil([&] {
      const bool held = manager->currentMovementState.Get() == navmesh;
      const double now = tw->world().time.unscaledTime;
      if (held && heldSince < 0) heldSince = now;
      if (!held && heldSince >= 0) {
        holds.push_back(now - heldSince);
        heldSince = -1;
      }
      if (!held) {
        EXPECT_FALSE(vantageCam->activeSelf()) << c.label << ": the camera is with a free player";
        EXPECT_FALSE(closeUp->activeSelf()) << c.label;
      }
      if (Talking() && (spoken.empty() || spoken.back() != ceo->currentTask.speech))
        spoken.push_back(ceo->currentTask.speech);
      return Idle() && spoken.size() == 2;
    });
    EXPECT_EQ(spoken, (std::vector<std::string>{"first", "second"})) << c.label;
    ASSERT_EQ(holds.size(), c.held[0] > 0 ? 2u : 0u) << c.label;
    for (size_t i = 0; i < holds.size(); ++i)
      EXPECT_NEAR(holds[i], c.held[i], 2 * dt()) << c.label << ", task " << i;
    EXPECT_EQ(manager->currentMovementState.Get(), movements) << c.label;
    EXPECT_EQ(navmesh->follow.Get(), nullptr) << c.label;
  }
}

// The player walks with the joystick during the guide's walk and talk.
TEST_F(CeoTest, TheJoystickWalksThePlayerWhileTheGuideTalks) {
  ceo->stats = {5, 0.1f, 0.1f};
  ceo->GiveTask(TaskAt(0, "a line long enough to walk through"));
  ASSERT_GE(StepUntil([&] { return Talking() && manager->currentMovementState.Get() == movements; }), 0);
  const Vec3 before = PlayerPosition();
  ScriptJoystick({1, 0});
  tw->Step(static_cast<int>(0.5 / dt()));
  ClearScriptedJoystick();
  EXPECT_TRUE(Talking());
  EXPECT_GT(glm::distance(PlayerPosition(), before), 1.0f);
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
    // The loop ends on the first idle frame, so a pause in idle between the tasks would leave only
    // "one" in the list.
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
  // The guide is still idle right after GiveTask, so waiting for idle alone would return at once;
  // the flag shows that the talk has taken place.
  ASSERT_GE(StepUntil([&] { return Idle() && ceo->currentTask.finishedSpeech; }, 400), 0);
  ceo->GiveTask(ceo->currentTask);  // carries finishedSpeech = true
  ASSERT_GE(StepUntil([&] { return Talking(); }), 0);
  tw->Step(3);
  EXPECT_TRUE(Talking()) << "a finished flag left over from the last time must not end the talk";
  // Five characters at 10 per second take half a second, so after three frames the full text would
  // mean that typing was skipped.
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
  // There are three sequences, so 2 releases the last and moves on to 3, while 3, 7 and INT_MAX
  // release nothing. INT_MAX would also overflow if it were counted up before the check. Negative
  // values start at index 0 and end at 1.
  const Case cases[] = {
      {2, "third", 3},  {0, "first", 1},      {3, nullptr, 3}, {7, nullptr, 7}, {INT_MAX, nullptr, INT_MAX},
      {-4, "first", 1}, {INT_MIN, "first", 1}};
  for (const Case& c : cases) {
    // No frame is stepped in this loop, so the tasks released by one case would still be queued in
    // the next.
    ceo->tasks.clear();
    ceo->tasksSequences = {{{TaskHere("first")}}, {{TaskHere("second")}}, {{TaskHere("third")}}};
    tw->store().SetInt("inttaskIndex", c.saved);
    ceo->Load();
    // Load keeps the stored number as it is, even out of range; it is DoNextTasks that deals with
    // the range.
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
    // No case expects -99, so a missing key cannot pass for a saved index.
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

// A stage's line released while the guide still talks replaces the lines of earlier stages that
// are still waiting (the player has done those steps); the line being said finishes.
TEST_F(CeoTest, AStagesLineReplacesWaitingLinesOfStepsAlreadyDone) {
  ceo->stats = {100, 0.1f, 0.1f};
  ceo->tasksSequences = {{{TaskHere("welcome")}}, {{TaskHere("the chair")}}, {{TaskHere("the money")}}};
  ceo->DoTasks(0);
  ASSERT_GE(StepUntil([&] { return Talking(); }), 0);
  ceo->DoTasks(1);  // the player picked a customer up during the welcome
  tw->Step(5);
  ceo->DoTasks(2);  // and seated it before the welcome was read
  std::vector<std::string> spoken{ceo->currentTask.speech};
  StepUntil([&] {
    if (Talking() && spoken.back() != ceo->currentTask.speech) spoken.push_back(ceo->currentTask.speech);
    return Idle();
  });
  EXPECT_EQ(spoken, (std::vector<std::string>{"welcome", "the money"}));
  EXPECT_EQ(ceo->currentTasksIndex, 3);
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
  // The cases share one guide, office and car, so each has to finish with the lead over, the
  // office closed and the car left. In the first, closing the office gives navigation rather than
  // the joystick, because the lead is still on.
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
  // The line has 18 characters, so a lead lasts 0.2 + 1.8 + 0.2 = 2.2 s. That leaves time for the
  // steps in between, which take two frames each, before End waits for it to run out.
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
          // Nothing cuts the lead short; the guide finishes talking by itself, even while the
          // player is frozen or driving.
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
      // A frozen player has no current movement state at all, hence null. The casts give both
      // pointers their common base type, which the conditional operator needs.
      game::MovementState* expected = owner == Joystick     ? static_cast<game::MovementState*>(movements)
                                      : owner == Navigation ? static_cast<game::MovementState*>(navmesh)
                                                            : nullptr;
      EXPECT_EQ(manager->currentMovementState.Get(), expected) << c.label << ", after " << names[step];
      // The joystick object is active only while its owner has the player, so it is hidden during
      // a lead and at the office alike.
      EXPECT_EQ(joystick->gameObject().activeSelf(), owner == Joystick)
          << c.label << ", after " << names[step];
      EXPECT_EQ(navmesh->follow.Get(), owner == Navigation ? &ceo->gameObject() : nullptr)
          << c.label << ", after " << names[step] << ": the player follows whenever the guide has it";
    }
    // Stops the test here, since a lead or a drive left over would make the cases after it fail
    // for the wrong reason.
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
  EXPECT_EQ(switches, 8) << "each of the four tasks holds the player for its shot and lets go";
  EXPECT_EQ(manager->currentMovementState.Get(), movements);
  ceo->DoNextTasks();  // all released: nothing more
  tw->Step(3);
  EXPECT_TRUE(Idle());
  EXPECT_EQ(ceo->currentTasksIndex, 3);
}

// A guide held up on its way (crowded by customers in the salon, only slow here) still says its
// line, after a few seconds of walking.
TEST_F(CeoTest, AGuideKeptFromItsPlaceTalksWhereItStands) {
  guideAgent->speed = 0.2f;
  ceo->GiveTask(TaskAt(0, "from here"));
  const double start = tw->world().time.unscaledTime;
  ASSERT_GE(StepUntil([&] { return Talking(); }, 2000), 0);
  EXPECT_NEAR(tw->world().time.unscaledTime - start, game::CEO::kMaxWalkSeconds, 3 * dt());
  EXPECT_TRUE(speechBox->activeSelf());
}

// A press and release judged as a tap: a short one that stays put. Where the press goes down,
// how far it drags and how long it is held decide whether the guide sees a tap at all.
class CeoTapTest : public CeoTest {
 protected:
  engine::Input& input() { return tw->world().Service<engine::Input>(); }
  void Tap(engine::Vec2 at, engine::Vec2 drag = {0, 0}, double hold = 0.05) {
    input().PressPointer(at);
    tw->Step();
    const int frames = std::max(1, static_cast<int>(hold / dt()));
    for (int i = 0; i < frames; ++i) {
      input().MovePointer(at + drag * (static_cast<float>(i + 1) / static_cast<float>(frames)));
      tw->Step();
    }
    input().ReleasePointer();
    tw->Step();
  }
  engine::Vec2 GuideOnScreen() const {
    return engine::Vec2(camera->WorldToScreenPoint(ceo->transform().position() + Vec3(0, 1, 0)));
  }
  engine::Vec2 AwayFromTheGuide() const { return GuideOnScreen() + engine::Vec2(300, 0); }
  GameObject* VantageCam() { return tw->world().Find("Vantage/VantageCam"); }
};

TEST_F(CeoTapTest, ATapEndsTheLineOnScreenAndTheNextOneFollows) {
  ceo->stats = {10, 0.1f, 0.1f};
  ceo->tasksSequences = {{{TaskHere("a first line that takes a while"), TaskHere("second")}}};
  ceo->DoNextTasks();
  ASSERT_GE(StepUntil([&] { return Talking() && label->text.size() > 3; }), 0);
  Tap(AwayFromTheGuide());
  tw->Step();
  EXPECT_EQ(ceo->currentTask.speech, "second") << "the tapped line ended, typing or not";
  ASSERT_GE(StepUntil([&] { return label->text == "second"; }), 0);
  Tap(GuideOnScreen());  // on the guide too: a line on screen is skipped first
  tw->Step();
  EXPECT_TRUE(Idle());
  EXPECT_FALSE(speechBox->activeSelf());
}

TEST_F(CeoTapTest, ATapDuringTheShotGivesThePlayerAndTheViewBack) {
  ceo->GiveTask(TaskAt(0, "over there"));
  tw->Step(3);
  ASSERT_EQ(manager->currentMovementState.Get(), navmesh);
  ASSERT_TRUE(VantageCam()->activeSelf());
  Tap(AwayFromTheGuide());
  EXPECT_EQ(manager->currentMovementState.Get(), movements);
  EXPECT_FALSE(VantageCam()->activeSelf());
  ASSERT_GE(StepUntil([&] { return Idle(); }), 0) << "the line still comes and ends";
  EXPECT_EQ(label->text, "over there");
}

// Not taps: a drag (walking), a long press, a press on a button. The line goes on.
TEST_F(CeoTapTest, DragsLongPressesAndButtonPressesAreNoTaps) {
  GameObject& hud = tw->world().CreateObject("Hud");
  hud.AddComponent<engine::Canvas>();
  GameObject& b = tw->world().CreateObject("Button", &hud.transform());
  auto& rect = b.AddComponent<engine::UiRect>();
  rect.anchorMin = rect.anchorMax = {0, 1};
  rect.anchoredPosition = {100, -100};
  rect.sizeDelta = {120, 120};
  b.AddComponent<engine::Image>();
  b.AddComponent<engine::Button>();
  tw->Step();
  struct Case {
    const char* label;
    engine::Vec2 at, drag;
    double hold;
  };
  const Case cases[] = {{"a drag", AwayFromTheGuide(), {80, 0}, 0.1},
                        {"a long press", AwayFromTheGuide(), {0, 0}, 0.6},
                        {"a press on a button", {100, 100}, {0, 0}, 0.05}};
  ceo->stats = {5, 0.1f, 0.1f};
  for (const Case& c : cases) {
    ceo->GiveTask(TaskHere("a line that goes on for a good while"));
    ASSERT_GE(StepUntil([&] { return Talking(); }), 0);
    Tap(c.at, c.drag, c.hold);
    tw->Step();
    EXPECT_TRUE(Talking()) << c.label;
    EXPECT_FALSE(ceo->currentTask.finishedSpeech) << c.label;
    Tap(AwayFromTheGuide());
    ASSERT_GE(StepUntil([&] { return Idle(); }, 10), 0) << c.label;
  }
}

// Once the guide is quiet, a tap on its figure (or its badge) shows the last line again until it
// can have been read or is tapped away; a tap elsewhere shows nothing.
TEST_F(CeoTapTest, TappingTheQuietGuideShowsTheLastLineAgain) {
  ceo->stats = {100, 0.1f, 0.1f};
  const std::string line = "walk into a customer";
  ceo->GiveTask(TaskHere(line));
  ASSERT_GE(StepUntil([&] { return Idle(); }), 0);
  ASSERT_FALSE(speechBox->activeSelf());
  label->SetText("");

  Tap(AwayFromTheGuide());
  EXPECT_FALSE(speechBox->activeSelf()) << "a tap elsewhere shows nothing";
  Tap(GuideOnScreen());
  EXPECT_TRUE(speechBox->activeSelf());
  EXPECT_EQ(label->text, line);
  EXPECT_EQ(manager->currentMovementState.Get(), movements) << "shown again, nothing holds the player";
  const double shownAt = tw->world().time.time;
  ASSERT_GE(StepUntil([&] { return !speechBox->activeSelf(); }), 0);
  EXPECT_NEAR(tw->world().time.time - shownAt, 0.06 * line.size() + 2, 3 * dt());

  ceo->TapGuide();  // the badge
  EXPECT_TRUE(speechBox->activeSelf());
  Tap(AwayFromTheGuide());
  EXPECT_FALSE(speechBox->activeSelf()) << "tapped away";
  EXPECT_TRUE(Idle());
}

// After a restart nothing has been said in this run; the last line is that of the last sequence
// released before it.
TEST_F(CeoTapTest, AfterARestartTheGuideRepeatsTheLastLineReleasedBefore) {
  ceo->tasksSequences = {{{TaskHere("one"), TaskHere("two")}}, {{TaskHere("three")}}};
  for (const auto& [saved, expected] :
       std::vector<std::pair<int, std::string>>{{0, ""}, {1, "two"}, {2, "three"}}) {
    tw->store().SetInt("inttaskIndex", saved);
    ceo->Load();
    EXPECT_EQ(ceo->lastLine(), expected) << "saved " << saved;
  }
  ceo->TapGuide();
  EXPECT_TRUE(speechBox->activeSelf());
  EXPECT_EQ(label->text, "three");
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
  // From here on ceo and guideAgent must not be used, so the checks below read only objects that
  // outlive the guide.
  tw->world().Destroy(ceo->gameObject());
  tw->Step(3);
  EXPECT_EQ(manager->currentMovementState.Get(), movements);
  EXPECT_TRUE(joystick->gameObject().activeSelf());
  EXPECT_FALSE(closeUp->activeSelf());
  EXPECT_FALSE(speechBox->activeSelf());
  // A follow target left in place would refer to the destroyed guide.
  EXPECT_EQ(navmesh->follow.Get(), nullptr);
}

}  // namespace
}  // namespace movement_test

/*
 * Checks the on-screen texts and pop-ups, the timed showing of a place by a virtual camera, and a
 * board that turns to the main camera. Each test builds its objects in its own world and wires the
 * references by hand, as a scene would. The timed parts are checked by stepping to just before and
 * just after a deadline, so the frame length of 0.0125 s sets how exact the checks can be.
 * Overlapping calls matter most: the full-resource pop-up restarts its wait on a new call, while
 * the vantage controller lets every earlier wait run out.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine/camera/camera.hpp"
#include "engine/camera/virtual_camera.hpp"
#include "engine/core/world.hpp"
#include "game/core/camera/camera_looker.hpp"
#include "game/core/camera/vantage_controller.hpp"
#include "game/core/ui/max_resource_pop_up.hpp"
#include "game/core/ui/money_pop_up.hpp"
#include "game/core/ui/ui_manager.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;
using namespace game;

namespace {

// Counts activations of its object, to see what happened inside a single call.
struct ActivationProbe : Component {
  // A show and hide within one call leaves the object as it was, so only these counts can reveal
  // it.
  int enables = 0, disables = 0;
  void OnEnable() override { ++enables; }
  void OnDisable() override { ++disables; }
};

TEST(UiManager, MoneyTextIsPlainDecimal) {
  testing_support::TestWorld tw;
  GameObject& label = tw->CreateObject("Money");
  Text& text = label.AddComponent<Text>();
  UiManager& ui = tw->CreateObject("Ui").AddComponent<UiManager>();
  ui.moneyText = &text;
  struct Case {
    int money;
    const char* shown;
  };
  // INT_MIN is included because its positive counterpart does not fit in an int, so formatting
  // that negates first would overflow.
  for (Case c : {Case{-5, "-5"}, Case{0, "0"}, Case{1234567, "1234567"}, Case{INT_MIN, "-2147483648"}}) {
    ui.UpdateMoneyUI(c.money);
    EXPECT_EQ(text.text, c.shown);
  }
  EXPECT_EQ(UiManager::Instance(), &ui);
}

TEST(MoneyPopUp, ShowsPlusAmountAndReplacesTheTextWhileShown) {
  testing_support::TestWorld tw;
  GameObject& popUpObj = tw->CreateObject("PopUp");
  Text& text = tw->CreateObject("Value", &popUpObj.transform()).AddComponent<Text>();
  MoneyPopUp& popUp = popUpObj.AddComponent<MoneyPopUp>();
  popUp.valueTxt = &text;
  popUpObj.SetActive(false);
  popUp.PopUp(250);
  EXPECT_TRUE(popUpObj.activeSelf());
  EXPECT_EQ(text.text, "+250");
  // The second amount replaces the first and is not added to it: the text is +7, not +257.
  popUp.PopUp(7);
  EXPECT_EQ(text.text, "+7");
  tw.Advance(5);
  EXPECT_TRUE(popUpObj.activeSelf());  // nothing but Disable hides it
  popUp.Disable();
  EXPECT_FALSE(popUpObj.activeSelf());
}

class MaxResourcePopUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject& holder = tw->CreateObject("Full");
    // The text is a child of the component's object, so hiding it leaves the component itself
    // active.
    text = &tw->CreateObject("Text", &holder.transform());
    text->SetActive(false);
    popUp = &holder.AddComponent<MaxResourcePopUp>();
    popUp->textObj = text;
    tw.Step();
  }
  // Reads x only, so the tests take the scale to be uniform.
  float Scale() const { return text->transform().localScale().x; }
  testing_support::TestWorld tw;
  GameObject* text = nullptr;
  MaxResourcePopUp* popUp = nullptr;
};

TEST_F(MaxResourcePopUpTest, PopsTo1Point2ThenSettlesAt1AndHidesAfterOneSecond) {
  popUp->PopUp();
  EXPECT_TRUE(text->activeSelf());
  EXPECT_EQ(Scale(), 0.0f);
  double t = 0;
  float peak = 0;
  while (t < 0.5) {
    tw.Step();
    t += tw->fixedStep;
    // The scale is sampled once per frame and the true top may fall between two samples, hence the
    // tolerance of 0.02 below.
    peak = std::max(peak, Scale());
  }
  EXPECT_NEAR(peak, 1.2f, 0.02f);
  // One more frame absorbs the rounding in the summed time, so the settling is surely over.
  tw.Step();
  EXPECT_FLOAT_EQ(Scale(), 1.0f);
  tw.Advance(0.45);  // about 0.96 s since the call
  EXPECT_TRUE(text->activeSelf());
  tw.Advance(0.06);
  EXPECT_FALSE(text->activeSelf());
}

// Each call must restart the wait. If the first call's second still counted, the text would vanish
// around frame 80 of the 200.
TEST_F(MaxResourcePopUpTest, CallingEveryFrameKeepsItShownUntilOneSecondAfterTheLast) {
  for (int frame = 0; frame < 200; ++frame) {  // 2.5 s of calls, longer than one showing
    popUp->PopUp();
    tw.Step();
    ASSERT_TRUE(text->activeSelf()) << frame;
  }
  // The last call was one frame ago; it hides on the frame 1 s after it.
  int framesShown = 1;
  // The cap ends the loop even if the text never hides, and the check below then fails.
  while (text->activeSelf() && framesShown < 200) {
    tw.Step();
    ++framesShown;
  }
  // One second is 80 frames; the tolerance of one and a half frames accepts 79 to 81.
  EXPECT_NEAR(framesShown * tw->fixedStep, 1.0, 1.5 * tw->fixedStep);
}

class VantageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject& camObj = tw->CreateObject("ShowCam");
    probe = &camObj.AddComponent<ActivationProbe>();
    cam = &camObj.AddComponent<VirtualCamera>();
    // The camera object starts hidden, so being active later is the work of ShowPlace.
    camObj.SetActive(false);
    vantage = &tw->CreateObject("Vantage").AddComponent<VantageController>();
    vantage->virtualCamera = cam;
    a = &tw->CreateObject("PlaceA");
    b = &tw->CreateObject("PlaceB");
    tw.Step();
    // Building the scene may already have fired the hooks, so the counts restart here and cover
    // only the test's own calls.
    probe->enables = probe->disables = 0;
  }
  bool shown() const { return cam->gameObject().activeSelf(); }
  // Rounds to the nearest frame: 0.5 s gives 40, even if the division comes out just under 40 and
  // would be cut to 39.
  int Frames(double seconds) { return static_cast<int>(seconds / tw->fixedStep + 0.5); }
  testing_support::TestWorld tw;
  ActivationProbe* probe = nullptr;
  VirtualCamera* cam = nullptr;
  VantageController* vantage = nullptr;
  GameObject* a = nullptr;
  GameObject* b = nullptr;
};

TEST_F(VantageTest, ShowsThePlaceForTheDurationThenHides) {
  vantage->ShowPlace(a->transform(), 0.5f);
  EXPECT_TRUE(shown());
  EXPECT_EQ(cam->follow.Get(), a);
  EXPECT_EQ(cam->lookAt.Get(), a);
  // Checked at frame 39 and again at frame 41, which leaves one frame of slack on either side of
  // the deadline.
  tw.Step(Frames(0.5) - 1);
  EXPECT_TRUE(shown());
  tw.Step(2);
  EXPECT_FALSE(shown());
}

TEST_F(VantageTest, UnderOneMillisecondCompletesInsideTheCall) {
  vantage->ShowPlace(a->transform(), 0.0009f);
  EXPECT_FALSE(shown());
  // One enable and one disable show that the place was really shown and hidden, not skipped; with
  // no delay left behind, nothing can fire later.
  EXPECT_EQ(probe->enables, 1);
  EXPECT_EQ(probe->disables, 1);
  EXPECT_EQ(cam->follow.Get(), a);
  EXPECT_EQ(cam->lookAt.Get(), a);
  EXPECT_EQ(tw->scheduler().delayCount(), 0u);
}

// In frames, the first call ends at 80 and the second, made at 40, ends at 120. The checks fall at
// 79 and 81 for the first end, then at 118 and 121 for the second.
TEST_F(VantageTest, OverlappingCallsRetargetAtOnceAndTheFirstEndHidesEarly) {
  vantage->ShowPlace(a->transform(), 1.0f);
  tw.Step(Frames(0.5));
  vantage->ShowPlace(b->transform(), 1.0f);
  EXPECT_EQ(cam->follow.Get(), b);
  EXPECT_EQ(cam->lookAt.Get(), b);
  tw.Step(Frames(0.5) - 1);  // the first call's second is nearly over
  EXPECT_TRUE(shown());
  tw.Step(2);
  EXPECT_FALSE(shown());  // hidden although the second call still waits
  EXPECT_EQ(cam->follow.Get(), b);
  // The second call's end still hides: show it by hand and watch it go.
  cam->gameObject().SetActive(true);
  tw.Step(Frames(0.5) - 3);
  EXPECT_TRUE(shown());
  tw.Step(3);
  EXPECT_FALSE(shown());
}

TEST_F(VantageTest, DestroyingTheControllerCancelsThePendingHide) {
  vantage->ShowPlace(a->transform(), 0.2f);
  // The camera sits on another object and survives, so it stays shown for good once the pending
  // hide is cancelled.
  tw->Destroy(vantage->gameObject());
  tw.Advance(0.5);
  EXPECT_TRUE(shown());
  EXPECT_EQ(tw->scheduler().delayCount(), 0u);
}

TEST(CameraLooker, TurnsItsForwardTowardsTheMainCamera) {
  testing_support::TestWorld tw;
  GameObject& camObj = tw->CreateObject("Cam");
  camObj.tag = Camera::kMainTag;
  camObj.transform().SetPosition({0, 10, -10});
  camObj.AddComponent<Camera>();
  GameObject& board = tw->CreateObject("Board");
  board.transform().SetPosition({3, 0, 2});
  board.AddComponent<CameraLooker>();
  tw.Step(2);
  // The offset is (-3, 10, -12). A dot product of 1 between unit vectors means the same direction,
  // so a board facing away would give -1.
  const Vec3 toCamera = glm::normalize(Vec3(0, 10, -10) - Vec3(3, 0, 2));
  EXPECT_NEAR(glm::dot(board.transform().forward(), toCamera), 1.0f, 1e-4);
  EXPECT_GT(board.transform().up().y, 0.0f);  // world up kept up
}

}  // namespace

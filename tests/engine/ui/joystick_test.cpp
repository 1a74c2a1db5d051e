/*
 * Drives an on-screen joystick through simulated pointer, keyboard and scripted input, then checks
 * its direction, base and knob positions, click event and drawing. The fixture's Press, Move and
 * Release each queue one pointer change and step the world once, so a reading taken after them
 * reflects a finished frame. Directions have y up and lie within length 1, whereas pointer and
 * knob positions are screen pixels with y down.
 */
#include "engine/ui/joystick.hpp"

#include <gtest/gtest.h>

#include "engine/input/input.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

namespace {

using engine::Joystick;
using engine::Vec2;

void ExpectNear(Vec2 actual, Vec2 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// The joystick's area is the lower half of the screen: y from 360 to 720 in screen pixels.
class JoystickTest : public ui_test::UiFixture {
 protected:
  JoystickTest() {
    area = &Element("Joystick", {0, 0}, {0, 0});
    auto* r = area->GetComponent<engine::UiRect>();
    // With zero size and offset the anchors alone set the rect: 0..1280 across and 0..360 up from
    // the bottom, whose centre is (640, 540) on screen.
    r->anchorMin = {0, 0};
    r->anchorMax = {1, 0.5f};
    joystick = &area->AddComponent<Joystick>();
    // A reach of 100 pixels makes drag offsets read as hundredths: 50 pixels give 0.5.
    joystick->baseRadius = 100;
    clicks = Joystick::OnClick.Subscribe([this] { ++clickCount; });
  }
  // OnClick belongs to the class and outlives this fixture, and the callback captures this, so it
  // must be removed before the object goes away.
  ~JoystickTest() override { Joystick::OnClick.Unsubscribe(clicks); }

  engine::GameObject* area = nullptr;
  Joystick* joystick = nullptr;
  engine::SubscriptionId clicks = 0;
  int clickCount = 0;
};

TEST_F(JoystickTest, ClickEventFiresOnPressInsideItsAreaOnly) {
  struct Case {
    Vec2 press;
    bool inside;
  };
  // The edges of the area are inclusive: y 360 and x 1280 still count, while y 359 and x 1281, one
  // pixel further, do not.
  const std::vector<Case> cases = {
      {{640, 500}, true},  {{0, 360}, true},    {{1280, 720}, true},  // corners count
      {{640, 359}, false}, {{640, 100}, false}, {{1281, 500}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.press.x << "," << c.press.y);
    clickCount = 0;
    Press(c.press);
    EXPECT_EQ(clickCount, c.inside ? 1 : 0);
    EXPECT_EQ(joystick->dragging(), c.inside);
    Move(c.press + Vec2(5, 0));  // holding and moving never clicks again
    EXPECT_EQ(clickCount, c.inside ? 1 : 0);
    Release(c.press);
    EXPECT_FALSE(joystick->dragging());
  }
}

TEST_F(JoystickTest, DragGivesDirectionClampedToLengthOne) {
  struct Case {
    Vec2 offset;  // screen pixels from the press, y down
    Vec2 expected;
  };
  // Offsets are measured from the press, not from the previous move. (-30, 40) over a reach of 100
  // gives (-0.3, -0.4) once y is flipped; (300, -400) is 500 long and is cut to (0.6, 0.8).
  const std::vector<Case> cases = {
      {{50, 0}, {0.5f, 0}},        {{0, -100}, {0, 1}},         {{0, 100}, {0, -1}},
      {{-30, 40}, {-0.3f, -0.4f}}, {{300, -400}, {0.6f, 0.8f}},  // beyond the reach: length 1
  };
  const Vec2 start{400, 550};
  Press(start);
  // The press is 240 pixels left of the area's centre yet reads zero, so the default type puts its
  // base under the finger.
  ExpectNear(joystick->Direction(), {0, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset.x << "," << c.offset.y);
    Move(start + c.offset);
    ExpectNear(joystick->Direction(), c.expected);
    EXPECT_FLOAT_EQ(joystick->Horizontal(), joystick->Direction().x);
    EXPECT_FLOAT_EQ(joystick->Vertical(), joystick->Direction().y);
    EXPECT_LE(glm::length(joystick->Direction()), 1.0f + 1e-5f);
  }
  Release(start + Vec2(300, 0));
  ExpectNear(joystick->Direction(), {0, 0});
}

TEST_F(JoystickTest, TypesPlaceTheBaseDifferently) {
  struct Case {
    const char* name;
    Joystick::Type type;
    Vec2 direction;  // after a press at (300, 500) and a drag to (500, 500)
    Vec2 base;
  };
  // For Fixed, the drag ends 140 left of and 40 above the centre, beyond the reach, so the result
  // is the unit vector. For Dynamic, the finger ends 200 from the press; the 100 beyond the reach
  // moves the base from x 300 to 400.
  const std::vector<Case> cases = {
      // Fixed rests at the area's centre (640, 540); (500, 500) is left of it and a little up.
      {"fixed", Joystick::Type::Fixed, glm::normalize(Vec2(-140, 40)), {640, 540}},
      {"floating", Joystick::Type::Floating, {1, 0}, {300, 500}},
      // Dragged twice the reach: the base follows by the excess.
      {"dynamic", Joystick::Type::Dynamic, {1, 0}, {400, 500}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the press, since the press decides where the base goes.
    joystick->joystickType = c.type;
    Press({300, 500});
    Move({500, 500});
    ExpectNear(joystick->Direction(), c.direction);
    ExpectNear(joystick->baseScreenPosition(), c.base);
    Release({500, 500});
  }
}

TEST_F(JoystickTest, ReleaseZeroesDirectionAndKnobUntilTouchedAgain) {
  Press({400, 550});
  Move({450, 550});
  // Proves there is a deflection to lose; otherwise the zero checks below would pass without
  // testing anything.
  ASSERT_GT(joystick->Horizontal(), 0.4f);
  // This is the joystick's own Release, not the fixture's: the pointer stays down in the input
  // service, and the joystick must ignore it until a new press.
  joystick->Release();
  ExpectNear(joystick->Direction(), {0, 0});
  EXPECT_FALSE(joystick->dragging());
  ExpectNear(joystick->KnobScreenPosition(), joystick->baseScreenPosition());
  Move({500, 550});  // the same finger moving on does not bring it back
  ExpectNear(joystick->Direction(), {0, 0});
  Release({500, 550});
  Press({400, 550});
  Move({400, 500});
  ExpectNear(joystick->Direction(), {0, 0.5f});
}

TEST_F(JoystickTest, DeactivatingTheJoystickReleasesIt) {
  Press({400, 550});
  Move({450, 550});
  // The direction is read straight after this call with no step between, so deactivation itself
  // has to end the drag.
  area->SetActive(false);
  ExpectNear(joystick->Direction(), {0, 0});
  area->SetActive(true);
  Move({500, 550});
  ExpectNear(joystick->Direction(), {0, 0});
}

TEST_F(JoystickTest, KeysDriveItWhenNoFingerDrags) {
  struct Case {
    std::vector<std::string> keys;
    Vec2 expected;
  };
  const float d = 0.70710678f;
  const std::vector<Case> cases = {
      {{"W"}, {0, 1}},           {{"A"}, {-1, 0}},       {{"S"}, {0, -1}}, {{"D"}, {1, 0}},
      {{"Up", "Right"}, {d, d}}, {{"S", "A"}, {-d, -d}}, {{}, {0, 0}},
  };
  for (const Case& c : cases) {
    engine::RawInput raw;
    raw.keysHeld = c.keys;
    input().Feed(raw);
    world.Step();
    ExpectNear(joystick->Direction(), c.expected);
  }
  // A finger on the joystick wins over the keys.
  engine::RawInput raw;
  // W is never fed as released, so it stays held through the pointer steps below and takes over
  // again when the finger lifts.
  raw.keysHeld = {"W"};
  input().Feed(raw);
  Press({400, 550});
  Move({450, 550});
  ExpectNear(joystick->Direction(), {0.5f, 0});
  // The knob shows the keys' deflection too.
  Release({450, 550});
  // W is a full deflection up, which is 100 pixels toward smaller y on screen.
  ExpectNear(joystick->KnobScreenPosition(), joystick->baseScreenPosition() + Vec2(0, -100));
  joystick->useKeyboard = false;
  ExpectNear(joystick->Direction(), {0, 0});
}

// Four sources compete here, strongest first: the joystick's own scripted value, the input
// service's scripted value, the finger, the keys. Each is read without another step, and clearing
// both scripted values brings back the finger's 50 pixels up, still ahead of the held D.
TEST_F(JoystickTest, ScriptedValueOverridesFingerAndKeys) {
  engine::RawInput raw;
  raw.keysHeld = {"D"};
  input().Feed(raw);
  Press({400, 550});
  Move({400, 500});
  input().SetScriptedJoystick(Vec2(0, -0.25f));
  ExpectNear(joystick->Direction(), {0, -0.25f});
  joystick->SetScriptedInput(Vec2(2, 0));  // the joystick's own value comes first, clamped
  ExpectNear(joystick->Direction(), {1, 0});
  joystick->SetScriptedInput(std::nullopt);
  input().SetScriptedJoystick(std::nullopt);
  ExpectNear(joystick->Direction(), {0, 0.5f});
}

TEST_F(JoystickTest, AButtonOverTheAreaTakesThePress) {
  // It spans x 540..740 inside the joystick's area, so the first tap is over both elements and the
  // second, at x 200, over the joystick alone.
  engine::GameObject& go = Element("Button", {0, -200}, {200, 100});  // screen y 510..610
  int buttonClicks = 0;
  go.AddComponent<engine::Image>();
  go.AddComponent<engine::Button>().onClick.AddListener([&] { ++buttonClicks; });
  Tap({640, 560});
  EXPECT_EQ(buttonClicks, 1);
  EXPECT_EQ(clickCount, 0);
  Tap({200, 560});
  EXPECT_EQ(buttonClicks, 1);
  EXPECT_EQ(clickCount, 1);
}

TEST_F(JoystickTest, DrawsBaseAndKnobUnderItsCanvasGroupAlpha) {
  auto& group = area->AddComponent<engine::CanvasGroup>();
  group.alpha = 0.5f;
  Press({400, 550});
  Move({450, 550});
  const engine::UiDrawList list = Draw();
  // An ASSERT, because the indexing below would run past the end of a shorter list.
  ASSERT_EQ(list.commands.size(), 2u);
  const engine::UiDrawCommand& base = list.commands[0];
  const engine::UiDrawCommand& knob = list.commands[1];
  EXPECT_EQ(base.shape, engine::UiDrawShape::Ring);
  EXPECT_EQ(knob.shape, engine::UiDrawShape::Circle);
  ExpectNear(base.center(), {400, 550});
  ExpectNear(knob.center(), {450, 550});
  EXPECT_FLOAT_EQ(base.color.a, joystick->baseColor.a * 0.5f);
  EXPECT_FLOAT_EQ(knob.color.a, joystick->knobColor.a * 0.5f);
  group.alpha = 0;  // invisible, still pressable (a car fades it with the deflection)
  EXPECT_TRUE(Draw().commands.empty());
  Release({450, 550});
  // Clears the click counted by the first press, so the 1 below can come only from the press made
  // at alpha 0.
  clickCount = 0;
  Press({400, 550});
  EXPECT_EQ(clickCount, 1);
}

}  // namespace

/*
 * Drives a button with simulated pointer presses and counts the clicks that reach a listener. The
 * fixture builds a panel holding a button with an image, and the tests then change the button, its
 * parents or what lies over it before pressing and releasing at fixed screen points. The tint test
 * reads the colour from the draw list instead.
 */
#include "engine/ui/button.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

namespace {

using engine::Vec2;

// A 200 x 100 button in the middle of the screen: x 540..740, y 310..410 in screen pixels.
class ButtonTest : public ui_test::UiFixture {
 public:  // the case table's set-up lambdas reach in
  ButtonTest() {
    // The panel comes first because the button is parented to it, and a canvas group put on it
    // later can lock the button from above.
    panel = &Element("Panel", {0, 0}, {600, 400});
    go = &Element("Button", {0, 0}, {200, 100}, panel);
    image = &go->AddComponent<engine::Image>();
    button = &go->AddComponent<engine::Button>();
    button->onClick.AddListener([this] { ++clicks; });
  }

  engine::GameObject* panel = nullptr;
  engine::GameObject* go = nullptr;
  engine::Image* image = nullptr;
  engine::Button* button = nullptr;
  int clicks = 0;
};

const Vec2 kInside{640, 360};
// Still 10 pixels inside the x = 540 and y = 410 edges, so press and release may be at different
// points of the button.
const Vec2 kAlsoInside{550, 400};
const Vec2 kOutside{800, 360};

TEST_F(ButtonTest, ClicksOnlyOnPressAndReleaseOverItWhileItCanClick) {
  struct Case {
    const char* name;
    // Null when the case needs no change to the plain button.
    std::function<void(ButtonTest&)> setup;
    Vec2 press, release;
    int expected;
  };
  const std::vector<Case> cases = {
      {"press and release over it", nullptr, kInside, kAlsoInside, 1},
      {"released outside", nullptr, kInside, kOutside, 0},
      {"pressed outside", nullptr, kOutside, kInside, 0},
      {"component disabled", [](ButtonTest& t) { t.button->SetEnabled(false); }, kInside, kInside, 0},
      {"not interactable", [](ButtonTest& t) { t.button->interactable = false; }, kInside, kInside, 0},
      {"object inactive", [](ButtonTest& t) { t.go->SetActive(false); }, kInside, kInside, 0},
      {"locked by a canvas group above",
       [](ButtonTest& t) { t.panel->AddComponent<engine::CanvasGroup>().interactable = false; }, kInside,
       kInside, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ButtonTest& t = *this;
    // The cases share one fixture, so whatever an earlier case switched off or added is undone
    // first, and a frame runs before the next set-up.
    button->SetEnabled(true);
    button->interactable = true;
    go->SetActive(true);
    if (auto* g = panel->GetComponent<engine::CanvasGroup>()) world.Destroy(*g);
    world.Step();
    if (c.setup) c.setup(t);
    // Zeroed last, so only this case's press and release are counted.
    clicks = 0;
    Press(c.press);
    Release(c.release);
    EXPECT_EQ(clicks, c.expected);
  }
}

TEST_F(ButtonTest, DisabledBetweenPressAndReleaseDoesNotClick) {
  Press(kInside);
  EXPECT_TRUE(button->pressed());
  button->SetEnabled(false);
  Release(kInside);
  EXPECT_EQ(clicks, 0);
  button->SetEnabled(true);
  Tap(kInside);  // press and release inside one frame
  // Exactly one click in total: the interrupted press is not made up for once the button is
  // enabled again.
  EXPECT_EQ(clicks, 1);
}

// The icon covers x 620..660 and y 340..380, so the pointer lands on it and the press has to pass
// up to its parent.
TEST_F(ButtonTest, PressOnAChildReachesTheButton) {
  engine::GameObject& icon = Element("Icon", {0, 0}, {40, 40}, go);
  icon.AddComponent<engine::Image>();
  Tap(kInside);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, AnImageOnTopBlocksUnlessItsGroupLetsThePointerThrough) {
  engine::GameObject& cover = Element("Cover", {0, 0}, {1000, 600});  // drawn after the panel
  auto& coverImage = cover.AddComponent<engine::Image>();
  Tap(kInside);
  EXPECT_EQ(clicks, 0);
  auto& group = cover.AddComponent<engine::CanvasGroup>();
  group.blocksRaycasts = false;
  Tap(kInside);
  EXPECT_EQ(clicks, 1);
  // Blocking is turned back on so that the image's own flag alone lets the next tap through.
  group.blocksRaycasts = true;
  coverImage.raycastTarget = false;
  Tap(kInside);
  EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonTest, TintFollowsItsState) {
  image->color = {1, 0.5f, 1, 1};
  auto imageColor = [this] {
    const engine::UiDrawList list = Draw();
    EXPECT_EQ(list.commands.size(), 1u);
    // EXPECT_EQ does not leave the lambda on failure, so the empty list needs its own answer
    // before indexing.
    return list.commands.empty() ? engine::Color(0) : list.commands[0].color;
  };
  EXPECT_EQ(imageColor(), engine::Color(1, 0.5f, 1, 1));
  Press(kInside);
  // The tint multiplies the image's colour in the draw command and leaves image->color as it was
  // set.
  EXPECT_EQ(imageColor(), image->color * button->pressedColor);
  Release(kInside);
  button->interactable = false;
  EXPECT_EQ(imageColor(), image->color * button->disabledColor);
}

TEST_F(ButtonTest, ClickCallRespectsTheSameRules) {
  button->Click();
  EXPECT_EQ(clicks, 1);
  button->interactable = false;
  // A direct call involves no pointer, yet it still has to obey interactable, so the count stays
  // at 1.
  button->Click();
  EXPECT_EQ(clicks, 1);
}

}  // namespace

#include "engine/ui/ui_rect.hpp"

#include <gtest/gtest.h>

#include "engine/ui/layout_group.hpp"
#include "engine/ui/text.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

namespace {

using engine::UiBox;
using engine::UiRect;
using engine::Vec2;

// The tolerance of a thousandth of a unit absorbs float error from scaling and flipping.
void ExpectBox(const UiBox& actual, const UiBox& expected) {
  EXPECT_NEAR(actual.min.x, expected.min.x, 1e-3f);
  EXPECT_NEAR(actual.min.y, expected.min.y, 1e-3f);
  EXPECT_NEAR(actual.max.x, expected.max.x, 1e-3f);
  EXPECT_NEAR(actual.max.y, expected.max.y, 1e-3f);
}

struct AnchorCase {
  const char* name;
  Vec2 anchorMin, anchorMax, anchoredPosition, sizeDelta, pivot;
  UiBox expected;  // inside a parent rect (0,0)-(400,200), y up
};

// The size is the anchor span times the parent's size, plus sizeDelta. For "stretched with
// margins" that is 400 - 20 = 380 by 200 - 40 = 160, centred by its pivot, which gives (10, 20) to
// (390, 180). When both anchors meet in a point, sizeDelta is the whole size: in the upper-right
// case the pivot sits at (400 - 10, 200 - 10) and the 50 x 50 box extends left and down from it.
const std::vector<AnchorCase> kAnchorCases = {
    {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {0.5f, 0.5f}, {{150, 75}, {250, 125}}},
    {"centred and offset",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {30, -20},
     {100, 50},
     {0.5f, 0.5f},
     {{180, 55}, {280, 105}}},
    {"lower-left corner", {0, 0}, {0, 0}, {10, 20}, {100, 50}, {0, 0}, {{10, 20}, {110, 70}}},
    {"upper-right corner, pivot in its corner",
     {1, 1},
     {1, 1},
     {-10, -10},
     {50, 50},
     {1, 1},
     {{340, 140}, {390, 190}}},
    {"pivot at the upper-left",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0, 0},
     {100, 100},
     {0, 1},
     {{200, 0}, {300, 100}}},
    {"stretched over the parent", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}, {{0, 0}, {400, 200}}},
    {"stretched with margins", {0, 0}, {1, 1}, {0, 0}, {-20, -40}, {0.5f, 0.5f}, {{10, 20}, {390, 180}}},
    {"bottom bar", {0, 0}, {1, 0}, {0, 5}, {0, 30}, {0.5f, 0}, {{0, 5}, {400, 35}}},
    {"right half", {0.5f, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}, {{200, 0}, {400, 200}}},
};

TEST(UiRectPlace, AnchorsPlaceTheRectInItsParent) {
  const UiBox parent{{0, 0}, {400, 200}};
  for (const AnchorCase& c : kAnchorCases) {
    SCOPED_TRACE(c.name);
    // Place is pure arithmetic on its arguments, so this test needs no world, canvas or step.
    ExpectBox(UiRect::Place(parent, c.anchorMin, c.anchorMax, c.anchoredPosition, c.sizeDelta, c.pivot),
              c.expected);
  }
}

class UiRectTest : public ui_test::UiFixture {};

// The same table through a real canvas: a 400 x 200 parent centred on the 1280 x 720 screen sits
// at (440, 260) in canvas units; screen rects come out with y down.
TEST_F(UiRectTest, AnchorsPlaceAChildOnScreen) {
  engine::GameObject& parent = Element("Parent", {0, 0}, {400, 200});
  std::vector<UiRect*> children;
  for (const AnchorCase& c : kAnchorCases) {
    // The rect pointers are kept while more elements are created, so the second loop relies on the
    // components staying at their addresses.
    auto* r = Element(c.name, c.anchoredPosition, c.sizeDelta, &parent).GetComponent<UiRect>();
    r->anchorMin = c.anchorMin;
    r->anchorMax = c.anchorMax;
    r->pivot = c.pivot;
    children.push_back(r);
  }
  // Runs layout, which fills in screenRect; anchors and pivots have to be set before it.
  world.Step();
  ExpectBox(parent.GetComponent<UiRect>()->screenRect(), {{440, 260}, {840, 460}});
  for (size_t i = 0; i < kAnchorCases.size(); ++i) {
    const AnchorCase& c = kAnchorCases[i];
    SCOPED_TRACE(c.name);
    // The y flip swaps top and bottom, so the smaller screen y comes from the larger canvas y. For
    // "centred", canvas y 260 + 125 = 385 becomes 720 - 385 = 335.
    const Vec2 lo = ui_test::Screen(Vec2(440, 260) + Vec2(c.expected.min.x, c.expected.max.y));
    const Vec2 hi = ui_test::Screen(Vec2(440, 260) + Vec2(c.expected.max.x, c.expected.min.y));
    ExpectBox(children[i]->screenRect(), {lo, hi});
  }
}

TEST_F(UiRectTest, TransformHoldsThePivotInScreenPixelsAndMovesThroughIt) {
  engine::GameObject& ring = Element("Ring", {100, 50}, {80, 80});
  world.Step();
  // The pivot is 100 right of and 50 above the screen centre.
  EXPECT_EQ(ring.transform().position(), engine::Vec3(740, 310, 0));
  // Placing the element at a screen point through its transform (what a marker over a world
  // object does) moves it there.
  ring.transform().SetPosition({200, 600, 0});
  // The step takes the new transform position as the wanted pivot and works back to
  // anchoredPosition: x is 200 - 640 = -440, and y is (720 - 600) - 360 = -240.
  world.Step();
  auto* r = ring.GetComponent<UiRect>();
  ExpectBox(r->screenRect(), {{160, 560}, {240, 640}});
  EXPECT_NEAR(r->anchoredPosition.x, -440, 1e-3f);
  EXPECT_NEAR(r->anchoredPosition.y, -240, 1e-3f);
  // Layout alone keeps it there frame after frame.
  world.Step(3);
  // A position that was not written back into anchoredPosition would snap back on one of these
  // steps.
  ExpectBox(r->screenRect(), {{160, 560}, {240, 640}});
}

TEST_F(UiRectTest, LocalScaleScalesTheElementAndItsChildrenAboutThePivot) {
  engine::GameObject& button = Element("Button", {0, 0}, {200, 100});
  engine::GameObject& label = Element("Label", {50, 0}, {100, 40}, &button);
  auto& text = label.AddComponent<engine::Text>();
  text.text = "Buy";
  text.fontSize = 20;
  button.transform().SetLocalScale({2, 2, 1});
  world.Step();
  // 200 x 100 at scale 2 covers 400 x 200 pixels around the unmoved pivot at (640, 360).
  ExpectBox(button.GetComponent<UiRect>()->screenRect(), {{440, 260}, {840, 460}});
  // The label's centre is 50 units right of the button's pivot: 100 pixels at scale 2.
  ExpectBox(label.GetComponent<UiRect>()->screenRect(), {{640, 320}, {840, 400}});
  EXPECT_EQ(label.transform().position(), engine::Vec3(740, 360, 0));
  const engine::UiDrawList list = Draw();
  // The label's text is the only thing to paint, since the button has no image.
  ASSERT_EQ(list.commands.size(), 1u);
  // Text follows the inherited scale as well: 20 x 2 = 40.
  EXPECT_FLOAT_EQ(list.commands[0].fontSize, 40.0f);
  // Scale 0 (a pop-up before it pops) draws nothing.
  button.transform().SetLocalScale({0, 0, 1});
  // There is no step after the scale change, so the collection must pick it up itself.
  EXPECT_TRUE(Draw().commands.empty());
}

TEST_F(UiRectTest, LayoutGroupStacksActiveChildren) {
  struct Case {
    const char* name;
    engine::LayoutGroup::Direction direction;
    engine::UiAlignment alignment;
    std::vector<UiBox> expected;  // canvas units inside the group's rect (0,0)-(300,200)
  };
  // Padding leaves x 10..300 and y 0..190. Vertically, A fills 190 down to 150 and B starts 10
  // lower, at 140. Horizontally, the row is 100 + 10 + 50 = 160 wide and centred on x 155, so it
  // runs from 75 to 235, while each child is centred on y 95.
  const std::vector<Case> cases = {
      {"vertical from the top-left",
       engine::LayoutGroup::Direction::Vertical,
       engine::UiAlignment::UpperLeft,
       {{{10, 150}, {110, 190}}, {{10, 60}, {60, 140}}}},
      {"horizontal, centred",
       engine::LayoutGroup::Direction::Horizontal,
       engine::UiAlignment::MiddleCenter,
       {{{75, 75}, {175, 115}}, {{185, 55}, {235, 135}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::World w;
    // The screen matches the group's 300 x 200 rect, so canvas units equal pixels and differ from
    // screen positions just by the y flip.
    w.Service<engine::Input>().SetScreenSize({300, 200});
    auto& canvasGo = w.CreateObject("Canvas");
    canvasGo.AddComponent<engine::Canvas>();
    auto& group = w.CreateObject("Group", &canvasGo.transform());
    group.AddComponent<UiRect>().Stretch();
    auto& layout = group.AddComponent<engine::LayoutGroup>();
    layout.direction = c.direction;
    layout.childAlignment = c.alignment;
    layout.spacing = 10;
    layout.padding = {10, 0, 10, 0};  // left, right, top, bottom
    auto child = [&](const char* name, Vec2 size) -> UiRect& {
      auto& r = w.CreateObject(name, &group.transform()).AddComponent<UiRect>();
      r.sizeDelta = size;
      r.anchoredPosition = {500, 500};  // ignored under a group
      return r;
    };
    UiRect& a = child("A", {100, 40});
    // An inactive child takes no slot. Sitting between A and B, it would add an extra gap of 10 if
    // it were counted.
    w.CreateObject("Hidden", &group.transform()).AddComponent<UiRect>().gameObject().SetActive(false);
    UiRect& b = child("B", {50, 80});
    w.Step();
    auto screenOf = [](const UiBox& canvasBox) {
      // Flips about this world's height of 200, not the fixture's 720. After the flip the first
      // corner has the larger y, so the box is built through FromCorners rather than from a ready
      // min and max.
      return UiBox::FromCorners(Vec2(canvasBox.min.x, 200 - canvasBox.min.y),
                                Vec2(canvasBox.max.x, 200 - canvasBox.max.y));
    };
    ExpectBox(a.screenRect(), screenOf(c.expected[0]));
    ExpectBox(b.screenRect(), screenOf(c.expected[1]));
  }
}

TEST_F(UiRectTest, ReferenceResolutionScalesTheCanvas) {
  canvas->referenceResolution = {1920, 1080};  // same aspect as 1280 x 720: the factor is 2/3
  engine::GameObject& box = Element("Box", {300, 0}, {300, 150});
  world.Step();
  EXPECT_NEAR(canvas->ScaleFactor(ui_test::kScreen), 2.0f / 3.0f, 1e-5f);
  // The offset of 300 becomes 200 pixels and the size 300 x 150 becomes 200 x 100, so the box is
  // centred on (840, 360).
  ExpectBox(box.GetComponent<UiRect>()->screenRect(), {{740, 310}, {940, 410}});
  EXPECT_NEAR(box.GetComponent<UiRect>()->pixelsPerUnit(), 2.0f / 3.0f, 1e-5f);
  // A wider screen with match 0 (follow the width) grows with the width alone.
  canvas->matchWidthOrHeight = 0;
  // The width gives 3840 / 1920 = 2. The size is passed in, so neither the fixture's screen nor a
  // step is involved.
  EXPECT_NEAR(canvas->ScaleFactor({3840, 1080}), 2.0f, 1e-5f);
  canvas->matchWidthOrHeight = 1;
  // Match 1 follows the height: 1080 / 1080 = 1.
  EXPECT_NEAR(canvas->ScaleFactor({3840, 1080}), 1.0f, 1e-5f);
}

// A phone's page draws several pixels to a layout unit: the screen scale multiplies every screen
// canvas's own factor, and a reference resolution is matched against the screen in layout units.
TEST_F(UiRectTest, ScreenScaleMultipliesTheCanvasFactor) {
  engine::GameObject& box = Element("Box", {300, 0}, {300, 150});
  ui().SetScreenScale(2.0f);
  world.Step();
  ExpectBox(box.GetComponent<UiRect>()->screenRect(), {{940, 210}, {1540, 510}});
  EXPECT_NEAR(box.GetComponent<UiRect>()->pixelsPerUnit(), 2.0f, 1e-5f);
  // 1280 x 720 pixels at 2 per unit is a 640 x 360 layout: a third of 1920 x 1080, times 2.
  canvas->referenceResolution = {1920, 1080};
  world.Step();
  ExpectBox(box.GetComponent<UiRect>()->screenRect(), {{740, 310}, {940, 410}});
  // A scale of 0 or less is no scale: one pixel per unit again.
  canvas->referenceResolution = {0, 0};
  ui().SetScreenScale(0.0f);
  world.Step();
  EXPECT_NEAR(box.GetComponent<UiRect>()->pixelsPerUnit(), 1.0f, 1e-5f);
}

}  // namespace

/*
 * Builds small UI trees and checks the flat list of draw commands collected from them: count,
 * paint order, shape, position, colour, fill and text. Draw collects straight from the current
 * state, so these tests change a field and draw again without stepping the world. Commands appear
 * in paint order, so a later one covers an earlier one. World-space canvases also need a
 * projection function and are left out when there is none; the last test sets fields by name and
 * clones an element before drawing.
 */
#include "engine/ui/ui_draw_list.hpp"

#include <gtest/gtest.h>

#include "engine/core/field_codec.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/register_ui_types.hpp"
#include "engine/ui/text.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

namespace {

using engine::UiDrawCommand;
using engine::UiDrawShape;
using engine::UiFillMethod;
using engine::Vec2;

class UiDrawListTest : public ui_test::UiFixture {
 protected:
  // Puts an image at the centre of its parent, or of the fixture's canvas when parent is null, so
  // a default one covers (590, 310) to (690, 410) on screen.
  engine::Image& AddImage(const std::string& name, engine::GameObject* parent = nullptr,
                          Vec2 size = {100, 100}) {
    return Element(name, {0, 0}, size, parent).AddComponent<engine::Image>();
  }
};

TEST_F(UiDrawListTest, ImageFillAmountsReachTheDrawList) {
  struct Case {
    UiFillMethod method;
    float set;
    float expected;
  };
  // Amounts are clamped to 0..1, so 1.7 becomes 1 and -0.5 becomes 0. With None the stored amount
  // is ignored and the command carries 1.
  const std::vector<Case> cases = {
      {UiFillMethod::Horizontal, 0.3f, 0.3f}, {UiFillMethod::Radial360, 0.75f, 0.75f},
      {UiFillMethod::Radial360, 1.7f, 1.0f},  {UiFillMethod::Horizontal, -0.5f, 0.0f},
      {UiFillMethod::None, 0.3f, 1.0f},  // an unfilled image is drawn whole
  };
  engine::Image& image = AddImage("Bar");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.method) << " " << c.set);
    image.fillMethod = c.method;
    image.SetFillAmount(c.set);
    const engine::UiDrawList list = Draw();
    ASSERT_EQ(list.commands.size(), 1u);
    EXPECT_EQ(list.commands[0].fillMethod, c.method);
    EXPECT_FLOAT_EQ(list.commands[0].fillAmount, c.expected);
  }
  // Raising it step by step stops at full, as a progress ring expects.
  image.SetFillAmount(0.9f);
  // 0.9 + 0.2 would be 1.1. Reading the getter shows that the stored amount is clamped too, not
  // just the one in the draw command.
  image.SetFillAmount(image.fillAmount() + 0.2f);
  EXPECT_FLOAT_EQ(image.fillAmount(), 1.0f);
}

TEST_F(UiDrawListTest, CanvasGroupAlphaMultipliesDownTheTree) {
  engine::GameObject& outer = Element("Outer", {0, 0}, {400, 400});
  engine::GameObject& inner = Element("Inner", {0, 0}, {200, 200}, &outer);
  engine::Image& image = AddImage("Dot", &inner);
  image.color.a = 0.5f;
  auto& outerGroup = outer.AddComponent<engine::CanvasGroup>();
  auto& innerGroup = inner.AddComponent<engine::CanvasGroup>();
  struct Case {
    float outer, inner;
    bool innerEnabled;
    float expected;  // the image's final alpha; 0 means not drawn
  };
  // The final alpha is the image's own 0.5 times each enabled group above it: 0.5 x 0.5 x 0.4 =
  // 0.1. Disabling the inner group takes its 0.4 out and leaves 0.25. An outer alpha of 2 counts
  // as 1.
  const std::vector<Case> cases = {
      {1, 1, true, 0.5f},         {0.5f, 0.4f, true, 0.1f},
      {0.5f, 0.4f, false, 0.25f}, {2, 1, true, 0.5f},  // alpha is kept within 0..1
      {0, 1, true, 0.0f},                              // fully faded: nothing to paint
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.outer << " x " << c.inner);
    outerGroup.alpha = c.outer;
    innerGroup.alpha = c.inner;
    innerGroup.SetEnabled(c.innerEnabled);
    const engine::UiDrawList list = Draw();
    // A fully faded image must yield no command at all, rather than one with zero alpha.
    if (c.expected == 0.0f) {
      EXPECT_TRUE(list.commands.empty());
    } else {
      ASSERT_EQ(list.commands.size(), 1u);
      EXPECT_FLOAT_EQ(list.commands[0].color.a, c.expected);
    }
  }
}

TEST_F(UiDrawListTest, InactiveOrDisabledElementsAreSkipped) {
  engine::GameObject& panel = Element("Panel", {0, 0}, {400, 400});
  panel.AddComponent<engine::Image>().color = {1, 0, 0, 1};
  engine::Image& child = AddImage("Child", &panel);
  child.color = {0, 1, 0, 1};
  engine::Image& sibling = AddImage("Sibling");
  sibling.color = {0, 0, 1, 1};
  // Draws afresh on each call, so it sees changes made since the last one; the colours tell which
  // elements were painted and in what order. The temporary draw list lives through the loop
  // because binding to its member extends its lifetime.
  auto colors = [this] {
    std::vector<engine::Color> out;
    for (const UiDrawCommand& c : Draw().commands) out.push_back(c.color);
    return out;
  };
  using C = engine::Color;
  EXPECT_EQ(colors(), (std::vector<C>{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}}));  // children over parents
  panel.SetActive(false);                                                           // takes its subtree along
  EXPECT_EQ(colors(), (std::vector<C>{{0, 0, 1, 1}}));
  panel.SetActive(true);
  // Disables just the image component, unlike SetActive above, which takes out an object and its
  // subtree. The panel and the sibling are still painted.
  child.SetEnabled(false);
  EXPECT_EQ(colors(), (std::vector<C>{{1, 0, 0, 1}, {0, 0, 1, 1}}));
  canvas->SetEnabled(false);
  EXPECT_TRUE(colors().empty());
}

TEST_F(UiDrawListTest, SpriteNamesHintTheShape) {
  struct Case {
    const char* sprite;
    UiDrawShape shape;
  };
  // Names match by a part of the word and without regard to case: "knob_circle" and "Circle" both
  // give a circle. When two hints appear, as in "circle_ring", the ring wins.
  const std::vector<Case> cases = {
      {"", UiDrawShape::Rect},
      {"panel", UiDrawShape::Rect},
      {"Circle", UiDrawShape::Circle},
      {"knob_circle", UiDrawShape::Circle},
      {"cooldown_ring", UiDrawShape::Ring},
      {"circle_ring", UiDrawShape::Ring},
      {"RoundedBox", UiDrawShape::RoundedRect},
  };
  engine::Image& image = AddImage("Shape", nullptr, {100, 60});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sprite);
    image.sprite = c.sprite;
    const engine::UiDrawList list = Draw();
    ASSERT_EQ(list.commands.size(), 1u);
    EXPECT_EQ(list.commands[0].shape, c.shape);
    // The shape hint leaves the box alone: 100 x 60 around the screen centre (640, 360) starts at
    // (590, 330).
    EXPECT_EQ(list.commands[0].min, Vec2(590, 330));
    EXPECT_EQ(list.commands[0].size, Vec2(100, 60));
  }
}

TEST_F(UiDrawListTest, TextCarriesSizeColourAndAlignment) {
  auto& text = Element("Money", {0, 0}, {200, 50}).AddComponent<engine::Text>();
  text.text = "125";
  text.fontSize = 30;
  text.color = {1, 1, 0, 1};
  struct Case {
    engine::UiAlignment alignment;
    Vec2 anchor;  // box (540, 335)-(740, 385)
  };
  // Anchors are screen pixels with y down, so UpperLeft takes the smaller y, 335, and LowerRight
  // the larger, 385.
  const std::vector<Case> cases = {
      {engine::UiAlignment::MiddleCenter, {640, 360}},
      {engine::UiAlignment::UpperLeft, {540, 335}},
      {engine::UiAlignment::LowerRight, {740, 385}},
      {engine::UiAlignment::MiddleLeft, {540, 360}},
  };
  for (const Case& c : cases) {
    text.alignment = c.alignment;
    const engine::UiDrawList list = Draw();
    ASSERT_EQ(list.commands.size(), 1u);
    const UiDrawCommand& cmd = list.commands[0];
    EXPECT_EQ(cmd.shape, UiDrawShape::Text);
    EXPECT_EQ(cmd.text, "125");
    EXPECT_FLOAT_EQ(cmd.fontSize, 30);
    EXPECT_EQ(cmd.color, engine::Color(1, 1, 0, 1));
    EXPECT_EQ(cmd.textAnchor(), c.anchor);
  }
  // Empty text gives no command, so code that walks the list meets no blank text entries here.
  text.text.clear();
  EXPECT_TRUE(Draw().commands.empty());
}

// A camera on the -Z side looking at +Z, 100 pixels per world unit, nothing behind it.
std::optional<Vec2> Project(engine::Vec3 p) {
  // An empty result tells the collector that the point cannot be shown, and the canvas is then
  // skipped.
  if (p.z <= 0.0f) return std::nullopt;
  // World y points up and screen y down, hence the minus: (2, 1, 5) lands on (840, 260). There is
  // no division by depth, so sizes do not change with z and the expected numbers stay simple.
  return Vec2(640 + p.x * 100, 360 - p.y * 100);
}

TEST_F(UiDrawListTest, WorldCanvasIsProjectedAndCanvasesPaintInModeOrder) {
  auto& worldGo = world.CreateObject("PriceBox");
  worldGo.transform().SetPosition({2, 1, 5});
  // One canvas unit becomes 0.01 world units, which the projection turns into one pixel. The
  // 100-unit fill is therefore 100 pixels wide.
  worldGo.transform().SetLocalScale({0.01f, 0.01f, 0.01f});
  auto& worldCanvas = worldGo.AddComponent<engine::Canvas>();
  worldCanvas.renderMode = engine::Canvas::RenderMode::WorldSpace;
  worldGo.AddComponent<engine::UiRect>().sizeDelta = {200, 100};
  auto& fill = Element("Fill", {0, 0}, {100, 100}, &worldGo).AddComponent<engine::Image>();
  fill.color = {0, 1, 0, 1};
  auto& label = Element("Price", {0, 0}, {200, 100}, &worldGo).AddComponent<engine::Text>();
  label.text = "40";
  label.fontSize = 50;

  // Painted before the world canvas in the hierarchy, but overlays come last.
  AddImage("Overlay").color = {1, 0, 0, 1};
  // Created last, after the overlay's image, yet it must paint between the world canvas and the
  // overlay: the render mode decides the order, not creation.
  auto& panelGo = world.CreateObject("Panel");
  auto& camCanvas = panelGo.AddComponent<engine::Canvas>();
  camCanvas.renderMode = engine::Canvas::RenderMode::CameraCanvas;
  camCanvas.worldCamera = &panelGo.AddComponent<engine::CanvasGroup>();  // any component stands for a camera
  camCanvas.planeDistance = 3;
  Element("PanelBack", {0, 0}, {50, 50}, &panelGo).AddComponent<engine::Image>().color = {0, 0, 1, 1};

  const engine::UiDrawList list = Draw(Project);
  ASSERT_EQ(list.commands.size(), 4u);
  // World: a 1 x 1 world-unit square at (2, 1) is 100 x 100 pixels around (840, 260).
  EXPECT_EQ(list.commands[0].color, engine::Color(0, 1, 0, 1));
  EXPECT_NEAR(list.commands[0].min.x, 790, 1e-3f);
  EXPECT_NEAR(list.commands[0].min.y, 210, 1e-3f);
  EXPECT_NEAR(list.commands[0].size.x, 100, 1e-3f);
  EXPECT_EQ(list.commands[1].shape, UiDrawShape::Text);
  EXPECT_NEAR(list.commands[1].fontSize, 50, 1e-3f);  // 50 units of 0.01 world units, 100 px per unit
  EXPECT_EQ(list.commands[2].color, engine::Color(0, 0, 1, 1));  // camera canvas
  EXPECT_EQ(list.commands[3].color, engine::Color(1, 0, 0, 1));  // overlay

  // Behind the camera, or with no projection at all, the world canvas is left out.
  worldGo.transform().SetPosition({2, 1, -5});
  // Both world commands, the fill and the label, drop out together. The camera canvas and the
  // overlay remain, and the draw without a projection below shows that neither of them needs one.
  EXPECT_EQ(Draw(Project).commands.size(), 2u);
  worldGo.transform().SetPosition({2, 1, 5});
  EXPECT_EQ(Draw().commands.size(), 2u);
}

// A board by an edge, or under the top band the screen's own overlays use, slides to lie whole
// inside the margins; one wholly off screen stays there; one too tall shrinks about its point.
TEST_F(UiDrawListTest, AWorldCanvasKeptOnScreenSlidesInsideItsMarginsAndShrinksToItsHeight) {
  auto& go = world.CreateObject("Board");
  go.transform().SetLocalScale({0.01f, 0.01f, 0.01f});
  auto& canvas = go.AddComponent<engine::Canvas>();
  canvas.renderMode = engine::Canvas::RenderMode::WorldSpace;
  canvas.keepOnScreen = true;
  // The second value is the top margin: the board under the band ends up with its upper edge at y
  // 120.
  canvas.screenMargin = {10, 120, 10, 10};
  go.AddComponent<engine::UiRect>().sizeDelta = {200, 100};
  auto& back = Element("Back", {0, 0}, {200, 100}, &go).AddComponent<engine::Image>();
  back.color = {0, 1, 0, 1};
  struct Case {
    const char* name;
    engine::Vec3 at;
    float maxHeight;
    Vec2 min, size;
  };
  // 100 px a world unit around (640, 360): a 2 x 1 unit board is 200 x 100 pixels.
  const Case cases[] = {
      {"in the middle", {0, 0, 5}, 0, {540, 310}, {200, 100}},
      {"past the right edge", {6, 0, 5}, 0, {1070, 310}, {200, 100}},
      {"under the top band", {0, 2.8f, 5}, 0, {540, 120}, {200, 100}},
      {"wholly off to the right", {20, 0, 5}, 0, {2540, 310}, {200, 100}},
      {"too tall", {0, 0, 5}, 50, {590, 335}, {100, 50}},
  };
  for (const Case& c : cases) {
    go.transform().SetPosition(c.at);
    // 0 sets no limit. With 50, the 100-pixel board is scaled by 0.5 in both directions about its
    // centre, giving 100 x 50 from (590, 335).
    canvas.maxScreenHeight = c.maxHeight;
    const engine::UiDrawList list = Draw(Project);
    ASSERT_EQ(list.commands.size(), 1u) << c.name;
    EXPECT_NEAR(list.commands[0].min.x, c.min.x, 1e-2f) << c.name;
    EXPECT_NEAR(list.commands[0].min.y, c.min.y, 1e-2f) << c.name;
    EXPECT_NEAR(list.commands[0].size.x, c.size.x, 1e-2f) << c.name;
    EXPECT_NEAR(list.commands[0].size.y, c.size.y, 1e-2f) << c.name;
  }
}

TEST_F(UiDrawListTest, SortingOrderPutsAnOverlayOnTop) {
  auto& topGo = world.CreateObject("Top");
  // The fixture's canvas keeps its default order. Its image is added after this one but must still
  // come first in the list, because the canvas with the higher order paints later.
  topGo.AddComponent<engine::Canvas>().sortingOrder = 5;
  Element("TopImage", {0, 0}, {10, 10}, &topGo).AddComponent<engine::Image>().color = {1, 0, 0, 1};
  AddImage("Bottom").color = {0, 1, 0, 1};
  const engine::UiDrawList list = Draw();
  ASSERT_EQ(list.commands.size(), 2u);
  EXPECT_EQ(list.commands[0].color, engine::Color(0, 1, 0, 1));
  EXPECT_EQ(list.commands[1].color, engine::Color(1, 0, 0, 1));
}

TEST_F(UiDrawListTest, RegisteredFieldsLoadByNameAndSurviveAClone) {
  // The types have to be registered before WriteField can find their fields by name.
  engine::RegisterUiTypes();
  engine::GameObject& go = Element("Bar", {10, 20}, {100, 30});
  auto& image = go.AddComponent<engine::Image>();
  auto& button = go.AddComponent<engine::Button>();
  engine::LoadContext ctx;
  engine::WriteField(image, "fillMethod", "Horizontal", ctx);
  engine::WriteField(image, "fillAmount", 0.25, ctx);
  engine::WriteField(image, "sprite", "rounded", ctx);
  engine::WriteField(button, "interactable", false, ctx);
  EXPECT_EQ(image.fillMethod, UiFillMethod::Horizontal);
  // An unknown enum name throws and must leave the earlier value in place; the Horizontal checks
  // in the loop below would fail otherwise.
  EXPECT_THROW(engine::WriteField(image, "fillMethod", "Sideways", ctx), engine::LoadError);

  engine::GameObject& copy = world.Instantiate(go, &canvas->transform());
  // The copy starts at the same place as its source, so this shift tells the two apart. The canvas
  // is unscaled, so 200 units show up as 200 pixels between the two commands.
  copy.GetComponent<engine::UiRect>()->anchoredPosition.x += 200;
  const engine::UiDrawList list = Draw();
  ASSERT_EQ(list.commands.size(), 2u);
  for (const UiDrawCommand& c : list.commands) {
    // The shape comes from the sprite name "rounded", so this shows that the name was loaded and
    // copied as well.
    EXPECT_EQ(c.shape, UiDrawShape::RoundedRect);
    EXPECT_EQ(c.fillMethod, UiFillMethod::Horizontal);
    EXPECT_FLOAT_EQ(c.fillAmount, 0.25f);
  }
  EXPECT_FLOAT_EQ(list.commands[1].min.x - list.commands[0].min.x, 200);
  EXPECT_FALSE(copy.GetComponent<engine::Button>()->interactable);
}

}  // namespace

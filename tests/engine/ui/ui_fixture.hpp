#pragma once
// A headless world with one screen-overlay canvas on a 1280 x 720 screen, and helpers that drive
// the pointer the way a player would: between frames, through Input.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_draw_list.hpp"
#include "engine/ui/ui_pass.hpp"
#include "engine/ui/ui_rect.hpp"
#include "engine/ui/ui_system.hpp"

namespace ui_test {

inline const engine::Vec2 kScreen{1280.0f, 720.0f};

class UiFixture : public ::testing::Test {
 protected:
  UiFixture() {
    input().SetScreenSize(kScreen);
    canvas = &world.CreateObject("Hud").AddComponent<engine::Canvas>();
  }

  engine::Input& input() { return world.Service<engine::Input>(); }
  engine::UiSystem& ui() { return world.Service<engine::UiSystem>(); }

  // A UI element under `parent` (the canvas when null), sized and placed in canvas units.
  engine::GameObject& Element(const std::string& name, engine::Vec2 anchoredPosition, engine::Vec2 size,
                              engine::GameObject* parent = nullptr) {
    engine::GameObject& go = world.CreateObject(name, parent ? &parent->transform() : &canvas->transform());
    auto& r = go.AddComponent<engine::UiRect>();
    r.anchoredPosition = anchoredPosition;
    r.sizeDelta = size;
    return go;
  }

  void Press(engine::Vec2 p) {
    input().PressPointer(p);
    world.Step();
  }
  void Move(engine::Vec2 p) {
    input().MovePointer(p);
    world.Step();
  }
  void Release(engine::Vec2 p) {
    input().ReleasePointer(p);
    world.Step();
  }
  void Tap(engine::Vec2 p) {
    input().PressPointer(p);
    input().ReleasePointer(p);
    world.Step();
  }

  engine::UiDrawList Draw(const engine::WorldToScreenFn& project = {}) {
    engine::UiDrawList list;
    engine::CollectUiDrawList(world, kScreen, project, list);
    return list;
  }

  engine::World world;
  engine::Canvas* canvas = nullptr;
};

// The screen point of a canvas point (an unscaled overlay: y flips about the screen height).
inline engine::Vec2 Screen(engine::Vec2 canvasPoint) { return {canvasPoint.x, kScreen.y - canvasPoint.y}; }

}  // namespace ui_test

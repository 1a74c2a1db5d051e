#pragma once
// Lines up the active children of its UiRect one after another (top to bottom, or left to right)
// at their own sizes, `spacing` apart, inside the rect less its padding; the block of children is
// placed by `childAlignment`. Children laid out by a group ignore their anchors and positions.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/ui/ui_box.hpp"

namespace engine {

class LayoutGroup : public Component {
 public:
  enum class Direction : uint8_t { Vertical, Horizontal };

  Direction direction = Direction::Vertical;
  float spacing = 0.0f;
  Vec4 padding{0.0f};  // left, right, top, bottom
  UiAlignment childAlignment = UiAlignment::UpperLeft;

  // The rects of children of the given sizes inside `area` (canvas units, y up).
  void Arrange(const UiBox& area, const Vec2* sizes, size_t count, UiBox* out) const;
};

}  // namespace engine

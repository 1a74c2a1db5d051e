#pragma once
// What the UI pass hands the renderer: plain draw commands in screen pixels (origin top-left,
// y down), in painting order (later commands on top). Colours carry their final alpha, canvas
// groups included; nothing here refers back to scene objects.
//
// Mapping to painted shapes:
//   Rect, RoundedRect   fillMethod None: a filled rect; Horizontal: its left `fillAmount` part;
//                       Radial360: a pie of `fillAmount`, clockwise from the top, in the box.
//   Circle              a disc inscribed in the box (Radial360 fills it as a pie).
//   Ring                a circle outline `thickness` wide inside the box (Radial360: an arc).
//   Text                `text` at textAnchor(): the point `align` of the box, which is also the
//                       point of the text's own box that sits there.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

enum class UiFillMethod : uint8_t { None, Horizontal, Radial360 };

enum class UiDrawShape : uint8_t { Rect, RoundedRect, Circle, Ring, Text };

struct UiDrawCommand {
  UiDrawShape shape = UiDrawShape::Rect;
  Vec2 min{0.0f};   // top-left, pixels
  Vec2 size{0.0f};  // pixels
  Color color{1.0f};
  UiFillMethod fillMethod = UiFillMethod::None;
  float fillAmount = 1.0f;  // 0..1
  float rounding = 0.0f;    // RoundedRect corner radius, pixels
  float thickness = 0.0f;   // Ring line width, pixels
  std::string text;
  float fontSize = 0.0f;  // pixels
  Vec2 align{0.5f};       // Text: 0 left/top .. 1 right/bottom

  Vec2 center() const { return min + size * 0.5f; }
  float radius() const { return 0.5f * std::min(size.x, size.y); }
  Vec2 textAnchor() const { return min + size * align; }
};

struct UiDrawList {
  std::vector<UiDrawCommand> commands;
  void Clear() { commands.clear(); }
};

}  // namespace engine

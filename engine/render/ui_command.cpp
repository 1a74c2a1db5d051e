/*
 * Builds UI draw commands by value: each factory gets the common fields from one helper, then
 * stores its own arguments and leaves the other fields at the struct's defaults. Nothing is drawn
 * or range-checked here.
 */
#include "engine/render/ui_command.hpp"

#include <utility>

namespace engine {

namespace {

// What every command has: its shape, where it sits and its colour.
UiCommand Make(UiShape shape, glm::vec2 position, glm::vec4 color) {
  // Starts from the member defaults, so secondaryColor, which no factory sets, stays black at 0.75
  // alpha.
  UiCommand c;
  c.shape = shape;
  c.position = position;
  c.color = color;
  return c;
}

}  // namespace

UiCommand UiCommand::Rect(glm::vec2 topLeft, glm::vec2 size, glm::vec4 color, float rounding) {
  UiCommand c = Make(UiShape::Rect, topLeft, color);
  c.size = size;
  // thickness stays 0, so a border appears only if the caller sets it on the returned command.
  c.rounding = rounding;
  return c;
}

UiCommand UiCommand::Circle(glm::vec2 centre, float radius, glm::vec4 color) {
  UiCommand c = Make(UiShape::Circle, centre, color);
  c.radius = radius;
  return c;
}

UiCommand UiCommand::Ring(glm::vec2 centre, float radius, float thickness, glm::vec4 color) {
  UiCommand c = Make(UiShape::Ring, centre, color);
  c.radius = radius;
  c.thickness = thickness;
  return c;
}

UiCommand UiCommand::RadialFill(glm::vec2 centre, float radius, float fill, glm::vec4 color,
                                float innerRadius) {
  UiCommand c = Make(UiShape::RadialFill, centre, color);
  c.radius = radius;
  c.innerRadius = innerRadius;
  // Stored unclamped; 0.25 means a quarter turn, from the top to the right.
  c.fill = fill;
  return c;
}

UiCommand UiCommand::HorizontalFill(glm::vec2 topLeft, glm::vec2 size, float fill, glm::vec4 color,
                                    float rounding) {
  UiCommand c = Make(UiShape::HorizontalFill, topLeft, color);
  c.size = size;
  c.fill = fill;
  c.rounding = rounding;
  return c;
}

UiCommand UiCommand::Text(glm::vec2 anchor, std::string text, float fontSize, glm::vec4 color,
                          glm::vec2 align, TextEffect effect) {
  UiCommand c = Make(UiShape::Text, anchor, color);
  // The parameter is already this function's own string, so moving it saves a second copy.
  c.text = std::move(text);
  c.fontSize = fontSize;
  c.align = align;
  c.effect = effect;
  return c;
}

}  // namespace engine

/*
 * Builds UiCommands by value: each factory starts from the defaults, sets the shape tag and stores
 * its arguments unchecked, so the caller can still adjust the result before queuing it.
 */
#include "engine/render/ui_command.hpp"

#include <utility>

namespace engine {

// Thickness stays 0, so there is no border until the caller sets one.
UiCommand UiCommand::Rect(glm::vec2 topLeft, glm::vec2 size, glm::vec4 color, float rounding) {
  UiCommand c;
  c.shape = UiShape::Rect;
  c.position = topLeft;
  c.size = size;
  c.color = color;
  c.rounding = rounding;
  return c;
}

UiCommand UiCommand::Circle(glm::vec2 centre, float radius, glm::vec4 color) {
  UiCommand c;
  c.shape = UiShape::Circle;
  c.position = centre;
  c.radius = radius;
  c.color = color;
  return c;
}

UiCommand UiCommand::Ring(glm::vec2 centre, float radius, float thickness, glm::vec4 color) {
  UiCommand c;
  c.shape = UiShape::Ring;
  c.position = centre;
  c.radius = radius;
  c.thickness = thickness;
  c.color = color;
  return c;
}

// A radius of 40, innerRadius of 30 and fill of 0.25 describe a quarter ring 10 pixels wide.
UiCommand UiCommand::RadialFill(glm::vec2 centre, float radius, float fill, glm::vec4 color,
                                float innerRadius) {
  UiCommand c;
  c.shape = UiShape::RadialFill;
  c.position = centre;
  c.radius = radius;
  c.innerRadius = innerRadius;
  c.fill = fill;
  c.color = color;
  return c;
}

UiCommand UiCommand::HorizontalFill(glm::vec2 topLeft, glm::vec2 size, float fill, glm::vec4 color,
                                    float rounding) {
  UiCommand c;
  c.shape = UiShape::HorizontalFill;
  c.position = topLeft;
  c.size = size;
  c.fill = fill;
  c.color = color;
  c.rounding = rounding;
  return c;
}

// Wrapping stays off and secondaryColor keeps its default unless the caller changes them
// afterwards.
UiCommand UiCommand::Text(glm::vec2 anchor, std::string text, float fontSize, glm::vec4 color,
                          glm::vec2 align, TextEffect effect) {
  UiCommand c;
  c.shape = UiShape::Text;
  c.position = anchor;
  // The parameter is already this function's own string, so moving it saves a second copy.
  c.text = std::move(text);
  c.fontSize = fontSize;
  c.color = color;
  c.align = align;
  c.effect = effect;
  return c;
}

}  // namespace engine

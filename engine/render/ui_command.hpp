#pragma once
// One UI draw command in screen pixels (origin top-left, y down). The UI module turns canvases,
// images, labels and the joystick into a list of these each frame; the renderer paints them in
// order through Dear ImGui's draw lists, over the 3D scene and under any debug panel.
//
//   frame.ui.push_back(UiCommand::Rect({20, 20}, {200, 60}, {1, 1, 1, 0.8f}, 12));    // panel
//   frame.ui.push_back(UiCommand::RadialFill({400, 300}, 40, 0.25f, {0.3f, 0.8f, 0.5f, 1}, 30));
//   frame.ui.push_back(UiCommand::Text({640, 80}, "$120", 48, {1, 1, 1, 1}));             // centred
#include <cstdint>
#include <string>

#include <glm/glm.hpp>

namespace engine {

enum class UiShape : std::uint8_t {
  Rect,            // filled rect, optionally rounded, optionally with a border
  Circle,          // filled disc
  Ring,            // circle outline of some thickness (joystick base)
  RadialFill,      // pie (innerRadius 0) or ring sector, filling clockwise from the top
  HorizontalFill,  // the left `fill` part of a (rounded) rect
  Text,
};

enum class TextEffect : std::uint8_t { None, Shadow, Outline };

struct UiCommand {
  UiShape shape = UiShape::Rect;
  glm::vec2 position{0.0f};  // Rect, HorizontalFill: top-left. Circle, Ring, RadialFill: centre. Text: anchor
  glm::vec2 size{0.0f};      // Rect, HorizontalFill: width and height
  float radius = 0.0f;       // Circle, Ring, RadialFill: outer radius
  float innerRadius = 0.0f;  // RadialFill: 0 for a pie
  float thickness = 0.0f;    // Ring line width; Rect border width (0: none)
  float rounding = 0.0f;     // Rect, HorizontalFill corner radius
  float fill = 1.0f;         // RadialFill, HorizontalFill: 0..1
  glm::vec4 color{1.0f};     // RGBA 0..1, alpha blends
  glm::vec4 secondaryColor{0.0f, 0.0f, 0.0f, 0.75f};  // Rect border; Text shadow or outline
  std::string text;
  float fontSize = 24.0f;  // pixels
  glm::vec2 align{0.5f};   // Text: the anchor's place on the text box, 0 left/top .. 1 right/bottom
  float wrapWidth = 0.0f;  // Text: 0 = no wrapping
  TextEffect effect = TextEffect::None;

  static UiCommand Rect(glm::vec2 topLeft, glm::vec2 size, glm::vec4 color, float rounding = 0.0f);
  static UiCommand Circle(glm::vec2 centre, float radius, glm::vec4 color);
  static UiCommand Ring(glm::vec2 centre, float radius, float thickness, glm::vec4 color);
  static UiCommand RadialFill(glm::vec2 centre, float radius, float fill, glm::vec4 color,
                              float innerRadius = 0.0f);
  static UiCommand HorizontalFill(glm::vec2 topLeft, glm::vec2 size, float fill, glm::vec4 color,
                                  float rounding = 0.0f);
  // Centred on `anchor` and outlined in translucent black unless changed.
  static UiCommand Text(glm::vec2 anchor, std::string text, float fontSize, glm::vec4 color,
                        glm::vec2 align = glm::vec2(0.5f), TextEffect effect = TextEffect::Outline);
};

}  // namespace engine

/*
 * Builds one complete render frame in memory, with no window or renderer needed. Small helpers
 * append meshes for a prop to the frame they are passed, and the entry function calls them for a
 * fixed room, then repeats them over a grid until the requested mesh count is met. The interface
 * is built the same way: a world label, the HUD, then filler tags. Nothing is random and no state
 * outlives a call, so equal arguments give equal frames and timings stay comparable.
 */
#include "bench/render/showcase_scene.hpp"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace showcase {

using engine::MeshDraw;
using engine::PrimitiveKind;
using engine::RenderFrame;
using engine::UiCommand;

namespace {

const glm::vec4 kPastels[] = {
    {0.98f, 0.72f, 0.78f, 1.0f},  // rose
    {0.67f, 0.88f, 0.80f, 1.0f},  // mint
    {0.78f, 0.72f, 0.95f, 1.0f},  // lavender
    {1.00f, 0.82f, 0.64f, 1.0f},  // peach
    {0.66f, 0.82f, 0.97f, 1.0f},  // sky
    {0.99f, 0.92f, 0.60f, 1.0f},  // butter
};
// Must match the number of entries in kPastels, since it is the modulus for the colour lookups
// below.
constexpr int kPastelCount = 6;

// The matrix is translate * rotate * scale, so a vertex is scaled along the prop's own axes first,
// then turned, then moved. Another order would skew turned boxes or swing them around the origin.
glm::mat4 At(glm::vec3 position, glm::vec3 scale, float yawDegrees = 0.0f) {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), position);
  m = glm::rotate(m, glm::radians(yawDegrees), glm::vec3(0, 1, 0));
  return glm::scale(m, scale);
}

void Add(RenderFrame& f, PrimitiveKind kind, glm::mat4 model, glm::vec4 color) {
  f.meshes.push_back({kind, model, color});
}

// Appends two meshes and one blob. The blob goes in a separate list, so it does not count towards
// the mesh total.
void Character(RenderFrame& f, glm::vec3 feet, glm::vec4 shirt, float yaw) {
  const glm::vec4 skin(1.0f, 0.86f, 0.76f, 1.0f);
  Add(f, PrimitiveKind::Capsule, At(feet + glm::vec3(0, 0.55f, 0), {0.62f, 0.55f, 0.5f}, yaw), shirt);
  Add(f, PrimitiveKind::Sphere, At(feet + glm::vec3(0, 1.35f, 0), glm::vec3(0.5f)), skin);
  f.blobs.push_back({feet, 0.5f, 0.4f});
}

void Chair(RenderFrame& f, glm::vec3 at, glm::vec4 color, float yaw) {
  Add(f, PrimitiveKind::Cylinder, At(at + glm::vec3(0, 0.22f, 0), {0.18f, 0.22f, 0.18f}),
      {0.85f, 0.85f, 0.9f, 1});
  Add(f, PrimitiveKind::Box, At(at + glm::vec3(0, 0.5f, 0), {0.8f, 0.16f, 0.8f}, yaw), color);
  // The backrest offset has to turn with the seat. A yaw of 180 maps z -0.36 to +0.36, so a chair
  // at z 8.5 gets its back at z 8.86. The w of 0 marks the offset as a direction.
  glm::vec3 back = glm::vec3(glm::rotate(glm::mat4(1), glm::radians(yaw), glm::vec3(0, 1, 0)) *
                             glm::vec4(0, 0, -0.36f, 0));
  Add(f, PrimitiveKind::Box, At(at + back + glm::vec3(0, 0.9f, 0), {0.8f, 0.7f, 0.14f}, yaw), color);
}

void Plant(RenderFrame& f, glm::vec3 at) {
  Add(f, PrimitiveKind::Cylinder, At(at + glm::vec3(0, 0.25f, 0), {0.45f, 0.25f, 0.45f}),
      {0.93f, 0.7f, 0.6f, 1});
  Add(f, PrimitiveKind::Sphere, At(at + glm::vec3(0, 0.8f, 0), {0.8f, 0.8f, 0.8f}), {0.55f, 0.8f, 0.6f, 1});
  Add(f, PrimitiveKind::Sphere, At(at + glm::vec3(0.15f, 1.2f, -0.1f), glm::vec3(0.5f)),
      {0.6f, 0.85f, 0.64f, 1});
}

// A floor lamp under a cone shade.
void Lamp(RenderFrame& f, glm::vec3 at) {
  Add(f, PrimitiveKind::Cylinder, At(at + glm::vec3(0, 0.03f, 0), {0.5f, 0.03f, 0.5f}),
      {0.9f, 0.86f, 0.9f, 1});
  Add(f, PrimitiveKind::Cylinder, At(at + glm::vec3(0, 0.9f, 0), {0.06f, 0.9f, 0.06f}),
      {0.9f, 0.86f, 0.9f, 1});
  Add(f, PrimitiveKind::Cone, At(at + glm::vec3(0, 1.9f, 0), {0.7f, 0.5f, 0.7f}), {1.0f, 0.93f, 0.72f, 1});
}

// Notes sit 0.1 apart but are scaled to 0.08, which leaves thin gaps between them. The yaw cycles
// through 0, 8 and 16 degrees, so neighbours never line up.
void MoneyStack(RenderFrame& f, glm::vec3 at, int notes) {
  for (int i = 0; i < notes; ++i)
    Add(f, PrimitiveKind::Box,
        At(at + glm::vec3(0, 0.05f + 0.1f * i, 0), {0.5f, 0.08f, 0.28f}, 8.0f * (i % 3)),
        {0.56f, 0.85f, 0.55f, 1});
}

// Appends 14 commands. Most are placed from the screen's centre, right or bottom edge; the
// cooldown ring uses fixed pixels. Backgrounds are pushed before the items that sit on them.
void Hud(RenderFrame& f, int width, int height) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  // Money counter.
  f.ui.push_back(UiCommand::Rect({w * 0.5f - 110, 18}, {220, 56}, {1, 1, 1, 0.85f}, 28));
  f.ui.push_back(UiCommand::Circle({w * 0.5f - 80, 46}, 20, {0.56f, 0.82f, 0.52f, 1}));
  f.ui.push_back(
      UiCommand::Text({w * 0.5f - 80, 46}, "$", 26, {1, 1, 1, 1}, glm::vec2(0.5f), engine::TextEffect::None));
  f.ui.push_back(UiCommand::Text({w * 0.5f + 15, 46}, "1,250", 34, {0.35f, 0.3f, 0.4f, 1}, glm::vec2(0.5f),
                                 engine::TextEffect::None));
  // Upgrade button with a progress bar.
  f.ui.push_back(UiCommand::Rect({w - 230, 20}, {200, 64}, {0.98f, 0.72f, 0.78f, 0.95f}, 16));
  f.ui.push_back(UiCommand::Text({w - 130, 40}, "UPGRADE", 22, {1, 1, 1, 1}));
  f.ui.push_back(UiCommand::Rect({w - 215, 60}, {170, 12}, {1, 1, 1, 0.55f}, 6));
  // Shares its position and size with the pale track pushed just before; at 0.6 it covers 102 of
  // the 170 pixels.
  f.ui.push_back(UiCommand::HorizontalFill({w - 215, 60}, {170, 12}, 0.6f, {0.55f, 0.45f, 0.75f, 1}, 6));
  // A cooldown ring over a chair and a tip text.
  f.ui.push_back(UiCommand::RadialFill({90, 110}, 34, 1.0f, {1, 1, 1, 0.45f}, 24));
  f.ui.push_back(UiCommand::RadialFill({90, 110}, 34, 0.7f, {0.67f, 0.88f, 0.8f, 1}, 24));
  f.ui.push_back(UiCommand::Text({w * 0.5f, 118}, "Walk to the chair!", 40, {1, 1, 1, 1}));
  // Joystick.
  f.ui.push_back(UiCommand::Circle({w * 0.5f, h - 120}, 80, {1, 1, 1, 0.25f}));
  f.ui.push_back(UiCommand::Ring({w * 0.5f, h - 120}, 80, 5, {1, 1, 1, 0.8f}));
  // The knob is offset by (30, -20), about 36 pixels. With its radius of 36 it reaches about 72,
  // inside the ring's 80.
  f.ui.push_back(UiCommand::Circle({w * 0.5f + 30, h - 140}, 36, {1, 1, 1, 0.9f}));
}

}  // namespace

// The fixed room comes to 56 meshes, and the label and HUD to 16 UI commands. Changing a prop
// shifts how much filler a benchmark run gets.
RenderFrame BuildScene(int primitives, int uiElements, int width, int height) {
  RenderFrame f;
  // Has to be set before the label near the end, which is projected through this camera.
  f.camera = engine::CameraView::LookingAt({0, 10.5f, -10.5f}, {0, 0, 1.2f}, 50.0f);
  f.clearColor = {0.97f, 0.88f, 0.88f, 1};
  f.vignette = {0.22f, 0.6f, {0.4f, 0.22f, 0.34f}};

  Add(f, PrimitiveKind::Plane, At({0, 0, 0}, {2.4f, 1, 2.4f}), {0.97f, 0.93f, 0.9f, 1});
  // Rugs under the styling chairs and the waiting area.
  Add(f, PrimitiveKind::Box, At({0, 0.01f, 8.3f}, {16.5f, 0.02f, 3.2f}), {0.86f, 0.8f, 0.93f, 1});
  Add(f, PrimitiveKind::Box, At({0, 0.01f, -3.5f}, {7.5f, 0.02f, 2.4f}), {0.99f, 0.85f, 0.8f, 1});
  Add(f, PrimitiveKind::Box, At({0, 1.5f, 11}, {24, 3, 0.4f}), {0.93f, 0.8f, 0.84f, 1});
  Add(f, PrimitiveKind::Box, At({-11.5f, 1.5f, 0}, {0.4f, 3, 22}), {0.86f, 0.82f, 0.93f, 1});
  Add(f, PrimitiveKind::Box, At({11.5f, 1.5f, 0}, {0.4f, 3, 22}), {0.86f, 0.82f, 0.93f, 1});

  // A row of styling chairs facing mirrors on the back wall.
  for (int i = 0; i < 4; ++i) {
    float x = -6.0f + 4.0f * i;
    // Centred at z 10.7, just in front of the back wall at z 11, so the two surfaces do not
    // coincide.
    Add(f, PrimitiveKind::Box, At({x, 1.6f, 10.7f}, {1.6f, 2.0f, 0.1f}), {0.85f, 0.93f, 0.98f, 1});
    Chair(f, {x, 0, 8.5f}, kPastels[i % kPastelCount], 180.0f);
  }
  // Reception counter and the money stack on it.
  Add(f, PrimitiveKind::Box, At({-6.5f, 0.55f, 0.5f}, {3.0f, 1.1f, 1.0f}), {0.98f, 0.84f, 0.7f, 1});
  Add(f, PrimitiveKind::Box, At({-6.5f, 1.13f, 0.5f}, {3.2f, 0.06f, 1.2f}), {1, 1, 1, 1});
  // The counter top is centred at 1.13 and 0.06 thick, so its surface is at 1.16, where the stack
  // starts.
  MoneyStack(f, {-6.0f, 1.16f, 0.5f}, 6);
  Plant(f, {9.5f, 0, 9.0f});
  Plant(f, {-9.5f, 0, 9.0f});
  Plant(f, {9.5f, 0, -2.0f});
  Lamp(f, {-9.5f, 0, 5.0f});
  Lamp(f, {9.5f, 0, 4.5f});
  // A translucent build site marker: what a not-yet-bought station looks like.
  Add(f, PrimitiveKind::Box, At({6.0f, 0.6f, 1.5f}, {2.0f, 1.2f, 1.4f}), {0.66f, 0.82f, 0.97f, 0.45f});

  // The player, customers and a stylist.
  Character(f, {0, 0, 0}, {0.45f, 0.62f, 0.95f, 1}, 0);
  for (int i = 0; i < 3; ++i) Character(f, {-2.0f + 2.2f * i, 0, -3.5f}, kPastels[(i + 1) % kPastelCount], 0);
  Character(f, {6.0f, 0, 6.5f}, {0.95f, 0.55f, 0.7f, 1}, 180.0f);

  f.guideArrow = engine::GuideArrow{{0, 0, 0.6f}, {2.0f, 0, 6.8f}, {1.0f, 0.78f, 0.35f, 0.9f}, 0.35f};
  // 24 steps of 0.26 radians make almost a full turn, an ellipse around the money stack at x -6, z
  // 0.5.
  for (int i = 0; i < 24; ++i) {
    float a = 0.26f * i;
    f.particles.push_back({{-6.0f + std::cos(a) * 0.7f, 1.7f + 0.05f * (i % 7), 0.5f + std::sin(a) * 0.5f},
                           0.14f,
                           {1.0f, 0.95f, 0.6f, 0.85f}});
  }

  // Fill up to the requested count with a crowd of customers, chairs and plants, all in view.
  for (int i = 0; static_cast<int>(f.meshes.size()) < primitives; ++i) {
    // The grid has 19 columns and 12 rows, 228 cells. From i = 228 on, props land exactly on
    // earlier ones.
    float x = -9.0f + static_cast<float>(i % 19);
    float z = -5.0f + 1.1f * static_cast<float>((i / 19) % 12);
    if (i % 3 == 0)
      Chair(f, {x, 0, z}, kPastels[i % kPastelCount], 0);
    else if (i % 3 == 1)
      Character(f, {x, 0, z}, kPastels[(i * 5) % kPastelCount], 0);
    else
      Plant(f, {x, 0, z});
  }
  // Props add two or three meshes at once, so the loop can overshoot. For 100, it goes 96, 99,
  // 101, and the last character loses its head. Zero skips the cut and keeps the whole room, as
  // the screenshot needs.
  if (static_cast<int>(f.meshes.size()) > primitives && primitives > 0)
    f.meshes.resize(static_cast<size_t>(primitives));

  // A label above a customer, projected the way the game projects world-space canvases.
  glm::vec3 label = f.camera.WorldToScreen({2.4f, 2.1f, -3.5f}, width, height);
  f.ui.push_back(UiCommand::Rect({label.x - 55, label.y - 18}, {110, 36}, {1, 1, 1, 0.9f}, 18));
  f.ui.push_back(UiCommand::Text({label.x, label.y}, "Haircut", 20, {0.45f, 0.35f, 0.5f, 1}, glm::vec2(0.5f),
                                 engine::TextEffect::None));
  Hud(f, width, height);
  // Each pass adds one command, so this lands exactly on the count. Even passes draw a tag and odd
  // ones its text: tag 0 spans y 170 to 192, and text 1 sits at 196 - 15 = 181, its middle.
  for (int i = 0; static_cast<int>(f.ui.size()) < uiElements; ++i) {
    // Small price tags along the left edge.
    float y = 170.0f + 26.0f * static_cast<float>(i % 20);
    float x = 24.0f + 90.0f * static_cast<float>(i / 20);
    if (i % 2 == 0)
      f.ui.push_back(UiCommand::Rect({x, y}, {80, 22}, {1, 1, 1, 0.6f}, 11));
    else
      f.ui.push_back(
          UiCommand::Text({x + 40, y - 15}, "$ " + std::to_string(10 * i), 16, {0.4f, 0.35f, 0.45f, 1}));
  }
  return f;
}

}  // namespace showcase

#pragma once
// Draws the panel controls of a world (see panel_controls.hpp) with Dear ImGui. Call it between
// the start of the frame's Dear ImGui frame (Renderer::BeginUi) and Renderer::Render; pointer and
// key input the panels take is then kept from the game by the window (it asks Dear ImGui).
namespace engine {

class World;

void DrawPanelControls(World& world, int screenWidth, int screenHeight);

}  // namespace engine

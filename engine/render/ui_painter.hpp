#pragma once
// Private to the renderer: turns UiCommands into Dear ImGui draw-list calls and owns the fonts.
// Only renderer.cpp includes it; Dear ImGui types stay out of the public headers.
#include <array>
#include <vector>

#include "engine/render/ui_command.hpp"

struct ImFont;
struct ImDrawList;

namespace engine {

class UiPainter {
 public:
  // Adds the fonts to the current ImGui context's atlas; call before the atlas is first built.
  void LoadFonts();
  void Paint(ImDrawList& list, const std::vector<UiCommand>& commands) const;
  bool usesSystemFont() const { return systemFont_; }

 private:
  ImFont* PickFont(float size) const;
  void PaintText(ImDrawList& list, const UiCommand& c) const;
  void PaintRadial(ImDrawList& list, const UiCommand& c) const;

  std::array<ImFont*, 3> fonts_{};  // regular 18 px (also the debug panels' font), bold 36, bold 72
  bool systemFont_ = false;
};

}  // namespace engine

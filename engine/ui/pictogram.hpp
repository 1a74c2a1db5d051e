#pragma once
// Small drawn pictures an Image shows when its sprite names one: "icon-speed" (two chevrons),
// "icon-stack" (three stacked bars), "icon-coin" (a coin with a dollar sign), "icon-roof" (a
// pavilion), "icon-person" (a head and shoulders), "icon-room" (a doorway), "icon-plus". Each is a
// rounded tile in its own colour with a white figure, built from the shapes every draw list has,
// so it needs no texture and scales with its rect. Other names are not pictograms.
#include <string>
#include <vector>

#include "engine/ui/ui_box.hpp"
#include "engine/ui/ui_draw_list.hpp"

namespace engine {

bool IsPictogram(const std::string& sprite);

// Appends the pictogram `sprite` names, filling `box` (screen pixels) at `alpha`; nothing when the
// name is not a pictogram.
void AppendPictogram(const std::string& sprite, const UiBox& box, float alpha,
                     std::vector<UiDrawCommand>& out);

}  // namespace engine

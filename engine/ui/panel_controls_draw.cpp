/*
 * Walks the world's panel controls once a frame, drawing free buttons in small bare windows of
 * their own and open modal windows with their subtrees. Drawing only records what the pointer did.
 * Once both walks are over, the recorded dial values, clicks and window closings are carried out
 * in that order, so a click handler already sees this frame's dial value.
 */
#include "engine/ui/panel_controls_draw.hpp"

#include <imgui.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/panel_controls.hpp"

namespace engine {

namespace {

// What the pointer did this frame, run once everything is drawn: a click may load a scene or
// remove the very controls the walk is visiting.
struct Pending {
  // Held as Ref and not as raw pointers, because a handler run earlier in the queue may remove a
  // control that is still waiting in it.
  std::vector<Ref<PanelButton>> clicks;
  std::vector<std::pair<Ref<RadialSlider>, float>> values;
};

constexpr float kPi = 3.14159265f;
// The dial turns through 300 degrees, starting at the bottom left.
constexpr float kDialStart = kPi * 0.5f + kPi / 6.0f;
// Angles grow clockwise on screen since y points down: the sweep runs from 120 degrees over the
// top to 420, leaving a 60 degree gap centred at the bottom.
constexpr float kDialSweep = kPi * 2.0f * (300.0f / 360.0f);

// Dear ImGui hides what follows "##" but hashes it into the widget's identity, so two controls
// with the same label stay distinct.
std::string Id(const Component& c, const std::string& label) {
  return label + "##" + std::to_string(c.objectId().index) + "_" + std::to_string(c.objectId().generation);
}

void DrawButton(PanelButton& b, Pending& p) {
  if (!b.isActiveAndEnabled()) return;
  if (ImGui::Button(Id(b, b.label).c_str(), ImVec2(b.size.x, b.size.y))) p.clicks.emplace_back(&b);
}

void DrawDial(RadialSlider& s, Pending& p) {
  if (!s.isActiveAndEnabled()) return;
  ImGui::TextUnformatted(s.label.c_str());
  // The floor of 20 pixels keeps the hit area from being empty and the arc radius at 6 or more.
  const float d = s.diameter > 20.0f ? s.diameter : 20.0f;
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  // Reserves the dial's square and takes the press. IsItemActive below asks about the last item,
  // so no other widget may come between them; it stays true while the button is held, even with
  // the pointer outside the square.
  ImGui::InvisibleButton(Id(s, "dial").c_str(), ImVec2(d, d));
  const ImVec2 centre(origin.x + d * 0.5f, origin.y + d * 0.5f);
  if (ImGui::IsItemActive()) {
    // The pointer's angle round the centre picks the value; the dead zone below the centre
    // (outside the sweep) keeps the nearer end.
    const ImVec2 m = ImGui::GetIO().MousePos;
    float a = std::atan2(m.y - centre.y, m.x - centre.x) - kDialStart;
    while (a < 0) a += 2 * kPi;
    float f = a / kDialSweep;
    // In the gap f runs from 1 to 1.2 and the split is at 1.1: 315 degrees past the start gives
    // 1.05 and snaps to the maximum, 345 gives 1.15 and snaps to the minimum.
    if (f > 1.0f) f = f - 1.0f > (2 * kPi / kDialSweep - 1.0f) * 0.5f ? 0.0f : 1.0f;
    // The dial picks whole numbers. Rounding can step past a fractional limit, which SetValue
    // clamps again: with a maximum of 10.6, the end rounds to 11 and is stored as 10.6.
    p.values.emplace_back(&s, std::round(s.ValueAt(f)));
  }
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float r = d * 0.5f - 4.0f;
  dl->PathArcTo(centre, r, kDialStart, kDialStart + kDialSweep, 48);
  dl->PathStroke(IM_COL32(80, 80, 90, 255), 0, 8.0f);
  const float end = kDialStart + kDialSweep * s.fraction();
  if (s.fraction() > 0.0f) {
    dl->PathArcTo(centre, r, kDialStart, end, 48);
    dl->PathStroke(IM_COL32(255, 190, 60, 255), 0, 8.0f);
  }
  dl->AddCircleFilled(ImVec2(centre.x + std::cos(end) * r, centre.y + std::sin(end) * r), 7.0f,
                      IM_COL32(255, 255, 255, 255));
  char value[32];
  std::snprintf(value, sizeof value, "%.0f", s.displayedValue);
  const ImVec2 ts = ImGui::CalcTextSize(value);
  dl->AddText(ImVec2(centre.x - ts.x * 0.5f, centre.y - ts.y * 0.5f), IM_COL32(255, 255, 255, 255), value);
}

void DrawText(const PanelText& t) {
  if (!t.isActiveAndEnabled()) return;
  ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(t.color.r, t.color.g, t.color.b, t.color.a));
  ImGui::TextWrapped("%s", t.text.c_str());
  ImGui::PopStyleColor();
}

void DrawContents(GameObject& o, Pending& p) {
  if (!o.activeSelf()) return;
  for (const auto& c : o.components()) {
    if (auto* t = dynamic_cast<PanelText*>(c.get())) DrawText(*t);
    if (auto* b = dynamic_cast<PanelButton*>(c.get())) DrawButton(*b, p);
    if (auto* s = dynamic_cast<RadialSlider*>(c.get())) DrawDial(*s, p);
  }
  for (Transform* child : o.transform().children()) DrawContents(child->gameObject(), p);
}

// Starts at the parent, so a button on the window's own object counts as free. That matches the
// window walk, which begins at the children.
bool InsideWindow(const GameObject& o) {
  for (const Transform* t = o.transform().parent(); t; t = t->parent())
    if (t->gameObject().GetComponent<ModalWindow>()) return true;
  return false;
}

}  // namespace

void DrawPanelControls(World& world, int screenWidth, int screenHeight) {
  Pending pending;
  std::vector<Ref<ModalWindow>> closed;
  std::vector<PanelButton*> buttons;
  world.FindAll(buttons);
  const ImGuiWindowFlags bare = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                ImGuiWindowFlags_NoBackground;
  for (PanelButton* b : buttons) {
    if (!b->isActiveAndEnabled() || InsideWindow(b->gameObject())) continue;
    const ImVec2 at(b->anchor.x * static_cast<float>(screenWidth),
                    b->anchor.y * static_cast<float>(screenHeight));
    // Pivot follows the anchor so a button anchored to a corner stays on screen.
    ImGui::SetNextWindowPos(at, ImGuiCond_Always, ImVec2(b->anchor.x, b->anchor.y));
    if (ImGui::Begin(Id(*b, "free").c_str(), nullptr, bare)) DrawButton(*b, pending);
    // Dear ImGui needs End after every Begin, even one that returned false.
    ImGui::End();
  }
  std::vector<ModalWindow*> windows;
  world.FindAll(windows);
  for (ModalWindow* w : windows) {
    if (!w->isActiveAndEnabled() || !w->isOpen()) continue;
    // Placed and sized only on appearing, so the user can move or resize the window afterwards.
    ImGui::SetNextWindowPos(ImVec2(screenWidth * 0.5f, screenHeight * 0.5f), ImGuiCond_Appearing,
                            ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(w->size.x, w->size.y), ImGuiCond_Appearing);
    bool open = true;
    if (ImGui::Begin(Id(*w, w->title).c_str(), &open,
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse))
      for (Transform* child : w->transform().children()) DrawContents(child->gameObject(), pending);
    ImGui::End();
    // Dear ImGui clears the flag when the title bar's close button is pressed.
    if (!open) closed.emplace_back(w);
  }
  for (auto& [slider, value] : pending.values)
    if (RadialSlider* s = slider.Get()) s->SetValue(value);
  for (auto& b : pending.clicks)
    if (PanelButton* button = b.Get()) button->Click();
  for (auto& w : closed)
    if (ModalWindow* window = w.Get()) window->Close();
}

}  // namespace engine

#include "engine/render/ui_painter.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>

#include <imgui.h>
#include <spdlog/spdlog.h>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

ImU32 ToColor(glm::vec4 c) {
  c = glm::clamp(c, glm::vec4(0.0f), glm::vec4(1.0f));
  return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
}

ImVec2 ToIm(glm::vec2 v) { return ImVec2(v.x, v.y); }

bool Exists(const char* path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

void UiPainter::LoadFonts() {
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  // Missing files must be checked here: ImGui asserts on a font file it cannot read.
  const bool regular = Exists(kRegularFont);
  const char* boldPath = Exists(kBoldFont) ? kBoldFont : (regular ? kRegularFont : nullptr);
  systemFont_ = regular;
  // The built-in font is a small bitmap: large labels come out blocky, so say why they do.
  if (!regular) spdlog::warn("UI font '{}' not found: text uses Dear ImGui's built-in font", kRegularFont);
  ImFontConfig small;
  small.OversampleH = 2;
  fonts_[0] = regular ? atlas.AddFontFromFileTTF(kRegularFont, 18.0f, &small) : atlas.AddFontDefault();
  // Large glyphs gain nothing from horizontal oversampling and would triple the atlas.
  ImFontConfig big;
  big.OversampleH = 1;
  fonts_[1] = boldPath ? atlas.AddFontFromFileTTF(boldPath, 36.0f, &big) : fonts_[0];
  fonts_[2] = boldPath ? atlas.AddFontFromFileTTF(boldPath, 72.0f, &big) : fonts_[0];
  for (ImFont*& f : fonts_)
    if (!f) f = fonts_[0];
}

ImFont* UiPainter::PickFont(float size) const {
  // Scaled down a little reads better than scaled up, so go to the next bigger atlas early.
  if (size <= 22.0f) return fonts_[0];
  if (size <= 40.0f) return fonts_[1];
  return fonts_[2];
}

void UiPainter::Paint(ImDrawList& list, const std::vector<UiCommand>& commands) const {
  for (const UiCommand& c : commands) {
    const ImU32 color = ToColor(c.color);
    switch (c.shape) {
      case UiShape::Rect: {
        ImVec2 lo = ToIm(c.position), hi = ToIm(c.position + c.size);
        list.AddRectFilled(lo, hi, color, c.rounding);
        if (c.thickness > 0.0f) list.AddRect(lo, hi, ToColor(c.secondaryColor), c.rounding, 0, c.thickness);
        break;
      }
      case UiShape::Circle:
        list.AddCircleFilled(ToIm(c.position), c.radius, color);
        break;
      case UiShape::Ring:
        list.AddCircle(ToIm(c.position), c.radius - c.thickness * 0.5f, color, 0, c.thickness);
        break;
      case UiShape::RadialFill:
        PaintRadial(list, c);
        break;
      case UiShape::HorizontalFill: {
        float fill = std::clamp(c.fill, 0.0f, 1.0f);
        if (fill <= 0.0f) break;
        // Clipping the whole rounded rect keeps the rounded left end while the bar grows.
        ImVec2 lo = ToIm(c.position), hi = ToIm(c.position + c.size);
        list.PushClipRect(lo, ImVec2(lo.x + c.size.x * fill, hi.y), true);
        list.AddRectFilled(lo, hi, color, c.rounding);
        list.PopClipRect();
        break;
      }
      case UiShape::Text:
        PaintText(list, c);
        break;
    }
  }
}

void UiPainter::PaintRadial(ImDrawList& list, const UiCommand& c) const {
  const float fill = std::clamp(c.fill, 0.0f, 1.0f);
  if (fill <= 0.0f || c.radius <= 0.0f) return;
  const ImU32 color = ToColor(c.color);
  const ImVec2 centre = ToIm(c.position);
  // Screen y grows downwards, so increasing angles run clockwise; -90 degrees is the top.
  const float start = -0.5f * kPi;
  const float end = start + 2.0f * kPi * fill;
  const int segments = std::max(8, static_cast<int>(std::ceil(64.0f * fill)));
  if (c.innerRadius > 0.0f) {
    float mid = 0.5f * (c.radius + c.innerRadius);
    list.PathArcTo(centre, mid, start, end, segments);
    list.PathStroke(color, fill >= 1.0f ? ImDrawFlags_Closed : 0, c.radius - c.innerRadius);
    return;
  }
  // A pie over half a turn is not convex: fill it in quarter-turn slices with anti-aliasing off
  // (so the slices meet without seams), then give the outer edge an anti-aliased line.
  const ImDrawListFlags saved = list.Flags;
  list.Flags &= ~ImDrawListFlags_AntiAliasedFill;
  for (float a = start; a < end - 1e-4f; a += 0.5f * kPi) {
    float b = std::min(end, a + 0.5f * kPi);
    list.PathLineTo(centre);
    list.PathArcTo(centre, c.radius, a, b,
                   std::max(2, static_cast<int>(std::ceil(16.0f * (b - a) / (0.5f * kPi)))));
    list.PathFillConvex(color);
  }
  list.Flags = saved;
  list.PathArcTo(centre, c.radius - 0.5f, start, end, segments);
  list.PathStroke(color, fill >= 1.0f ? ImDrawFlags_Closed : 0, 1.0f);
}

void UiPainter::PaintText(ImDrawList& list, const UiCommand& c) const {
  if (c.text.empty() || c.fontSize <= 0.0f) return;
  ImFont* font = PickFont(c.fontSize);
  const char* begin = c.text.data();
  const char* end = begin + c.text.size();
  const float wrap = c.wrapWidth > 0.0f ? c.wrapWidth : 0.0f;
  ImVec2 box = font->CalcTextSizeA(c.fontSize, FLT_MAX, wrap, begin, end);
  ImVec2 at(std::round(c.position.x - c.align.x * box.x), std::round(c.position.y - c.align.y * box.y));
  const float t = std::max(1.0f, std::round(c.fontSize / 20.0f));
  glm::vec4 effect = c.secondaryColor;
  effect.a *= c.color.a;
  const ImU32 effectColor = ToColor(effect);
  if (c.effect == TextEffect::Shadow) {
    list.AddText(font, c.fontSize, ImVec2(at.x + t, at.y + t * 1.5f), effectColor, begin, end, wrap);
  } else if (c.effect == TextEffect::Outline) {
    static const float kRing[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    for (const auto& d : kRing)
      list.AddText(font, c.fontSize, ImVec2(at.x + d[0] * t, at.y + d[1] * t), effectColor, begin, end, wrap);
  }
  list.AddText(font, c.fontSize, at, ToColor(c.color), begin, end, wrap);
}

}  // namespace engine

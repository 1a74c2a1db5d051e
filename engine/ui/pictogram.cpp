/*
 * Builds a named icon out of plain UI draw commands: a rounded coloured tile, then the picture
 * over it. Both public functions look the name up through Find, so they agree on what a pictogram
 * is. Figure converts grid units to the box's coordinates and appends to the caller's list in call
 * order, which is why the tile comes first and details follow what they cover.
 */
#include "engine/ui/pictogram.hpp"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

struct Kind {
  const char* name;
  Color tile;
};

// A new row also needs its own branch in AppendPictogram, or it is drawn as the plus sign of the
// final else.
constexpr Kind kKinds[] = {
    {"icon-speed", {0.98f, 0.62f, 0.3f, 1.0f}},  {"icon-stack", {0.62f, 0.5f, 0.9f, 1.0f}},
    {"icon-coin", {0.4f, 0.78f, 0.45f, 1.0f}},   {"icon-roof", {0.35f, 0.72f, 0.75f, 1.0f}},
    {"icon-person", {0.95f, 0.5f, 0.65f, 1.0f}}, {"icon-room", {0.55f, 0.68f, 0.95f, 1.0f}},
    {"icon-plus", {0.6f, 0.62f, 0.7f, 1.0f}},
};

// The whole name must match, case included; a name that merely contains one of these finds
// nothing.
const Kind* Find(const std::string& sprite) {
  for (const Kind& k : kKinds)
    if (sprite == k.name) return &k;
  return nullptr;
}

// Shapes laid out on a 10 x 10 grid centred in the box's largest square.
class Figure {
 public:
  Figure(const UiBox& box, float alpha, std::vector<UiDrawCommand>& out) : alpha_(alpha), out_(out) {
    const Vec2 size = box.size();
    side_ = std::min(size.x, size.y);
    // A 200 x 100 box gives a side of 100 and a unit of 10, with 50 left free on the left and
    // right.
    origin_ = box.center() - Vec2(0.5f * side_);
  }
  void Shape(UiDrawShape shape, Vec2 at, Vec2 size, Color color, float rounding = 0.0f) {
    UiDrawCommand c;
    c.shape = shape;
    c.min = origin_ + at * unit();
    c.size = size * unit();
    c.color = color;
    c.color.a *= alpha_;
    c.rounding = rounding * unit();
    if (shape == UiDrawShape::Ring) c.thickness = std::max(1.0f, 0.8f * unit());
    out_.push_back(std::move(c));
  }
  void Box(Vec2 at, Vec2 size, float rounding = 0.0f) {
    Shape(rounding > 0 ? UiDrawShape::RoundedRect : UiDrawShape::Rect, at, size, kWhite, rounding);
  }
  void Label(const char* text, float size, Color color = kWhite) {
    UiDrawCommand c;
    c.shape = UiDrawShape::Text;
    c.min = origin_;
    // The text gets the whole square as its box, and the alignment of one half centres it there.
    c.size = Vec2(side_);
    c.color = color;
    c.color.a *= alpha_;
    c.text = text;
    c.fontSize = size * unit();
    c.align = Vec2(0.5f);
    out_.push_back(std::move(c));
  }
  float unit() const { return side_ / 10.0f; }

  static constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

 private:
  float side_ = 0.0f;
  Vec2 origin_{0.0f};
  float alpha_;
  std::vector<UiDrawCommand>& out_;
};

}  // namespace

bool IsPictogram(const std::string& sprite) { return Find(sprite) != nullptr; }

void AppendPictogram(const std::string& sprite, const UiBox& box, float alpha,
                     std::vector<UiDrawCommand>& out) {
  const Kind* kind = Find(sprite);
  // Past this check the side is positive and there is something to see; otherwise the list is left
  // untouched.
  if (!kind || alpha <= 0.0f || box.size().x <= 0.0f || box.size().y <= 0.0f) return;
  Figure f(box, alpha, out);
  f.Shape(UiDrawShape::RoundedRect, {0, 0}, {10, 10}, kind->tile, 2.5f);
  const char* name = kind->name;
  if (std::strcmp(name, "icon-speed") == 0) {
    f.Label("\xC2\xBB", 9.0f);  // a right-pointing double angle quotation mark
  } else if (std::strcmp(name, "icon-stack") == 0) {
    f.Box({2.0f, 6.4f}, {6.0f, 1.6f}, 0.6f);
    f.Box({2.6f, 4.2f}, {5.4f, 1.6f}, 0.6f);
    f.Box({2.2f, 2.0f}, {5.4f, 1.6f}, 0.6f);
  } else if (std::strcmp(name, "icon-coin") == 0) {
    // The disc is centred on the grid, 1.6 + 6.8 / 2 = 5, so the centred label falls in its
    // middle.
    f.Shape(UiDrawShape::Circle, {1.6f, 1.6f}, {6.8f, 6.8f}, {1.0f, 0.84f, 0.3f, 1.0f});
    f.Label("$", 5.5f);
  } else if (std::strcmp(name, "icon-roof") == 0) {
    f.Box({1.4f, 2.0f}, {7.2f, 1.8f}, 0.8f);  // roof
    f.Box({2.4f, 3.8f}, {1.0f, 3.8f});        // pillars
    f.Box({6.6f, 3.8f}, {1.0f, 3.8f});
    f.Box({1.8f, 7.6f}, {6.4f, 1.0f});  // deck
  } else if (std::strcmp(name, "icon-person") == 0) {
    f.Shape(UiDrawShape::Circle, {3.5f, 1.6f}, {3.0f, 3.0f}, Figure::kWhite);
    f.Box({2.2f, 5.0f}, {5.6f, 3.6f}, 1.8f);
  } else if (std::strcmp(name, "icon-room") == 0) {
    f.Box({2.2f, 1.8f}, {5.6f, 6.8f}, 0.4f);
    // Painted in the tile's colour to look cut out of the white. Both shapes end at 8.6, so the
    // opening reaches the floor.
    f.Shape(UiDrawShape::Rect, {3.4f, 3.2f}, {3.2f, 5.4f}, kind->tile);  // the doorway
  } else {
    f.Box({4.2f, 2.0f}, {1.6f, 6.0f});
    f.Box({2.0f, 4.2f}, {6.0f, 1.6f});
  }
}

}  // namespace engine

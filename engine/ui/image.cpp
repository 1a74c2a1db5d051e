/*
 * Picks an Image's shape from words in its sprite name.
 */
#include "engine/ui/image.hpp"

#include <algorithm>
#include <cctype>

namespace engine {

namespace {

// Only `name` is lowered, so `word` must be lower case.
bool ContainsWord(const std::string& name, const char* word) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.find(word) != std::string::npos;
}

}  // namespace

UiDrawShape Image::Shape() const {
  // "ring" first: a name like "circle_ring" means the outline.
  if (ContainsWord(sprite, "ring")) return UiDrawShape::Ring;
  // Order decides when several words occur: "rounded_circle" is a Circle, and an empty name falls
  // through to Rect.
  if (ContainsWord(sprite, "circle")) return UiDrawShape::Circle;
  if (ContainsWord(sprite, "rounded")) return UiDrawShape::RoundedRect;
  return UiDrawShape::Rect;
}

}  // namespace engine

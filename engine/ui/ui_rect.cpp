#include "engine/ui/ui_rect.hpp"

#include "engine/core/game_object.hpp"

namespace engine {

UiBox UiRect::Place(const UiBox& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 anchoredPosition,
                    Vec2 sizeDelta, Vec2 pivot) {
  const Vec2 parentSize = parent.size();
  const Vec2 lo = parent.min + anchorMin * parentSize;
  const Vec2 hi = parent.min + anchorMax * parentSize;
  const Vec2 size = (hi - lo) + sizeDelta;
  const Vec2 pivotPoint = lo + (hi - lo) * pivot + anchoredPosition;
  const Vec2 min = pivotPoint - size * pivot;
  return {min, min + size};
}

void UiRect::OnCreate() {
  // Whatever the transform holds now is the designer's or the clone's; only later moves count.
  writtenLocal_ = transform().localPosition();
  tracking_ = true;
}

}  // namespace engine

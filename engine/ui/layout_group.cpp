/*
 * Stacks child sizes along one axis in a y-up frame, writing one rect per size to `out`, which the
 * caller must size to `count`.
 */
#include "engine/ui/layout_group.hpp"

namespace engine {

void LayoutGroup::Arrange(const UiBox& area, const Vec2* sizes, size_t count, UiBox* out) const {
  const UiBox inner{{area.min.x + padding.x, area.min.y + padding.w},
                    {area.max.x - padding.y, area.max.y - padding.z}};
  const Vec2 avail = inner.size();
  const bool vertical = direction == Direction::Vertical;
  float total = count > 0 ? spacing * static_cast<float>(count - 1) : 0.0f;
  for (size_t i = 0; i < count; ++i) total += vertical ? sizes[i].y : sizes[i].x;
  // Alignment factors run left-to-right and top-to-bottom; rects are y up.
  const Vec2 a = AlignmentFactors(childAlignment);
  // With 300 units free, a total of 100 and a factor of 0.5, the cursor starts 100 in. Children
  // that overflow make it negative, so a centred block spills over both ends.
  float cursor = vertical ? (avail.y - total) * a.y : (avail.x - total) * a.x;
  for (size_t i = 0; i < count; ++i) {
    const Vec2 s = sizes[i];
    float left, top;
    if (vertical) {
      left = inner.min.x + (avail.x - s.x) * a.x;
      top = inner.max.y - cursor;
      cursor += s.y + spacing;
    } else {
      left = inner.min.x + cursor;
      top = inner.max.y - (avail.y - s.y) * a.y;
      cursor += s.x + spacing;
    }
    out[i] = {{left, top - s.y}, {left + s.x, top}};
  }
}

}  // namespace engine

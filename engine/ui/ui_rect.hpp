#pragma once
// The rectangle of a UI element, placed inside its parent's rectangle.
//
// Anchors are fractions of the parent rect (0,0 its lower-left, 1,1 its upper-right); when
// both anchors meet, the element keeps its size and sits at an offset from that point; when
// they differ, it stretches with the parent and `sizeDelta` is what it adds to the stretched
// size. `anchoredPosition` is the pivot's offset from the anchors' pivot-weighted point, and
// `pivot` (fractions of the element's own rect) is also the centre it scales about. Canvas units,
// y up.
//
// The element's transform follows the layout: each UI pass writes the pivot's offset from the
// parent's pivot into the transform's local position (y down in screen canvases, so a screen
// element's world position is its pivot in screen pixels; y up in world canvases). A move made
// through the transform between passes (a script, a tween, `SetPosition` to a screen point) is
// kept: the pass folds it into `anchoredPosition`. The transform's local scale scales the element
// and its children about the pivot; rotations are not drawn.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/ui/ui_box.hpp"

namespace engine {

class UiRect : public Component {
 public:
  Vec2 anchorMin{0.5f};
  Vec2 anchorMax{0.5f};
  Vec2 anchoredPosition{0.0f};
  Vec2 sizeDelta{100.0f};
  Vec2 pivot{0.5f};

  // The rect inside `parent` (both in the same canvas units, y up).
  static UiBox Place(const UiBox& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 anchoredPosition,
                     Vec2 sizeDelta, Vec2 pivot);
  UiBox PlaceIn(const UiBox& parent) const {
    return Place(parent, anchorMin, anchorMax, anchoredPosition, sizeDelta, pivot);
  }
  // Makes the rect stretch over the whole parent.
  void Stretch() {
    anchorMin = Vec2(0.0f);
    anchorMax = Vec2(1.0f);
    sizeDelta = Vec2(0.0f);
    anchoredPosition = Vec2(0.0f);
  }

  // Results of the latest UI pass (empty before the first one).
  UiBox screenRect() const { return screenRect_; }  // pixels, y down
  UiBox rect() const { return rect_; }              // canvas units, y up, before scaling
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  bool laidOut() const { return laidOut_; }

  void OnCreate() override;

 private:
  friend struct UiPassAccess;
  UiBox screenRect_{};
  UiBox rect_{};
  float pixelsPerUnit_ = 0.0f;
  bool laidOut_ = false;
  bool tracking_ = false;    // writtenLocal_ holds what the transform should read
  Vec3 writtenLocal_{0.0f};  // the local position the last pass wrote
};

}  // namespace engine

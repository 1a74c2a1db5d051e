#pragma once
// An arrow on the ground from the player to where they should go next. It starts at `origin`
// (its own object when none, e.g. when it sits on the player) and is drawn while its object is
// active, it is enabled and `visible` is set, so it goes away with its object.
//
// With `followPath` on a baked navigation mesh it leads round walls: it points at the first turn
// of the walking path to `target` (a doorway, the end of a counter), looked up `wayInterval`
// seconds apart and whenever the target moves, rather than straight through the wall.
#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/math.hpp"

namespace engine {

class GuideArrowRenderer : public Component {
 public:
  Vec3 target{0.0f};
  bool visible = true;
  Color color{1.0f, 0.85f, 0.3f, 0.9f};
  float width = 0.35f;     // shaft width, world units
  Ref<GameObject> origin;  // where the arrow starts; none: this object
  bool followPath = false;
  float wayInterval = 0.25f;

  void SetTarget(Vec3 point) { target = point; }
  Vec3 from() const;
  // Where the arrow points: the path's first turn when it follows one, else the target.
  Vec3 aim() const { return hasWay_ ? way_ : target; }
  void OnLateUpdate() override;
  bool shouldDraw() const { return visible && isActiveAndEnabled(); }

  // The first arrow to draw in `world`, or null.
  static GuideArrowRenderer* FindDrawn(const World& world);

  // Closer than this a turn counts as reached, and the arrow points at the next one.
  static constexpr float kTurnReached = 1.0f;

 private:
  bool hasWay_ = false;
  Vec3 way_{0.0f};
  Vec3 wayFor_{0.0f};      // the target the way was found for
  float sinceWay_ = 1e9f;  // look at once
};

}  // namespace engine

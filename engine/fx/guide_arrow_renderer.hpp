#pragma once
// An arrow on the ground from the player to where they should go next. It starts at `origin`
// (its own object when none, e.g. when it sits on the player) and is drawn while its object is
// active, it is enabled and `visible` is set, so it goes away with its object.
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

  void SetTarget(Vec3 point) { target = point; }
  Vec3 from() const;
  bool shouldDraw() const { return visible && isActiveAndEnabled(); }

  // The first arrow to draw in `world`, or null.
  static GuideArrowRenderer* FindDrawn(const World& world);
};

}  // namespace engine

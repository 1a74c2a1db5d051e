/*
 * Keeps the first turn on the way to the target up to date for arrows that follow a path, and
 * finds the arrow to draw.
 */
#include "engine/fx/guide_arrow_renderer.hpp"

#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/world.hpp"
#include "engine/nav/navigation_system.hpp"

namespace engine {

Vec3 GuideArrowRenderer::from() const {
  return origin ? origin->transform().position() : transform().position();
}

void GuideArrowRenderer::OnLateUpdate() {
  if (!followPath || !shouldDraw()) {
    hasWay_ = false;
    // Longer than any ordinary interval, so the way is looked up at once when the arrow draws
    // again.
    sinceWay_ = 1e9f;
    return;
  }
  sinceWay_ += world().time.deltaTime;
  // Measured from the target of the last lookup, so small moves add up until they pass 0.25.
  const bool moved = glm::distance(target, wayFor_) > 0.25f;
  if (!moved && sinceWay_ < wayInterval) return;
  sinceWay_ = 0.0f;
  wayFor_ = target;
  auto* nav = world().FindService<NavigationSystem>();
  hasWay_ = nav && nav->EnsureBaked() && nav->navWorld().FirstTurn(from(), target, kTurnReached, way_);
}

GuideArrowRenderer* GuideArrowRenderer::FindDrawn(const World& world) {
  std::vector<GuideArrowRenderer*> arrows;
  world.FindAll(arrows);
  for (GuideArrowRenderer* a : arrows)
    if (a->shouldDraw()) return a;
  return nullptr;
}

}  // namespace engine

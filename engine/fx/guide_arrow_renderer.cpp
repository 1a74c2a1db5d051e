#include "engine/fx/guide_arrow_renderer.hpp"

#include <vector>

#include "engine/core/world.hpp"

namespace engine {

Vec3 GuideArrowRenderer::from() const {
  return origin ? origin->transform().position() : transform().position();
}

GuideArrowRenderer* GuideArrowRenderer::FindDrawn(const World& world) {
  std::vector<GuideArrowRenderer*> arrows;
  world.FindAll(arrows);
  for (GuideArrowRenderer* a : arrows)
    if (a->shouldDraw()) return a;
  return nullptr;
}

}  // namespace engine

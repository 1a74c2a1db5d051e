#include "engine/app/frame_builder.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/anim/draw_offset.hpp"
#include "engine/camera/camera.hpp"
#include "engine/camera/camera_system.hpp"
#include "engine/camera/volume.hpp"
#include "engine/fx/guide_arrow_renderer.hpp"
#include "engine/fx/particle_simulation.hpp"
#include "engine/render/character_pose.hpp"
#include "engine/render/pose_part.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/shape.hpp"
#include "engine/ui/panel_controls_draw.hpp"
#include "engine/ui/ui_pass.hpp"
#include "engine/ui/ui_system.hpp"

namespace engine {

namespace {

CameraView ViewOf(World& world) {
  if (Camera* cam = Camera::Main(world)) {
    CameraView v;
    v.position = cam->transform().position();
    v.rotation = cam->transform().rotation();
    v.fieldOfView = cam->fieldOfView;
    v.nearClip = cam->nearClip;
    v.farClip = cam->farClip;
    return v;
  }
  return CameraView::LookingAt({0, 14, -12}, {0, 0, 0}, 50);
}

void ToUiCommands(const UiDrawList& list, std::vector<UiCommand>& out) {
  for (const UiDrawCommand& c : list.commands) {
    switch (c.shape) {
      case UiDrawShape::Text:
        out.push_back(UiCommand::Text(c.textAnchor(), c.text, c.fontSize, c.color, c.align));
        break;
      case UiDrawShape::Circle:
        if (c.fillMethod == UiFillMethod::Radial360)
          out.push_back(UiCommand::RadialFill(c.center(), c.radius(), c.fillAmount, c.color));
        else
          out.push_back(UiCommand::Circle(c.center(), c.radius(), c.color));
        break;
      case UiDrawShape::Ring:
        if (c.fillMethod == UiFillMethod::Radial360)
          out.push_back(
              UiCommand::RadialFill(c.center(), c.radius(), c.fillAmount, c.color, c.radius() - c.thickness));
        else
          out.push_back(UiCommand::Ring(c.center(), c.radius(), c.thickness, c.color));
        break;
      default:
        if (c.fillMethod == UiFillMethod::Horizontal)
          out.push_back(UiCommand::HorizontalFill(c.min, c.size, c.fillAmount, c.color, c.rounding));
        else if (c.fillMethod == UiFillMethod::Radial360)
          out.push_back(UiCommand::RadialFill(c.center(), c.radius(), c.fillAmount, c.color));
        else
          out.push_back(UiCommand::Rect(c.min, c.size, c.color, c.rounding));
    }
  }
}

float ClipDuration(const AnimatorState& state) {
  const AnimStateDef* def = state.state();
  return def ? def->clip.duration : 1.0f;
}

// The on-screen bend of an animated body, as a world-space matrix applied after the shape's own.
Mat4 BodyPose(const Animator& animator) {
  const AnimatorState& state = animator.state();
  const float speed = animator.GetFloat("speed");
  const float t = state.clipTime();
  const float duration = ClipDuration(state);
  const PoseOffset now = PoseFor(state.pose(), speed, t, duration);
  const PoseOffset offset =
      state.blendWeight() < 1.0f
          ? Mix(PoseFor(state.previousPose(), speed, t, duration), now, state.blendWeight())
          : now;
  if (offset == PoseOffset{}) return Mat4(1.0f);
  const Mat4 root = animator.transform().localToWorld();
  return root * PoseMatrix(offset) * glm::inverse(root);
}

// What the eye-only offsets above a drawn shape do to it, nearest first.
Mat4 DrawOffsets(const DrawOffset* const* offsets, int count, const Mat4& model) {
  Mat4 m = model;
  for (int i = 0; i < count; ++i) m = offsets[i]->Matrix(Vec3(m[3])) * m;
  return m;
}

// What moves a drawn shape besides its transform: the body that bends it (the nearest Animator),
// the parts between the shape and that body that turn it, and the eye-only offsets above it, each
// nearest first.
struct ShapeMovers {
  static constexpr int kMaxOffsets = 4;  // deeper nests than a squash in a swaying stack are not drawn
  static constexpr int kMaxParts = 4;    // a limb in a limb in a limb ... past this is not turned
  const Animator* animator = nullptr;
  const DrawOffset* offsets[kMaxOffsets] = {};
  int count = 0;
  const PosePart* parts[kMaxParts] = {};
  int partCount = 0;

  void Add(const GameObject& g) {
    if (!animator) {
      animator = g.GetComponent<Animator>();
      if (!animator && partCount < kMaxParts)
        if (const PosePart* part = g.GetComponent<PosePart>(); part && part->enabled())
          parts[partCount++] = part;
    }
    if (count < kMaxOffsets)
      if (const DrawOffset* o = g.GetComponent<DrawOffset>(); o && o->enabled() && !o->AtRest())
        offsets[count++] = o;
  }
  // The shape's own object first, then what lies above it (found once for its siblings).
  void Follow(const ShapeMovers& above) {
    if (!animator) {
      animator = above.animator;
      for (int i = 0; i < above.partCount && partCount < kMaxParts; ++i) parts[partCount++] = above.parts[i];
    }
    for (int i = 0; i < above.count && count < kMaxOffsets; ++i) offsets[count++] = above.offsets[i];
  }
};

// A part's turn about its own origin, in world space, crossfaded as the body's pose is.
Mat4 PartPose(const PosePart& part, const Animator& animator) {
  const AnimatorState& state = animator.state();
  const float speed = animator.GetFloat("speed");
  const float cycle = state.clipTime() / ClipDuration(state);
  Vec3 angles = PartAngles(part, state.pose(), speed, cycle);
  if (state.blendWeight() < 1.0f)
    angles = glm::mix(PartAngles(part, state.previousPose(), speed, cycle), angles, state.blendWeight());
  if (angles == Vec3(0.0f)) return Mat4(1.0f);
  const Mat4 joint = part.transform().localToWorld();
  return joint * glm::mat4_cast(EulerToQuat(angles)) * glm::inverse(joint);
}

// Shapes of one body (and of one part) come one after another: each pose is worked out once.
class PoseCache {
 public:
  // The on-screen pose of a shape: its body's bend, then its parts' turns (`movers` lists them
  // innermost first, so they are multiplied from the outermost down).
  const Mat4* For(const ShapeMovers& movers) {
    const Animator* animator = movers.animator;
    if (!animator) return nullptr;
    if (animator != animator_) {
      animator_ = animator;
      body_ = BodyPose(*animator);
      parts_.clear();
    }
    posed_ = body_;
    for (int i = movers.partCount; i-- > 0;) posed_ = posed_ * Part(*movers.parts[i], *animator);
    return &posed_;
  }

 private:
  const Mat4& Part(const PosePart& part, const Animator& animator) {
    for (auto& [p, m] : parts_)
      if (p == &part) return m;
    parts_.emplace_back(&part, PartPose(part, animator));
    return parts_.back().second;
  }

  const Animator* animator_ = nullptr;
  Mat4 body_{1.0f};
  Mat4 posed_{1.0f};
  std::vector<std::pair<const PosePart*, Mat4>> parts_;
};

void AddShapes(World& world, RenderFrame& frame) {
  std::vector<Shape*> shapes;
  world.FindAll(shapes);
  // Shapes come by object, so siblings follow one another: what lies above their parent is
  // looked up once for them all, and only each shape's own object on its own.
  const Transform* lastParent = nullptr;
  ShapeMovers above;
  PoseCache poses;
  for (Shape* s : shapes) {
    if (!s->enabled()) continue;
    MeshDraw d;
    d.kind = static_cast<PrimitiveKind>(s->kind);
    d.mesh = s->MeshId();
    d.tiles = s->tiles;
    d.castShadow = s->castShadow;
    d.model = s->transform().localToWorld();
    const Transform* parent = s->transform().parent();
    if (parent != lastParent || !parent) {
      lastParent = parent;
      above = {};
      for (const Transform* t = parent; t; t = t->parent()) above.Add(t->gameObject());
    }
    ShapeMovers movers;
    // Most shapes sit alone on their object: nothing else there to look through.
    if (s->gameObject().components().size() > 1) movers.Add(s->gameObject());
    movers.Follow(above);
    // The body's bend and its parts' turns, then the eye-only offsets above the shape.
    if (const Mat4* pose = poses.For(movers)) d.model = *pose * d.model;
    if (movers.count > 0) d.model = DrawOffsets(movers.offsets, movers.count, d.model);
    d.color = s->color;
    frame.meshes.push_back(d);
    if (s->shadow) {
      const Vec3 p = s->transform().position();
      frame.blobs.push_back({{p.x, 0.01f, p.z}, 0.5f * s->transform().lossyScale().x + 0.2f, 0.35f});
    }
  }
}

void AddGhosts(World& world, RenderFrame& frame) {
  std::vector<ShapeGhost*> ghosts;
  world.FindAll(ghosts);
  std::vector<Shape*> shapes;
  for (ShapeGhost* g : ghosts) {
    if (!g->isActiveAndEnabled() || !g->source || g->alpha <= 0.0f) continue;
    shapes.clear();
    g->source->GetComponentsInChildren(shapes, true);
    // The picture stands where the ghost stands, as the source stands to its own shapes.
    const Mat4 place = g->transform().localToWorld() * glm::inverse(g->source->transform().localToWorld());
    for (const Shape* s : shapes) {
      MeshDraw d;
      d.kind = static_cast<PrimitiveKind>(s->kind);
      d.mesh = s->MeshId();
      d.tiles = s->tiles;
      d.castShadow = false;  // a picture of what is not there yet casts nothing
      d.model = place * s->transform().localToWorld();
      d.color = Color(glm::mix(Vec3(s->color), Vec3(1.0f), glm::clamp(g->whiten, 0.0f, 1.0f)),
                      glm::clamp(g->alpha, 0.0f, 1.0f) * s->color.a);
      frame.meshes.push_back(d);
    }
  }
}

void AddEffects(World& world, RenderFrame& frame) {
  if (const ParticleSimulation* sim = world.FindService<ParticleSimulation>()) {
    std::vector<LiveParticle> live;
    sim->CollectParticles(live);
    frame.particles.reserve(live.size());
    for (const LiveParticle& p : live) frame.particles.push_back({p.position, p.size, p.color});
  }
  if (const GuideArrowRenderer* arrow = GuideArrowRenderer::FindDrawn(world))
    frame.guideArrow = GuideArrow{arrow->from(), arrow->aim(), arrow->color, arrow->width};
  if (const CameraSystem* cameras = world.FindService<CameraSystem>())
    if (const Volume* volume = cameras->ActiveVolume())
      frame.vignette = {volume->vignette.intensity, volume->vignette.smoothness,
                        Vec3(volume->vignette.color)};
}

}  // namespace

void BuildRenderFrame(World& world, glm::ivec2 size, RenderFrame& frame) {
  frame.camera = ViewOf(world);
  frame.meshes.clear();
  frame.blobs.clear();
  frame.particles.clear();
  frame.guideArrow.reset();
  frame.vignette = {};
  frame.ui.clear();
  AddShapes(world, frame);
  AddGhosts(world, frame);
  AddEffects(world, frame);
  const CameraView view = frame.camera;
  const float aspect = size.y > 0 ? static_cast<float>(size.x) / static_cast<float>(size.y) : 1.0f;
  WorldToScreenFn project = [view, aspect, size](Vec3 p) -> std::optional<Vec2> {
    const Vec4 clip = view.Projection(aspect) * view.View() * Vec4(p, 1);
    if (clip.w <= 0) return std::nullopt;
    const Vec3 ndc = Vec3(clip) / clip.w;
    return Vec2((ndc.x * 0.5f + 0.5f) * size.x, (1 - (ndc.y * 0.5f + 0.5f)) * size.y);
  };
  world.Service<UiSystem>().SetWorldToScreen(project);
  UiDrawList list;
  CollectUiDrawList(world, Vec2(size), project, list);
  ToUiCommands(list, frame.ui);
}

void DrawWorld(World& world, Renderer& renderer, glm::ivec2 size, RenderFrame& frame) {
  BuildRenderFrame(world, size, frame);
  // Tester panels are Dear ImGui windows drawn over the game's own UI.
  renderer.BeginUi(size.x, size.y);
  DrawPanelControls(world, size.x, size.y);
  renderer.Render(frame, size.x, size.y);
}

}  // namespace engine

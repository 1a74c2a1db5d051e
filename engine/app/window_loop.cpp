#include "engine/app/window_loop.hpp"

#include <chrono>
#include <thread>

#include "engine/app/app_loop.hpp"
#include "engine/app/shape.hpp"
#include "engine/camera/camera.hpp"
#include "engine/camera/camera_system.hpp"
#include "engine/core/field_codec.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/image.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/ui_pass.hpp"
#include "engine/ui/ui_system.hpp"

namespace engine {

template <>
struct EnumNames<ShapeKind> {
  static const std::vector<std::string>* Names() {
    static const std::vector<std::string> names{"Box", "Sphere", "Capsule", "Cylinder", "Cone", "Plane"};
    return &names;
  }
};

void RegisterShapeTypes() {
  RegisterComponent<Shape>("Shape").Field("kind", &Shape::kind).Field("color", &Shape::color).Field("shadow", &Shape::shadow);
}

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
        out.push_back(UiCommand::Text(c.TextAnchor(), c.text, c.fontSize, c.color, c.align));
        break;
      case UiDrawShape::Circle:
        if (c.fillMethod == UiFillMethod::Radial360)
          out.push_back(UiCommand::RadialFill(c.Center(), c.Radius(), c.fillAmount, c.color));
        else
          out.push_back(UiCommand::Circle(c.Center(), c.Radius(), c.color));
        break;
      case UiDrawShape::Ring:
        if (c.fillMethod == UiFillMethod::Radial360)
          out.push_back(UiCommand::RadialFill(c.Center(), c.Radius(), c.fillAmount, c.color, c.Radius() - c.thickness));
        else
          out.push_back(UiCommand::Ring(c.Center(), c.Radius(), c.thickness, c.color));
        break;
      default:
        if (c.fillMethod == UiFillMethod::Horizontal)
          out.push_back(UiCommand::HorizontalFill(c.min, c.size, c.fillAmount, c.color, c.rounding));
        else if (c.fillMethod == UiFillMethod::Radial360)
          out.push_back(UiCommand::RadialFill(c.Center(), c.Radius(), c.fillAmount, c.color));
        else
          out.push_back(UiCommand::Rect(c.min, c.size, c.color, c.rounding));
    }
  }
}

void BuildFrame(World& world, glm::ivec2 size, RenderFrame& frame) {
  frame.camera = ViewOf(world);
  frame.meshes.clear();
  frame.blobs.clear();
  frame.ui.clear();
  std::vector<Shape*> shapes;
  world.FindAll(shapes);
  for (Shape* s : shapes) {
    if (!s->enabled()) continue;
    MeshDraw d;
    d.kind = static_cast<PrimitiveKind>(s->kind);
    d.model = s->transform().LocalToWorld();
    d.color = s->color;
    frame.meshes.push_back(d);
    if (s->shadow) {
      const Vec3 p = s->transform().position();
      frame.blobs.push_back({{p.x, 0.01f, p.z}, 0.5f * s->transform().lossyScale().x + 0.2f, 0.35f});
    }
  }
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

}  // namespace

int RunWindowed(World& world, const WindowLoopOptions& options, std::string* error) {
  WindowDesc desc;
  desc.visible = options.visible;
  std::string why;
  auto window = Window::Open(desc, &why);
  if (!window) {
    if (error)
      *error = "no display can be opened (" + why +
               "); run with --headless (with --seconds N, --scene NAME, --script FILE, --report FILE)";
    return 1;
  }
  auto renderer = Renderer::Create(*window, &why);
  if (!renderer) {
    if (error) *error = "no renderer: " + why;
    return 1;
  }
  auto& input = world.Service<Input>();
  PlatformEvents events;
  RenderFrame frame;
  const double stopAt = !options.screenshot.empty() && options.seconds < 0 ? 3.0 : options.seconds;
  auto last = std::chrono::steady_clock::now();
  while (!world.quitRequested()) {
    window->PollEvents(events);
    const glm::ivec2 size = window->Size();
    input.SetScreenSize(Vec2(size));
    world.Service<CameraSystem>().SetScreenSize(size.x, size.y);
    RawInput raw;
    raw.keysHeld = events.keysHeld;
    raw.keysPressed = events.keysDown;
    raw.keysReleased = events.keysUp;
    raw.pointerPosition = events.pointer.position;
    raw.pointerDown = events.pointer.down && !events.uiWantsPointer;
    raw.pointerPressed = events.pointer.pressed && !events.uiWantsPointer;
    raw.pointerReleased = events.pointer.released;
    raw.stick = events.stick;
    input.Feed(raw);
    for (bool focus : events.focusChanges) world.PostFocus(focus);
    if (events.quitRequested) RequestAppQuit(world);
    const bool timeUp = stopAt >= 0 && world.time.unscaledTime >= stopAt;
    if (timeUp && !world.quitRequested()) RequestAppQuit(world);

    const auto now = std::chrono::steady_clock::now();
    const double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    world.Frame(options.visible ? dt : world.fixedStep);

    BuildFrame(world, size, frame);
    renderer->Render(frame, size.x, size.y);
    if (timeUp && !options.screenshot.empty()) {
      if (!WritePng(options.screenshot, window->ReadPixels(), &why)) {
        if (error) *error = "cannot write the screenshot: " + why;
        return 1;
      }
    }
    window->Swap();
    // Frame pacing: sleep off what is left of the target frame.
    const int fps = world.time.targetFrameRate > 0 ? world.time.targetFrameRate : 80;
    const auto frameEnd = now + std::chrono::duration<double>(1.0 / fps);
    if (options.visible) std::this_thread::sleep_until(frameEnd);
  }
  return 0;
}

}  // namespace engine

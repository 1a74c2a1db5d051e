#include "engine/ui/ui_pass.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <utility>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/joystick.hpp"
#include "engine/ui/layout_group.hpp"
#include "engine/ui/pictogram.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_rect.hpp"
#include "engine/ui/ui_system.hpp"

namespace engine {

// The one place in this pass that touches UiRect's trailing-underscore state.
struct UiPassAccess {
  static void Store(UiRect& r, const UiBox& screen, const UiBox& rect, float ppu) {
    r.screenRect_ = screen;
    r.rect_ = rect;
    r.pixelsPerUnit_ = ppu;
    r.laidOut_ = true;
  }
  // A move made through the transform since the last pass becomes part of the anchored position.
  static void FoldMove(UiRect& r, float ySign) {
    // `tracking_` is false until the first Write, when there is no position to compare with. On a
    // screen canvas, a local y moved from -20 to -30 is a move up, so the anchored y grows by 10.
    const Vec3 local = r.transform().localPosition();
    if (r.tracking_ && (local.x != r.writtenLocal_.x || local.y != r.writtenLocal_.y))
      r.anchoredPosition += Vec2(local.x - r.writtenLocal_.x, ySign * (local.y - r.writtenLocal_.y));
  }
  static void Write(UiRect& r, Vec2 offsetFromParentPivot, float ySign) {
    Transform& t = r.transform();
    const Vec3 local{offsetFromParentPivot.x, ySign * offsetFromParentPivot.y, t.localPosition().z};
    // The same value is set and remembered, so the next FoldMove sees a difference only if
    // something else moved the transform. The local z is kept as it was.
    t.SetLocalPosition(local);
    r.writtenLocal_ = local;
    r.tracking_ = true;
  }
};

namespace {

// p -> offset + scale * p, per axis.
struct Affine2 {
  Vec2 offset{0.0f};
  Vec2 scale{1.0f};
  Vec2 Apply(Vec2 p) const { return offset + scale * p; }
  // A negative scale swaps the corners, so the box is rebuilt with min and max in order.
  UiBox Apply(const UiBox& b) const { return UiBox::FromCorners(Apply(b.min), Apply(b.max)); }
  // This map after scaling by k about q.
  Affine2 ScaledAbout(Vec2 q, Vec2 k) const { return {offset + scale * q * (Vec2(1.0f) - k), scale * k}; }
};

// Canvas units (y up) to screen pixels (y down).
struct CanvasSpace {
  bool screen = true;
  float scaleFactor = 1.0f;
  float height = 0.0f;  // screen canvases: the canvas height in canvas units
  const Transform* root = nullptr;
  const WorldToScreenFn* project = nullptr;
  // World canvases: every projected point p is drawn at centre + shrink * (p - centre) + shift.
  Vec2 centre{0.0f};
  float shrink = 1.0f;
  Vec2 shift{0.0f};
  // Transforms of screen canvases hold y-down pixels, those of world canvases y-up units.
  float TransformYSign() const { return screen ? -1.0f : 1.0f; }

  std::optional<Vec2> ToScreen(Vec2 p) const {
    if (screen) return Vec2(p.x * scaleFactor, (height - p.y) * scaleFactor);
    const std::optional<Vec2> s = (*project)(root->TransformPoint(Vec3(p, 0.0f)));
    return s ? std::optional<Vec2>(centre + shrink * (*s - centre) + shift) : std::nullopt;
  }
  std::optional<UiBox> ToScreen(const UiBox& b) const {
    if (screen) return UiBox::FromCorners(*ToScreen(b.min), *ToScreen(b.max));
    UiBox out{Vec2(INFINITY), Vec2(-INFINITY)};
    for (Vec2 corner : {b.min, b.max, Vec2(b.min.x, b.max.y), Vec2(b.max.x, b.min.y)}) {
      const std::optional<Vec2> s = ToScreen(corner);
      if (!s) return std::nullopt;
      out.min = glm::min(out.min, *s);
      out.max = glm::max(out.max, *s);
    }
    return out;
  }
  // Screen pixels per local unit of an element mapped by `toCanvas`, measured at `at`.
  float PixelsPerUnit(const Affine2& toCanvas, Vec2 at) const {
    if (screen) return scaleFactor * std::abs(toCanvas.scale.y);
    const std::optional<Vec2> a = ToScreen(toCanvas.Apply(at));
    const std::optional<Vec2> b = ToScreen(toCanvas.Apply(at + Vec2(0.0f, 1.0f)));
    return a && b ? glm::length(*b - *a) : 0.0f;
  }
};

// What an element passes down to its children.
struct Node {
  UiBox rect;  // in the element's own frame, before its scale
  Vec2 pivot{0.0f};
  Affine2 toCanvas;  // includes the element's own scale
  float alpha = 1.0f;
  bool interactable = true;
  bool blocks = true;
};

struct LayoutScratch {
  std::vector<size_t> laid;
  std::vector<Vec2> sizes;
  std::vector<UiBox> slots;
};

class Pass {
 public:
  // Keeps a reference to `space`, which must outlive the pass. Either output may be null.
  Pass(const CanvasSpace& space, UiDrawList* draw, std::vector<UiHitTarget>* hits)
      : space_(space), draw_(draw), hits_(hits) {}

  // The canvas object itself is not placed or scaled here: `toCanvas` stays the identity, as
  // CanvasSpace already accounts for the canvas's own transform.
  void Root(GameObject& go, const UiBox& rect, Vec2 pivot) {
    Node n;
    n.rect = rect;
    n.pivot = pivot;
    ApplyGroups(go, n);
    Element(go, n);
    Children(go, n);
  }

 private:
  void Visit(GameObject& go, const Node& parent, const UiBox* slot) {
    if (!go.activeInHierarchy()) return;
    Transform& t = go.transform();
    const float ySign = space_.TransformYSign();
    Node n;
    if (UiRect* r = go.GetComponent<UiRect>()) {
      // Folded before PlaceIn so that the move counts in this frame's rect. A child in a group
      // slot skips this, and Write then puts it back in its slot.
      if (!slot) UiPassAccess::FoldMove(*r, ySign);
      n.rect = slot ? *slot : r->PlaceIn(parent.rect);
      n.pivot = n.rect.min + n.rect.size() * r->pivot;
      // Local positions run from pivot to pivot, so the parent's pivot is taken off.
      UiPassAccess::Write(*r, n.pivot - parent.pivot, ySign);
    } else {
      // A plain object inside a canvas: its parent's rect, moved by its own local position.
      const Vec3 local = t.localPosition();
      const Vec2 shift{local.x, ySign * local.y};
      n.rect = {parent.rect.min + shift, parent.rect.max + shift};
      n.pivot = parent.pivot + shift;
    }
    const Vec3 s = t.localScale();
    // Scaling about the pivot leaves the pivot in place: with a pivot x of 10 and a scale of 2 the
    // offset becomes -10, so 10 maps to 10 and 0 maps to -10.
    n.toCanvas = parent.toCanvas.ScaledAbout(n.pivot, Vec2(s.x, s.y));
    n.alpha = parent.alpha;
    n.interactable = parent.interactable;
    n.blocks = parent.blocks;
    ApplyGroups(go, n);
    Element(go, n);
    Children(go, n);
  }

  static void ApplyGroups(GameObject& go, Node& n) {
    // Walked in place: the pass runs every frame and must not allocate.
    for (const auto& c : go.components()) {
      if (c->isDestroyQueued()) continue;
      auto* g = dynamic_cast<CanvasGroup*>(c.get());
      if (!g || !g->isActiveAndEnabled()) continue;
      n.alpha *= g->effectiveAlpha();
      n.interactable = n.interactable && g->interactable;
      n.blocks = n.blocks && g->blocksRaycasts;
    }
  }

  void Children(GameObject& go, const Node& n) {
    const auto& children = go.transform().children();
    const LayoutGroup* group = go.GetComponent<LayoutGroup>();
    if (!group || !group->isActiveAndEnabled()) {
      for (size_t i = 0; i < children.size(); ++i) Visit(children[i]->gameObject(), n, nullptr);
      return;
    }
    // One set of buffers a nesting depth (a layout inside a laid-out child), kept from frame to
    // frame: laying out allocated three vectors a group a frame while a panel was up. A deque,
    // so that growing it for a deeper layout leaves the outer layouts' buffers where they are.
    static thread_local std::deque<LayoutScratch> scratch;
    if (scratch.size() <= depth_) scratch.resize(depth_ + 1);
    LayoutScratch& mine = scratch[depth_];
    std::vector<size_t>& laid = mine.laid;
    std::vector<Vec2>& sizes = mine.sizes;
    std::vector<UiBox>& slots = mine.slots;
    laid.clear();
    sizes.clear();
    for (size_t i = 0; i < children.size(); ++i) {
      const GameObject& child = children[i]->gameObject();
      if (!child.activeInHierarchy()) continue;
      if (const UiRect* r = child.GetComponent<UiRect>()) {
        laid.push_back(i);
        sizes.push_back(r->sizeDelta);
      }
    }
    slots.assign(laid.size(), UiBox{});
    group->Arrange(n.rect, sizes.data(), sizes.size(), slots.data());
    ++depth_;
    size_t next = 0;
    for (size_t i = 0; i < children.size(); ++i) {
      const bool inGroup = next < laid.size() && laid[next] == i;
      Visit(children[i]->gameObject(), n, inGroup ? &slots[next] : nullptr);
      if (inGroup) ++next;
    }
    --depth_;
  }

  void Element(GameObject& go, const Node& n) {
    const std::optional<UiBox> box = space_.ToScreen(n.toCanvas.Apply(n.rect));
    const float ppu = space_.PixelsPerUnit(n.toCanvas, n.pivot);
    // When the projection fails, the UiRect keeps its results from an earlier pass.
    if (UiRect* r = go.GetComponent<UiRect>(); r && box) UiPassAccess::Store(*r, *box, n.rect, ppu);
    // Skips this element only; the caller still visits its children, which may be on screen.
    if (!box) return;

    const Button* button = go.GetComponent<Button>();
    // A disabled button neither tints its images nor catches the pointer.
    if (button && !button->isActiveAndEnabled()) button = nullptr;
    bool catches = button != nullptr;
    for (const auto& owned : go.components()) {
      Component* c = owned.get();
      if (!c->isActiveAndEnabled()) continue;
      if (auto* image = dynamic_cast<Image*>(c)) {
        // Decided apart from drawing, so a fully transparent image can still catch the pointer.
        catches = catches || image->raycastTarget;
        const Color tint = button ? button->Tint(n.interactable) : Color(1.0f);
        DrawImage(*image, *box, image->color * tint, n.alpha);
      } else if (auto* text = dynamic_cast<Text*>(c)) {
        catches = catches || text->raycastTarget;
        DrawText(*text, *box, ppu, n.alpha);
      } else if (auto* joystick = dynamic_cast<Joystick*>(c)) {
        catches = true;
        // Must come before DrawJoystick, which asks the joystick for positions and radii that
        // depend on this area and scale.
        joystick->SetScreenArea(*box, ppu);
        DrawJoystick(*joystick, n.alpha);
      }
    }
    // One target per object, however many of its components catch. The group flags travel with it
    // rather than filtering it out here.
    if (hits_ && catches) hits_->push_back({*box, &go, n.interactable, n.blocks});
  }

  void Push(UiDrawCommand&& c) {
    // Without a draw list the walk still does the whole layout, which hit collection needs.
    if (draw_) draw_->commands.push_back(std::move(c));
  }

  // Hit testing runs the pass without a draw list: building commands there would copy every long
  // text once a frame for nothing.
  void DrawImage(const Image& image, const UiBox& box, Color color, float alpha) {
    if (!draw_) return;
    if (IsPictogram(image.sprite)) {
      AppendPictogram(image.sprite, box, color.a * alpha, draw_->commands);
      return;
    }
    color.a *= alpha;
    const Vec2 size = box.size();
    if (color.a <= 0.0f || size.x <= 0.0f || size.y <= 0.0f) return;
    UiDrawCommand c;
    c.shape = image.Shape();
    c.min = box.min;
    c.size = size;
    c.color = color;
    c.fillMethod = image.fillMethod;
    c.fillAmount = image.fillMethod == UiFillMethod::None ? 1.0f : image.fillAmount();
    const float small = std::min(size.x, size.y);
    if (c.shape == UiDrawShape::RoundedRect) c.rounding = 0.25f * small;
    if (c.shape == UiDrawShape::Ring) c.thickness = std::max(1.0f, 0.15f * small);
    Push(std::move(c));
  }

  void DrawText(const Text& text, const UiBox& box, float ppu, float alpha) {
    if (!draw_) return;
    Color color = text.color;
    color.a *= alpha;
    const float fontSize = text.fontSize * ppu;
    if (text.text.empty() || color.a <= 0.0f || fontSize <= 0.0f) return;
    UiDrawCommand c;
    c.shape = UiDrawShape::Text;
    c.min = box.min;
    c.size = box.size();
    c.color = color;
    c.text = text.text;
    c.fontSize = fontSize;
    c.align = AlignmentFactors(text.alignment);
    Push(std::move(c));
  }

  void DrawJoystick(const Joystick& j, float alpha) {
    if (!draw_ || (j.hideWhenIdle && !j.dragging())) return;
    auto disc = [&](Vec2 centre, float radius, Color color, UiDrawShape shape) {
      color.a *= alpha;
      if (color.a <= 0.0f || radius <= 0.0f) return;
      UiDrawCommand c;
      c.shape = shape;
      c.min = centre - Vec2(radius);
      c.size = Vec2(2.0f * radius);
      c.color = color;
      if (shape == UiDrawShape::Ring) c.thickness = std::max(2.0f, 0.12f * radius);
      Push(std::move(c));
    };
    disc(j.baseScreenPosition(), j.baseRadiusPixels(), j.baseColor, UiDrawShape::Ring);
    disc(j.KnobScreenPosition(), j.knobRadiusPixels(), j.knobColor, UiDrawShape::Circle);
  }

  const CanvasSpace& space_;
  UiDrawList* draw_;
  std::vector<UiHitTarget>* hits_;
  size_t depth_ = 0;  // layouts open around the child being visited
};

// Lower ranks are painted first: world canvases, then those with a camera, then overlays. A camera
// canvas without a camera ranks as an overlay.
int ModeRank(const Canvas& c) {
  switch (c.renderMode) {
    case Canvas::RenderMode::WorldSpace:
      return 0;
    case Canvas::RenderMode::CameraCanvas:
      return c.worldCamera ? 1 : 2;
    default:
      return 2;
  }
}

// A canvas nested under another is reached by the walk of the outer one, so running it by itself
// would draw it twice.
bool IsRootCanvas(const Canvas& c) {
  const Transform* parent = c.transform().parent();
  return !parent || !parent->gameObject().GetComponentInParent<Canvas>();
}

// How far a world canvas's picture must slide to lie inside the screen less `margin` (left, top,
// right, bottom); none while it is wholly off screen or behind the camera. A picture larger than
// the room left keeps its top-left corner inside.
Vec2 ShiftOnScreen(const CanvasSpace& space, const UiBox& rect, Vec2 screenSize, Vec4 margin) {
  const std::optional<UiBox> box = space.ToScreen(rect);
  if (!box || box->max.x <= 0 || box->max.y <= 0 || box->min.x >= screenSize.x || box->min.y >= screenSize.y)
    return Vec2(0.0f);
  const Vec2 low(margin.x, margin.y), high = screenSize - Vec2(margin.z, margin.w);
  Vec2 shift(0.0f);
  for (int axis = 0; axis < 2; ++axis) {
    if (box->max[axis] > high[axis]) shift[axis] = high[axis] - box->max[axis];
    if (box->min[axis] + shift[axis] < low[axis]) shift[axis] = low[axis] - box->min[axis];
  }
  return shift;
}

// Shrinks a world canvas's picture about its own point to at most `height` pixels tall.
void FitHeight(CanvasSpace& space, const UiBox& rect, float height) {
  const std::optional<Vec2> anchor = (*space.project)(space.root->position());
  const std::optional<UiBox> box = space.ToScreen(rect);
  if (!anchor || !box || box->size().y <= height) return;
  space.centre = *anchor;
  space.shrink = height / box->size().y;
}

void RunCanvas(Canvas& canvas, Vec2 screenSize, float screenScale, const WorldToScreenFn& worldToScreen,
               UiDrawList* draw, std::vector<UiHitTarget>* hits) {
  GameObject& go = canvas.gameObject();
  CanvasSpace space;
  UiBox rect;
  Vec2 pivot;
  if (canvas.isScreenSpace()) {
    // The canvas's own scaling works in layout units; the screen's scale turns those to pixels.
    space.scaleFactor = canvas.ScaleFactor(screenSize / screenScale) * screenScale;
    const Vec2 size = screenSize / space.scaleFactor;
    space.height = size.y;
    rect = {Vec2(0.0f), size};
    pivot = size * 0.5f;
    // The canvas object stands at the screen's centre in pixels, scaled to pixels per unit.
    go.transform().SetPosition(Vec3(screenSize * 0.5f, 0.0f));
    go.transform().SetLocalScale(Vec3(space.scaleFactor, space.scaleFactor, 1.0f));
  } else {
    if (!worldToScreen) return;
    space.screen = false;
    space.root = &go.transform();
    space.project = &worldToScreen;
    const UiRect* r = go.GetComponent<UiRect>();
    const Vec2 size = r ? r->sizeDelta : Vec2(100.0f);
    const Vec2 p = r ? r->pivot : Vec2(0.5f);
    rect = {-p * size, (Vec2(1.0f) - p) * size};
    pivot = Vec2(0.0f);
    if (canvas.maxScreenHeight > 0.0f) FitHeight(space, rect, canvas.maxScreenHeight);
    if (canvas.keepOnScreen) space.shift = ShiftOnScreen(space, rect, screenSize, canvas.screenMargin);
  }
  Pass(space, draw, hits).Root(go, rect, pivot);
}

}  // namespace

void RunUiPass(World& world, Vec2 screenSize, const WorldToScreenFn& worldToScreen, UiDrawList* draw,
               std::vector<UiHitTarget>* hits) {
  const UiSystem* ui = world.FindService<UiSystem>();
  if (!ui || screenSize.x <= 0.0f || screenSize.y <= 0.0f) return;
  // Kept between frames (the pass runs on the main thread only), and sorted with the list position
  // as the last key so equal canvases keep their order without stable_sort's scratch buffer.
  static std::vector<std::pair<Canvas*, size_t>> order;
  order.clear();
  for (const Ref<Canvas>& ref : ui->canvases())
    if (Canvas* c = ref.Get(); c && c->isActiveAndEnabled() && IsRootCanvas(*c))
      order.emplace_back(c, order.size());
  std::sort(order.begin(), order.end(), [](const auto& x, const auto& y) {
    const Canvas* a = x.first;
    const Canvas* b = y.first;
    const int ra = ModeRank(*a), rb = ModeRank(*b);
    if (ra != rb) return ra < rb;
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    if (ra == 1 && a->planeDistance != b->planeDistance) return a->planeDistance > b->planeDistance;
    return x.second < y.second;
  });
  for (const auto& [c, index] : order)
    RunCanvas(*c, screenSize, ui->screenScale(), worldToScreen, draw, hits);
}

// Draw commands alone, but layout still runs and writes to the scene. `out` is appended to, so the
// caller clears it between frames.
void CollectUiDrawList(World& world, Vec2 screenSize, const WorldToScreenFn& worldToScreen, UiDrawList& out) {
  RunUiPass(world, screenSize, worldToScreen, &out, nullptr);
}

}  // namespace engine

#include "engine/render/renderer.hpp"

#include <algorithm>
#include <functional>
#include <set>

#include <imgui.h>
#include <glm/gtc/matrix_transform.hpp>

#include "tests/engine/render/gl_fixture.hpp"

namespace {

using engine::MeshDraw;
using engine::PrimitiveKind;
using engine::RenderFrame;
using render_test::Brightness;
using render_test::Distance;
using render_test::Rgb;
using render_test::Rgb255;

const glm::vec4 kFloor(0.5f, 0.55f, 0.5f, 1.0f);
const glm::vec4 kRed(0.9f, 0.1f, 0.1f, 1.0f);

// The camera stands at height 6 and z = -6 and looks down towards +Z, so the side of an object
// facing -Z is its visible front. The plane mesh reaches 5 units from the origin on x and z, and
// the dark blue clear colour shows wherever it does not cover the view.
RenderFrame FloorScene() {
  RenderFrame f;
  f.camera = engine::CameraView::LookingAt({0, 6, -6}, {0, 0, 0}, 50.0f);
  f.clearColor = {0.1f, 0.15f, 0.3f, 1.0f};
  f.meshes.push_back({PrimitiveKind::Plane, glm::mat4(1.0f), kFloor});
  return f;
}

// Raising the centre by 0.5 puts an unscaled box between y = 0 and y = 1. The scale is applied
// before the move, so a mirrored or zero scale acts about the box's own centre and not about the
// world origin.
glm::mat4 UnitBoxOnTheFloor(glm::vec3 scale = glm::vec3(1.0f)) {
  return glm::scale(glm::translate(glm::mat4(1.0f), {0, 0.5f, 0}), scale);
}

// Counts the pixels that pass the test from lo up to but not including hi.
int CountPixels(const engine::PixelImage& image, glm::ivec2 lo, glm::ivec2 hi,
                const std::function<bool(glm::ivec3)>& test) {
  int n = 0;
  for (int y = lo.y; y < hi.y; ++y)
    for (int x = lo.x; x < hi.x; ++x)
      if (test(glm::ivec3(glm::u8vec3(image.At(x, y))))) ++n;
  return n;
}

class RendererTest : public render_test::GlTest {};

TEST_F(RendererTest, DrawsTheFloorARedBoxAndALabel) {
  RenderFrame f = FloorScene();
  f.meshes.push_back({PrimitiveKind::Box, UnitBoxOnTheFloor(), kRed});
  const glm::vec3 labelAt = Project(f, {2.5f, 0, -2.5f});
  f.ui.push_back(engine::UiCommand::Text(glm::vec2(labelAt), "SALON", 32, {1, 1, 1, 1}));
  const engine::PixelImage image = Draw(f);

  const glm::ivec3 top = Rgb(image, Project(f, {0, 1, 0}));
  const glm::ivec3 front = Rgb(image, Project(f, {0, 0.5f, -0.5f}));
  EXPECT_GT(top.r, 170) << "box top " << testing::PrintToString(top);
  EXPECT_LT(top.g, 70);
  EXPECT_LT(top.b, 70);
  EXPECT_GT(front.r, 100);
  // The sunlit top is brighter than the front; seeing the box's inside faces would reverse it.
  EXPECT_GT(top.r, front.r + 25) << "front " << testing::PrintToString(front);

  // An up-facing surface under the default balance reads close to its own colour.
  EXPECT_LE(Distance(Rgb(image, Project(f, {-3, 0, 2})), Rgb255(glm::vec3(kFloor))), 30);

  const glm::ivec2 lo(glm::vec2(labelAt) - glm::vec2(70, 22)), hi(glm::vec2(labelAt) + glm::vec2(70, 22));
  int white = CountPixels(image, lo, hi, [](glm::ivec3 c) { return c.r > 235 && c.g > 235 && c.b > 235; });
  int outline = CountPixels(image, lo, hi, [](glm::ivec3 c) { return c.r < 60 && c.g < 60 && c.b < 60; });
  EXPECT_GT(white, 60) << "label glyphs";
  EXPECT_GT(outline, 60) << "label outline";

  std::set<std::uint32_t> colours;
  int clear = 0;
  for (size_t i = 0; i < image.rgba.size(); i += 4) {
    colours.insert(image.rgba[i] | image.rgba[i + 1] << 8 | image.rgba[i + 2] << 16);
    if (Distance(glm::ivec3(image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]),
                 Rgb255(glm::vec3(f.clearColor))) <= 2)
      ++clear;
  }
  EXPECT_GT(colours.size(), 50u) << "the picture is blank";
  EXPECT_LT(clear, kWidth * kHeight / 2);

  EXPECT_EQ(renderer_->stats().meshInstances, 2);
  EXPECT_EQ(renderer_->stats().uiCommands, 1);
}

TEST_F(RendererTest, TheSameFrameGivesTheSamePicture) {
  RenderFrame f = FloorScene();
  f.meshes.push_back({PrimitiveKind::Sphere, UnitBoxOnTheFloor(), kRed});
  // The half-transparent particle and radial fill bring the blended paths into the comparison as
  // well as the solid meshes.
  f.particles.push_back({{1, 1, 0}, 0.5f, {1, 1, 0, 0.5f}});
  f.ui.push_back(engine::UiCommand::RadialFill({100, 100}, 30, 0.4f, {1, 1, 1, 0.5f}));
  const engine::PixelImage first = Draw(f);
  // The same frame is drawn a second time and compared byte for byte, so state left over from the
  // first draw would show up here.
  EXPECT_EQ(first.rgba, Draw(f).rgba);
}

// A game scene grows after its first frame (the player spawns, bills drop, the money text shows).
// The later frame has more instances in a bucket that existed, a bucket that did not and the
// first UI after an empty UI frame; each must reach the picture, and leave it again after.
TEST_F(RendererTest, ObjectsAndUiAddedAfterTheFirstFrameAppear) {
  const glm::vec4 kBlue(0.1f, 0.2f, 0.95f, 1.0f), kYellow(0.95f, 0.85f, 0.1f, 1.0f);
  const glm::vec4 kGreenText(0.0f, 1.0f, 0.0f, 1.0f);
  auto boxAt = [](glm::vec3 p) { return glm::scale(glm::translate(glm::mat4(1.0f), p), glm::vec3(0.8f)); };
  RenderFrame first = FloorScene();
  for (float x : {-2.0f, 0.0f, 2.0f}) first.meshes.push_back({PrimitiveKind::Box, boxAt({x, 0.4f, 2}), kRed});

  RenderFrame later = first;
  later.meshes.insert(later.meshes.begin() + 1, {PrimitiveKind::Box, boxAt({2, 0.4f, -1.5f}), kYellow});
  later.meshes.push_back({PrimitiveKind::Capsule, glm::translate(glm::mat4(1.0f), {-1.5f, 1, -1}), kBlue});
  const glm::vec2 textAt(kWidth / 2.0f, 30.0f);
  later.ui.push_back(
      engine::UiCommand::Text(textAt, "88", 40, kGreenText, glm::vec2(0.5f), engine::TextEffect::None));

  const glm::vec3 redBox(-2, 0.8f, 2), yellowBox(2, 0.8f, -1.5f), capsule(-1.5f, 1, -1.4f);
  const glm::ivec2 lo(glm::vec2(textAt) - glm::vec2(40, 22)), hi(glm::vec2(textAt) + glm::vec2(40, 22));
  auto textPixels = [&](const engine::PixelImage& image) {
    return CountPixels(image, lo, hi, [](glm::ivec3 c) { return c.g > 200 && c.r < 60 && c.b < 60; });
  };
  auto expectFirstFrame = [&](const engine::PixelImage& image) {
    EXPECT_GT(Rgb(image, Project(first, redBox)).r, 170);
    EXPECT_LE(Distance(Rgb(image, Project(first, yellowBox)), Rgb255(glm::vec3(kFloor))), 30)
        << "no yellow box yet";
    EXPECT_LT(Rgb(image, Project(first, capsule)).b, 150) << "no capsule yet";
    EXPECT_EQ(textPixels(image), 0) << "no text yet";
  };

  {
    SCOPED_TRACE("first frame");
    expectFirstFrame(Draw(first));
    EXPECT_EQ(renderer_->stats().uiCommands, 0);
  }

  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE("later frame " + std::to_string(i));
    const engine::PixelImage image = Draw(later);
    EXPECT_EQ(renderer_->stats().meshInstances, 6);
    const glm::ivec3 yellow = Rgb(image, Project(later, yellowBox)),
                     blue = Rgb(image, Project(later, capsule));
    EXPECT_GT(yellow.r, 170) << testing::PrintToString(yellow);
    EXPECT_GT(yellow.g, 150);
    EXPECT_LT(yellow.b, 90);
    EXPECT_GT(blue.b, 170) << testing::PrintToString(blue);
    EXPECT_LT(blue.r, 90);
    EXPECT_GT(Rgb(image, Project(later, redBox)).r, 170) << "the first frame's boxes stay";
    EXPECT_GT(textPixels(image), 40) << "text glyphs";
  }

  {
    SCOPED_TRACE("back to the first frame");
    expectFirstFrame(Draw(first));
  }
}

// A negative scale flips the triangles' winding; the renderer must not cull the wrong side.
TEST_F(RendererTest, MirroredMeshesLookLikeTheirOriginal) {
  RenderFrame f = FloorScene();
  f.meshes.push_back({PrimitiveKind::Box, UnitBoxOnTheFloor(), kRed});
  const engine::PixelImage plain = Draw(f);
  // The box is symmetric about its centre, so mirroring it along x leaves its shape in place and
  // only turns the winding round. A difference in the picture then comes from how the renderer
  // handles that.
  f.meshes.back().model = UnitBoxOnTheFloor({-1, 1, 1});
  const engine::PixelImage mirrored = Draw(f);
  for (glm::vec3 p : {glm::vec3(0, 1, 0), glm::vec3(0, 0.5f, -0.5f), glm::vec3(-0.5f, 0.5f, 0)})
    EXPECT_LE(Distance(Rgb(plain, Project(f, p)), Rgb(mirrored, Project(f, p))), 4)
        << p.x << " " << p.y << " " << p.z;
}

TEST_F(RendererTest, MeshesWhollyOutsideTheViewAreSkipped) {
  struct CullCase {
    const char* name;
    PrimitiveKind kind;
    glm::vec3 position;
    float scale;
    bool culled;
  };
  const std::vector<CullCase> cases = {
      {"in front", PrimitiveKind::Box, {0, 0.5f, 0}, 1, false},
      {"behind the camera", PrimitiveKind::Box, {0, 0.5f, -20}, 1, true},
      {"far to the right", PrimitiveKind::Sphere, {60, 0, 0}, 1, true},
      {"beyond the far plane", PrimitiveKind::Box, {0, 0, 2000}, 1, true},
      {"centre outside but the edge reaches in", PrimitiveKind::Plane, {40, 0, 0}, 8, false},
      {"centre above the top edge, lower tip inside", PrimitiveKind::Capsule, {0, 4.2f, 3}, 2, false},
      {"wholly above the top edge", PrimitiveKind::Capsule, {0, 9, 3}, 2, true},
  };
  for (const CullCase& c : cases) {
    RenderFrame f = FloorScene();
    f.meshes.clear();
    f.meshes.push_back(
        {c.kind, glm::scale(glm::translate(glm::mat4(1.0f), c.position), glm::vec3(c.scale)), kRed});
    Draw(f);
    EXPECT_EQ(renderer_->stats().culled, c.culled ? 1 : 0) << c.name;
    EXPECT_EQ(renderer_->stats().meshInstances, c.culled ? 0 : 1) << c.name;
  }
}

// Unchanged and Darker compare with the picture without the feature, while Near compares with a
// colour given in the probe.
enum class Expect { Unchanged, Darker, Near };

// The tolerance is the largest allowed difference in a channel, used by Unchanged and Near. Darker
// ignores it and has a fixed margin.
struct Probe {
  glm::vec3 point;  // world point, or a pixel when `screen` is set
  Expect expect;
  glm::vec3 color{0.0f};  // for Near
  int tolerance = 6;
  bool screen = false;
};

struct FeatureCase {
  const char* name;
  // Receives a complete floor scene and may change anything in it, the camera included.
  std::function<void(RenderFrame&)> add;
  std::vector<Probe> probes;
};

// Each case adds one feature to the plain floor and compares the picture with the floor alone.
TEST_F(RendererTest, EachFeatureChangesOnlyWhereItIs) {
  const glm::vec3 overhead(0, 8, -1.2f);
  const engine::CameraView above = engine::CameraView::LookingAt(overhead, {0, 1, 0}, 50.0f);
  const glm::vec3 floorLit = glm::vec3(Rgb255(glm::vec3(kFloor))) / 255.0f;
  const std::vector<FeatureCase> cases = {
      {"blob shadow",
       [](RenderFrame& f) {
         f.blobs.push_back({{0, 0, 0}, 1.0f, 0.8f});
       },
       {{{0, 0, 0}, Expect::Darker}, {{1.6f, 0, 0}, Expect::Unchanged}}},
      {"guide arrow",
       [](RenderFrame& f) {
         f.guideArrow = engine::GuideArrow{{-2, 0, 0}, {2, 0, 0}, {0, 1, 0, 1}, 0.5f};
       },
       {{{1.3f, 0, 0}, Expect::Near, {0, 1, 0}, 40},
        {{-1.98f, 0, 0}, Expect::Unchanged, {}, 10},  // the tail fades in from nothing
        {{0, 0, 1.2f}, Expect::Unchanged}}},
      {"billboard faces a camera looking almost straight down",
       [&](RenderFrame& f) {
         f.camera = above;
         f.particles.push_back({{0, 1, 0}, 1.0f, {1, 0, 1, 1}});
       },
       {{{0, 1, 0}, Expect::Near, {1, 0, 1}, 30},
        {glm::vec3(0, 1, 0) + above.up() * 0.28f, Expect::Near, {1, 0, 1}, 40},
        {glm::vec3(0, 1, 0) + above.right() * 0.8f, Expect::Unchanged}}},
      {"vignette",
       [](RenderFrame& f) {
         f.vignette = {1.0f, 0.5f, {0, 0, 0}};
       },
       {{{3, 3, 0}, Expect::Darker, {}, 6, true},
        {{kWidth / 2, kHeight / 2, 0}, Expect::Unchanged, {}, 2, true}}},
      {"translucent mesh",
       [](RenderFrame& f) {
         f.meshes.push_back({PrimitiveKind::Box, UnitBoxOnTheFloor(), {kRed.r, kRed.g, kRed.b, 0.5f}});
       },
       {{{0, 1, 0}, Expect::Near, 0.5f * (glm::vec3(0.92f, 0.1f, 0.1f) + floorLit), 40},
        {{2, 0, 2}, Expect::Unchanged}}},
      {"zero scale draws nothing",
       [](RenderFrame& f) {
         f.meshes.push_back({PrimitiveKind::Box, UnitBoxOnTheFloor(glm::vec3(0.0f)), kRed});
       },
       {{{0, 0, 0}, Expect::Unchanged, {}, 0}}},
  };
  for (const FeatureCase& c : cases) {
    SCOPED_TRACE(c.name);
    RenderFrame base = FloorScene();
    RenderFrame with = FloorScene();
    c.add(with);
    base.camera = with.camera;
    const engine::PixelImage before = Draw(base);
    const engine::PixelImage after = Draw(with);
    for (const Probe& p : c.probes) {
      const glm::vec2 at =
          p.screen ? glm::vec2(p.point) : glm::vec2(with.camera.WorldToScreen(p.point, kWidth, kHeight));
      const glm::ivec3 was = Rgb(before, at), now = Rgb(after, at);
      SCOPED_TRACE("at pixel " + std::to_string(at.x) + ", " + std::to_string(at.y) + ": " +
                   testing::PrintToString(was) + " -> " + testing::PrintToString(now));
      switch (p.expect) {
        case Expect::Unchanged:
          EXPECT_LE(Distance(was, now), p.tolerance);
          break;
        case Expect::Darker:
          EXPECT_LT(Brightness(now), Brightness(was) - 60);
          break;
        case Expect::Near:
          EXPECT_LE(Distance(now, Rgb255(p.color)), p.tolerance);
          break;
      }
    }
  }
}

TEST_F(RendererTest, DebugWindowsFromBeginUiDrawOverTheFrameUi) {
  RenderFrame f = FloorScene();
  // Opaque yellow covers the whole picture, so a different colour at the sampled pixel must have
  // been drawn on top of it.
  f.ui.push_back(engine::UiCommand::Rect({0, 0}, {kWidth, kHeight}, {1, 1, 0, 1}));
  const glm::vec2 inside(90, 90);
  EXPECT_EQ(Rgb(Draw(f), inside), glm::ivec3(255, 255, 0));

  // ImGui calls need an open ImGui frame, so BeginUi has to come before the window is built, and
  // the window before Draw.
  renderer_->BeginUi(kWidth, kHeight);
  ImGui::SetNextWindowPos(ImVec2(20, 20));
  ImGui::SetNextWindowSize(ImVec2(150, 120));
  ImGui::Begin("Debug");
  ImGui::Text("frame 1");
  ImGui::End();
  renderer_->BeginUi(kWidth, kHeight);  // a second call in the same frame changes nothing
  // The window covers (20, 20) to (170, 140), so the sampled pixel (90, 90) is inside it. Plain
  // yellow would give a brightness of 510, far above the limit of 200.
  const glm::ivec3 panel = Rgb(Draw(f), inside);
  EXPECT_LT(Brightness(panel), 200) << testing::PrintToString(panel);
  // The next frame without BeginUi has no panel again.
  EXPECT_EQ(Rgb(Draw(f), inside), glm::ivec3(255, 255, 0));
}

// The sun's shadow map: a floor point behind a box (away from the sun) darkens, a point in the
// open does not, a caster above and behind the camera (outside the view) still shades the floor
// it overhangs, and a frame without shadows draws none of it.
TEST_F(RendererTest, TheSunCastsShadowsFromWhatStandsInItsWay) {
  struct ShadowCase {
    const char* name;
    glm::mat4 caster;
    glm::vec3 shaded;  // a floor point its shadow falls on
    bool castShadow;
  };
  const glm::vec3 sun = glm::normalize(engine::Light{}.direction);
  // A box 2 high: its top's shadow lands along the sun from the top's centre.
  const glm::vec3 top(0, 2, 0);
  const glm::vec3 behindBox = top + sun * (top.y / -sun.y);
  // A slab above the camera, whose shadow falls onto the floor around the origin.
  const glm::vec3 slab = glm::vec3(0.5f, 0, 0.5f) - sun * (12.0f / -sun.y);
  const std::vector<ShadowCase> cases = {
      {"a box", glm::scale(glm::translate(glm::mat4(1.0f), {0, 1, 0}), {1, 2, 1}), behindBox, true},
      {"a slab outside the view", glm::scale(glm::translate(glm::mat4(1.0f), slab), {3, 0.2f, 3}),
       glm::vec3(0.5f, 0, 0.5f), true},
      {"a box that casts none", glm::scale(glm::translate(glm::mat4(1.0f), {0, 1, 0}), {1, 2, 1}), behindBox,
       false},
  };
  for (const ShadowCase& c : cases) {
    SCOPED_TRACE(c.name);
    RenderFrame f = FloorScene();
    f.camera = engine::CameraView::LookingAt({0, 9, -0.01f}, {0, 0, 0}, 50.0f);
    f.meshes.push_back({PrimitiveKind::Box, c.caster, kRed});
    f.meshes.back().castShadow = c.castShadow;
    const glm::vec3 open(-3, 0, 1.5f);
    const engine::PixelImage lit = Draw(f);
    if (glm::vec3(c.caster[3]).y > 5) {
      EXPECT_EQ(renderer_->stats().culled, 1) << "the slab is out of the view";
    }
    RenderFrame without = f;
    without.light.shadows = false;
    const engine::PixelImage plain = Draw(without);
    const glm::ivec3 shaded = Rgb(lit, Project(f, c.shaded)), bare = Rgb(plain, Project(f, c.shaded));
    if (c.castShadow)
      EXPECT_LT(Brightness(shaded), Brightness(bare) - 40)
          << testing::PrintToString(shaded) << " vs " << testing::PrintToString(bare);
    else
      EXPECT_LE(Distance(shaded, bare), 2);
    EXPECT_LE(Distance(Rgb(lit, Project(f, open)), Rgb(plain, Project(f, open))), 2) << "the open floor";
  }
}

// A round kind covering few pixels is drawn from a coarser cut: fewer triangles the smaller it
// is on screen, and still the disc it should be (a wrong cut would show as a box, a gap or
// nothing), casting its shadow through the coarse stand-in all cuts share.
TEST_F(RendererTest, SmallRoundMeshesDrawFromCoarserCutsThatKeepTheirOutline) {
  struct LodCase {
    float scale;         // of a unit sphere at the origin, seen from about 8.5 units
    float radiusPixels;  // its outline's radius on screen, roughly
  };
  const std::vector<LodCase> cases = {{2.0f, 30.3f}, {0.8f, 12.1f}, {0.35f, 5.3f}};
  int previousTriangles = 1 << 30;
  for (const LodCase& c : cases) {
    SCOPED_TRACE(c.scale);
    RenderFrame f = FloorScene();
    f.light.direction = {1, -1, 0};
    f.meshes.push_back(
        {PrimitiveKind::Sphere,
         glm::scale(glm::translate(glm::mat4(1.0f), {0, 0.5f * c.scale, 0}), glm::vec3(c.scale)), kRed});
    const engine::PixelImage image = Draw(f);
    // The floor and the shadow map's stand-in are the same in every case.
    const int triangles = renderer_->stats().triangles;
    EXPECT_LT(triangles, previousTriangles) << "a smaller sphere takes a coarser cut";
    previousTriangles = triangles;
    const int red = CountPixels(image, {0, 0}, {kWidth, kHeight},
                                [](glm::ivec3 p) { return p.r > p.g + 60 && p.r > p.b + 60; });
    const float disc = 3.14159f * c.radiusPixels * c.radiusPixels;
    EXPECT_NEAR(static_cast<float>(red), disc, 0.2f * disc + 6.0f) << red << " red pixels";
    RenderFrame plain = f;
    plain.light.shadows = false;
    const engine::PixelImage unshaded = Draw(plain);
    // The sun comes in from the left at 45 degrees, so the shadow lies on the floor to the
    // sphere's right, from its foot to about 2.4 radii out.
    const glm::vec3 shaded(1.8f * 0.5f * c.scale, 0, 0);
    EXPECT_LT(Brightness(Rgb(image, Project(f, shaded))), Brightness(Rgb(unshaded, Project(f, shaded))) - 30)
        << "its shadow";
  }
}

// Opaque draws are reordered near to far for the depth test's sake; what shows must not depend
// on the order the frame lists them in.
TEST_F(RendererTest, ThePictureDoesNotDependOnTheOrderOfOpaqueDraws) {
  RenderFrame f = FloorScene();
  f.meshes.push_back({PrimitiveKind::Box, UnitBoxOnTheFloor({2, 1, 0.5f}), kRed});
  f.meshes.push_back({PrimitiveKind::Sphere,
                      glm::translate(glm::mat4(1.0f), {0.3f, 0.6f, -1.0f}),
                      {0.2f, 0.5f, 0.9f, 1.0f}});
  f.meshes.push_back({PrimitiveKind::Cylinder,
                      glm::scale(glm::translate(glm::mat4(1.0f), {-0.6f, 0.5f, 0.8f}), {0.8f, 0.5f, 0.8f}),
                      {0.9f, 0.8f, 0.2f, 1.0f}});
  const engine::PixelImage listed = Draw(f);
  std::reverse(f.meshes.begin(), f.meshes.end());
  const engine::PixelImage reversed = Draw(f);
  int differing = 0;
  for (size_t i = 0; i < listed.rgba.size(); ++i)
    if (std::abs(int(listed.rgba[i]) - int(reversed.rgba[i])) > 1) ++differing;
  EXPECT_EQ(differing, 0);
}

// The scene is multisampled: along a box's edge against the floor some pixels are a blend of
// both colours, where a single sample per pixel gives one or the other.
TEST_F(RendererTest, EdgesAreSmoothedByMultisampling) {
  RenderFrame f = FloorScene();
  f.light.shadows = false;
  // Turned about Y, so its outline runs slantwise across the pixel grid.
  f.meshes.push_back(
      {PrimitiveKind::Box, glm::rotate(UnitBoxOnTheFloor({1.6f, 1, 1.6f}), 0.5f, glm::vec3(0, 1, 0)), kRed});
  auto blended = [&](const engine::PixelImage& image) {
    const glm::ivec3 red = Rgb(image, Project(f, {0, 1, 0})), floor = Rgb(image, Project(f, {-3, 0, 2}));
    return CountPixels(image, {0, 0}, {kWidth, kHeight}, [&](glm::ivec3 c) {
      // Between the lit top and the floor in every channel, near neither.
      return Distance(c, red) > 20 && Distance(c, floor) > 20 && c.r >= std::min(red.r, floor.r) &&
             c.r <= std::max(red.r, floor.r) && c.g >= std::min(red.g, floor.g) &&
             c.g <= std::max(red.g, floor.g);
    });
  };
  const int smooth = blended(Draw(f));
  EXPECT_GT(renderer_->multisampling(), 1);
  renderer_->SetOptions({0, 2048});
  const int hard = blended(Draw(f));
  EXPECT_EQ(renderer_->multisampling(), 0);
  EXPECT_GT(smooth, hard + 20) << smooth << " blended edge pixels against " << hard;
}

// The shaped kinds draw by mesh id: a rounded box's corner shows the floor where a box's would
// be red, a lathed bowl is as wide as its profile, and floor tiles add grout lines that the
// plain floor has not.
TEST_F(RendererTest, ShapedMeshesAndTilesReachThePicture) {
  engine::ShapeParams rounded;
  rounded.size = {2, 2, 2};
  rounded.radius = 0.8f;
  engine::ShapeParams bowl;
  bowl.profile = {{0, 0}, {1.2f, 0}, {1.5f, 0.6f}, {1.3f, 0.6f}, {0, 0.2f}};
  RenderFrame f = FloorScene();
  f.camera = engine::CameraView::LookingAt({0, 9, -0.01f}, {0, 0, 0}, 50.0f);
  MeshDraw box{PrimitiveKind::RoundedBox, glm::translate(glm::mat4(1.0f), {-2, 1, 0}), kRed};
  box.mesh = engine::ShapedMeshId(PrimitiveKind::RoundedBox, rounded);
  MeshDraw lathe{PrimitiveKind::Lathe, glm::translate(glm::mat4(1.0f), {2, 0, 0}), {0.1f, 0.3f, 0.9f, 1}};
  lathe.mesh = engine::ShapedMeshId(PrimitiveKind::Lathe, bowl);
  f.meshes.push_back(box);
  f.meshes.push_back(lathe);
  f.light.shadows = false;
  const engine::PixelImage image = Draw(f);
  EXPECT_GT(Rgb(image, Project(f, {-2, 2, 0})).r, 170) << "the rounded box's top";
  const glm::ivec3 corner = Rgb(image, Project(f, {-2.95f, 2, -0.95f}));
  EXPECT_LT(corner.r, 170) << "its corner is cut away: " << testing::PrintToString(corner);
  EXPECT_GT(Rgb(image, Project(f, {3.35f, 0.6f, 0})).b, 150) << "the bowl's rim, 1.4 out";
  EXPECT_LT(Rgb(image, Project(f, {3.7f, 0.6f, 0})).b, 150) << "beyond the rim";

  RenderFrame tiled = FloorScene();
  tiled.camera = f.camera;
  tiled.meshes[0].tiles = 1.0f;
  const engine::PixelImage withTiles = Draw(tiled);
  const int grout = Brightness(Rgb(withTiles, Project(tiled, {1.0f, 0, 0.5f})));
  const int tile = Brightness(Rgb(withTiles, Project(tiled, {0.5f, 0, 0.5f})));
  EXPECT_LT(grout, tile - 20) << "a grout line between two tiles";
}

// The phone path: the same shaders and UI under an OpenGL ES 3 context.
class GlesRendererTest : public render_test::GlTest {
 protected:
  // GlTest::SetUp asks for this value when it fills in the window description, so overriding it is
  // enough to change the context for the whole fixture.
  engine::GlApi Api() const override { return engine::GlApi::Gles; }
};

TEST_F(GlesRendererTest, DrawsTheSameSceneUnderOpenGlEs) {
  ASSERT_TRUE(window_->isGles());
  ASSERT_TRUE(renderer_->isGles());
  RenderFrame f = FloorScene();
  f.meshes.push_back({PrimitiveKind::Box, UnitBoxOnTheFloor(), kRed});
  f.ui.push_back(engine::UiCommand::Rect({10, 10}, {40, 20}, {0, 0, 1, 1}));
  const engine::PixelImage image = Draw(f);
  const glm::ivec3 top = Rgb(image, Project(f, {0, 1, 0}));
  EXPECT_GT(top.r, 170) << testing::PrintToString(top);
  EXPECT_LT(top.g, 70);
  EXPECT_LE(Distance(Rgb(image, Project(f, {-3, 0, 2})), Rgb255(glm::vec3(kFloor))), 30);
  EXPECT_EQ(Rgb(image, {30, 20}), glm::ivec3(0, 0, 255));
}

}  // namespace

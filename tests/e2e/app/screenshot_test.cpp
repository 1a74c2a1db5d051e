// A screenshot of the salon: the picture is not blank and the floor, the player and the money
// text are where the scene's camera puts them. Sample points come from the scene file through
// the renderer's own camera maths, so they follow the scene when it changes.
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/render/camera_view.hpp"
#include "tests/e2e/app/picture.hpp"
#include "tests/e2e/app/salon_process.hpp"
#include "tests/e2e/app/salon_scene.hpp"
#include "tests/support/returning_player.hpp"
#include "tests/support/test_world.hpp"

namespace {

using e2e::Json;
using engine::Vec2;
using engine::Vec3;

using e2e::LoadPicture;
using e2e::Picture;

// Lit surfaces are their colour times a brightness, give or take a tint: how far `pixel` (0..255)
// is from the nearest brightness of `color` (0..1), and that brightness.
struct ColorMatch {
  float brightness;
  float residual;
};
ColorMatch MatchLit(Vec3 pixel, engine::Vec4 color) {
  const Vec3 base = Vec3(color) * 255.0f;
  const float k = glm::dot(pixel, base) / glm::dot(base, base);
  return {k, glm::length(pixel - k * base)};
}
bool LooksLike(Vec3 pixel, engine::Vec4 color) {
  const ColorMatch m = MatchLit(pixel, color);
  return m.brightness > 0.6f && m.brightness < 1.4f && m.residual < 20.0f;
}

std::string Rgb(Vec3 p) {
  return "(" + std::to_string(int(p.x)) + ", " + std::to_string(int(p.y)) + ", " + std::to_string(int(p.z)) +
         ")";
}

// What the test needs of the salon scene.
struct SalonLayout {
  engine::CameraView camera;
  Vec3 floorCenter{0.0f}, floorSize{1.0f};  // the floor box: centre and full size
  engine::Vec4 floorColor{1.0f};
  Vec3 player{0.0f};
  engine::Vec4 playerColor{1.0f};
  Vec3 head{0.0f};
  engine::Vec4 headColor{1.0f};
  std::vector<Vec3> props;  // everything else standing on the floor
  // The money text's rect in screen pixels, given the screen size.
  Vec2 textAnchor{0.5f}, textPosition{0.0f}, textSize{100.0f}, textPivot{0.5f};
  engine::Vec4 textColor{1.0f};
  Vec2 TextCenter(Vec2 screen) const {
    // UI anchors and positions are y up from the bottom; pixels are y down from the top.
    const Vec2 pivot = Vec2(screen.x * textAnchor.x, screen.y * textAnchor.y) + textPosition;
    const Vec2 center = pivot + (Vec2(0.5f) - textPivot) * textSize;
    return {center.x, screen.y - center.y};
  }
};

engine::Vec4 ShapeColor(const Json& object) {
  const Json* shape = e2e::FindSceneComponent(object, "Shape");
  return shape ? e2e::Vec4Of(*shape, "color", engine::Vec4(1.0f)) : engine::Vec4(1.0f);
}

SalonLayout ReadSalon() {
  const Json scene = e2e::LoadSceneFile("salon");
  SalonLayout s;
  for (const Json& o : scene["objects"]) {
    if (o.value("tag", "") != "MainCamera") continue;
    const Json* cam = e2e::FindSceneComponent(o, "Camera");
    s.camera.position = e2e::Vec3Of(o, "position", Vec3(0));
    s.camera.rotation = engine::EulerToQuat(e2e::Vec3Of(o, "rotation", Vec3(0)));
    s.camera.fieldOfView = cam ? cam->value("fieldOfView", 60.0f) : 60.0f;
    s.camera.nearClip = cam ? cam->value("nearClip", 0.3f) : 0.3f;
    s.camera.farClip = cam ? cam->value("farClip", 1000.0f) : 1000.0f;
  }
  const Json* salon = e2e::FindSceneObject(scene, "Salon");
  const Json* floor = e2e::FindSceneObject(scene, "Salon/Floor");
  const Json* player = e2e::FindSceneObject(scene, "Player");
  const Json* body = e2e::FindSceneObject(scene, "Player/Body");
  const Json* head = e2e::FindSceneObject(scene, "Player/Head");
  const Json* text = e2e::FindSceneObject(scene, "Canvas/MoneyText");
  if (!salon || !floor || !player || !body || !head || !text)
    throw std::runtime_error("the salon scene lacks an object the test needs");
  s.floorCenter = e2e::Vec3Of(*floor, "position", Vec3(0));
  s.floorSize = e2e::Vec3Of(*floor, "scale", Vec3(1));
  s.floorColor = ShapeColor(*floor);
  // The player's object stands on the floor; its body and head are children.
  const Vec3 feet = e2e::Vec3Of(*player, "position", Vec3(0));
  s.player = feet + e2e::Vec3Of(*body, "position", Vec3(0));
  s.playerColor = ShapeColor(*body);
  s.head = feet + e2e::Vec3Of(*head, "position", Vec3(0));
  s.headColor = ShapeColor(*head);
  for (const Json& o : (*salon)["children"])
    if (&o != floor) s.props.push_back(e2e::Vec3Of(o, "position", Vec3(0)));
  s.props.push_back(s.player);
  const Json* rect = e2e::FindSceneComponent(*text, "UiRect");
  const Json* label = e2e::FindSceneComponent(*text, "Text");
  if (!rect || !label) throw std::runtime_error("the money text has no UiRect or Text");
  s.textAnchor = e2e::Vec2Of(*rect, "anchorMin", Vec2(0.5f));
  s.textPosition = e2e::Vec2Of(*rect, "anchoredPosition", Vec2(0));
  s.textSize = e2e::Vec2Of(*rect, "sizeDelta", Vec2(100));
  s.textPivot = e2e::Vec2Of(*rect, "pivot", Vec2(0.5f));
  s.textColor = e2e::Vec4Of(*label, "color", engine::Vec4(1));
  return s;
}

struct ShotCase {
  const char* name;
  const char* needs;  // a program that must be on PATH, or null
  std::string prefix;
  std::string flags;
};

void PrintTo(const ShotCase& c, std::ostream* os) { *os << c.name; }

class Screenshot : public testing::TestWithParam<ShotCase> {};

TEST_P(Screenshot, ShowsTheFloorThePlayerAndTheMoneyWhereTheCameraPutsThem) {
  const ShotCase& c = GetParam();
  if (c.needs && std::system((std::string("command -v ") + c.needs + " > /dev/null 2>&1").c_str()) != 0)
    GTEST_SKIP() << c.needs << " is not installed";
  testing_support::TempFolder folder;
  testing_support::MarkTutorialDone(folder.path());
  const std::string shot = folder.File("shot.png");
  const e2e::RunResult r =
      e2e::RunCommand(c.prefix + " " + e2e::SalonBinary() + " " + c.flags + " --screenshot " + shot +
                      " --seconds 3 --data-dir " + folder.path());
  if (r.status != 0 && r.output.find("cannot open a window") != std::string::npos)
    GTEST_SKIP() << "no display here: " << r.output;
  ASSERT_EQ(r.status, 0) << r.output;
  Picture pic;
  ASSERT_TRUE(LoadPicture(shot, pic)) << "no PNG at " << shot;
  ASSERT_GT(pic.width, 0);

  // Not blank: a drawn scene has many colours and no single one covers nearly all of it.
  std::set<uint32_t> colors;
  for (size_t i = 0; i < pic.rgb.size(); i += 3 * 7)
    colors.insert(pic.rgb[i] << 16 | pic.rgb[i + 1] << 8 | pic.rgb[i + 2]);
  EXPECT_GT(colors.size(), 50u) << "the picture is (nearly) one colour";

  const SalonLayout salon = ReadSalon();
  auto project = [&](Vec3 world) -> std::optional<Vec2> {
    const Vec3 s = salon.camera.WorldToScreen(world, pic.width, pic.height);
    if (s.z <= 0 || !pic.Inside(Vec2(s))) return std::nullopt;
    return Vec2(s);
  };

  // The player's body and head.
  const auto body = project(salon.player);
  ASSERT_TRUE(body.has_value()) << "the player is out of the picture";
  EXPECT_TRUE(LooksLike(pic.At(*body), salon.playerColor))
      << "player at " << body->x << ", " << body->y << ": " << Rgb(pic.At(*body));
  const auto head = project(salon.head);
  ASSERT_TRUE(head.has_value());
  EXPECT_TRUE(LooksLike(pic.At(*head), salon.headColor))
      << "head at " << head->x << ", " << head->y << ": " << Rgb(pic.At(*head));

  // The floor's top face, away from everything standing on it (and from the player's shadow).
  const float top = salon.floorCenter.y + salon.floorSize.y * 0.5f;
  const Vec2 half(salon.floorSize.x * 0.5f, salon.floorSize.z * 0.5f);
  int floorSamples = 0;
  for (float fx : {-0.8f, -0.4f, 0.0f, 0.4f, 0.8f})
    for (float fz : {-0.8f, -0.4f, 0.0f, 0.4f}) {
      const Vec3 p(salon.floorCenter.x + fx * half.x, top, salon.floorCenter.z + fz * half.y);
      bool clear = true;
      for (const Vec3& prop : salon.props)
        clear = clear && glm::length(Vec2(p.x - prop.x, p.z - prop.z)) > 2.0f;
      const auto s = project(p);
      if (!clear || !s) continue;
      ++floorSamples;
      EXPECT_TRUE(LooksLike(pic.At(*s), salon.floorColor))
          << "floor at " << s->x << ", " << s->y << ": " << Rgb(pic.At(*s));
    }
  EXPECT_GE(floorSamples, 5);

  // Its side edges: just inside is floor, just outside is something else.
  int edges = 0;
  for (float side : {-1.0f, 1.0f})
    for (float fz : {-0.6f, -0.2f, 0.2f}) {
      const float z = salon.floorCenter.z + fz * half.y;
      const auto in = project({salon.floorCenter.x + side * (half.x - 0.4f), top, z});
      const auto out = project({salon.floorCenter.x + side * (half.x + 0.4f), top, z});
      if (!in || !out) continue;
      ++edges;
      const Vec3 a = pic.At(*in), b = pic.At(*out);
      EXPECT_TRUE(LooksLike(a, salon.floorColor)) << Rgb(a);
      EXPECT_GE(std::abs(a.x - b.x) + std::abs(a.y - b.y) + std::abs(a.z - b.z), 10.0f)
          << "no floor edge between " << in->x << ", " << in->y << " " << Rgb(a) << " and " << out->x << ", "
          << out->y << " " << Rgb(b);
    }
  EXPECT_GE(edges, 2);

  // The money text: its glyphs (unlit, so in their own colour) lie inside its rect.
  const Vec2 center = salon.TextCenter(Vec2(pic.width, pic.height));
  const Vec3 ink = Vec3(salon.textColor) * 255.0f;
  int inkPixels = 0;
  Vec2 inkSum(0.0f);
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x)
      if (glm::length(pic.At(Vec2(x, y)) - ink) < 30.0f) {
        ++inkPixels;
        inkSum += Vec2(x, y);
      }
  ASSERT_GT(inkPixels, 20) << "no money text in the picture";
  const Vec2 inkCenter = inkSum / static_cast<float>(inkPixels);
  EXPECT_LT(std::abs(inkCenter.x - center.x), salon.textSize.x * 0.5f) << inkCenter.x << " vs " << center.x;
  EXPECT_LT(std::abs(inkCenter.y - center.y), salon.textSize.y * 0.5f) << inkCenter.y << " vs " << center.y;
}

INSTANTIATE_TEST_SUITE_P(
    Salon, Screenshot,
    testing::Values(
        ShotCase{"Xvfb", "xvfb-run", "SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 1280x720x24'", ""},
        ShotCase{"Offscreen", nullptr, "env -u DISPLAY SDL_AUDIODRIVER=dummy", "--headless"},
        // Without a display a windowed screenshot run still draws, offscreen.
        ShotCase{"OffscreenWithoutHeadless", nullptr,
                 "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy", ""}),
    [](const testing::TestParamInfo<ShotCase>& info) { return std::string(info.param.name); });

}  // namespace

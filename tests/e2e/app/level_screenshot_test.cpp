// Pictures of the grown salon, each checked where the scene's camera puts known things: at the
// start (the whole room from the fixed camera: sites, desk, player), in play (the follow camera
// over a customer being washed) and at the upgrade office (its panel over the yard). World
// points come from the scene and prefab files, and the follow camera's pose from the run's own
// report, so the checks follow the layout when it changes.
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <cstdlib>
#include <deque>
#include <fstream>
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
using engine::Vec4;

using e2e::LoadPicture;
using e2e::Picture;

// A lit surface is its colour times a brightness, give or take a tint.
bool LooksLike(Vec3 pixel, Vec4 color) {
  const Vec3 base = Vec3(color) * 255.0f;
  const float k = glm::dot(pixel, base) / glm::dot(base, base);
  return k > 0.6f && k < 1.4f && glm::length(pixel - k * base) < 24.0f;
}

std::string Rgb(Vec3 p) {
  return "(" + std::to_string(int(p.x)) + ", " + std::to_string(int(p.y)) + ", " + std::to_string(int(p.z)) +
         ")";
}

// An object of the scene, looked up through prefab instances: its world position (parents'
// offsets added; the paths used here have no rotated or scaled parents) and its shape's colour.
struct Placed {
  Vec3 position{0.0f};
  Vec4 color{1.0f};
};

Json LoadPrefab(const std::string& name) {
  std::ifstream in(testing_support::AssetsFolder() + "/prefabs/" + name + ".json");
  if (!in) throw std::runtime_error("no prefab " + name);
  return Json::parse(in);
}

const Json* ChildNamed(const Json& list, const std::string& name) {
  for (const Json& o : list)
    if (o.value("name", "") == name) return &o;
  return nullptr;
}

Placed Locate(const Json& scene, const std::string& path) {
  Placed out;
  const Json* level = &scene.at("objects");
  const Json* object = nullptr;
  std::deque<Json> kept;  // stable addresses: `level` and `object` point into it
  size_t start = 0;
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const std::string name =
        path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    object = ChildNamed(*level, name);
    if (!object) throw std::runtime_error("the scene has no " + path + " (at " + name + ")");
    out.position += e2e::Vec3Of(*object, "position", Vec3(0.0f));
    // An instance's children are the prefab's, then its own.
    Json children = Json::array();
    if (object->contains("prefab")) {
      const Json p = LoadPrefab((*object)["prefab"].get<std::string>());
      if (p.contains("children"))
        for (const Json& c : p["children"]) children.push_back(c);
      if (!object->contains("components") && p.contains("components")) {
        Json merged = *object;
        merged["components"] = p["components"];
        kept.push_back(merged);
        object = &kept.back();
      }
    }
    if (object->contains("children"))
      for (const Json& c : (*object)["children"]) children.push_back(c);
    kept.push_back(children);
    level = &kept.back();
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  if (const Json* shape = e2e::FindSceneComponent(*object, "Shape"))
    out.color = e2e::Vec4Of(*shape, "color", Vec4(1.0f));
  return out;
}

// What a picture should show: a world point of a named object (plus an offset that keeps clear
// of what stands on it) in that object's colour.
struct WorldSample {
  std::string path;
  Vec3 offset;
};

struct LevelShot {
  const char* name;
  std::string script;  // empty: no script
  float seconds;
  bool followCamera;  // the camera's pose is read from the run (it follows the player)
  std::vector<WorldSample> samples;
  bool upgradePanel;  // the office's panel is open over the picture
};

void PrintTo(const LevelShot& c, std::ostream* os) { *os << c.name; }

const WorldSample kSites[] = {{"Salon/CutSite/Construction/Pad", {1.1f, 0.03f, -1.1f}},
                              {"Salon/NailSite/Construction/Pad", {1.1f, 0.03f, -1.1f}}};

std::vector<LevelShot> Shots() {
  return {
      {"Start",
       "",
       3.0f,
       false,
       {kSites[0], kSites[1], {"Player/Body", {0, 0, 0}}, {"Salon/Reception/Desk", {1.2f, 0.0f, -0.5f}}},
       false},
      {"WashingInPlay",
       R"([{"at": 0.5, "place": "Player", "position": [-9, 0, 0.35]},
           {"at": 1.5, "place": "Player", "position": [-6, 0, 4.5]},
           {"at": 2.5, "place": "Player", "position": [-2, 0, 3]},
           {"at": 2.6, "read": "Salon/WashChair:Skami.hasCustomer"},
           {"at": 5.8, "read": "Main Camera.position"},
           {"at": 5.8, "read": "Player.position"}])",
       6.0f,
       true,
       {kSites[0], kSites[1]},
       false},
      {"UpgradePanel",
       R"([{"at": 0.5, "place": "Player", "position": [23, 0, 5]},
           {"at": 3.8, "read": "UpgradeCanvas/Vertical/Shown.active"}])",
       4.0f,
       false,
       {},
       true},
  };
}

const Json* ReadOf(const Json& report, const std::string& path) {
  for (const Json& r : report["reads"])
    if (r["path"] == path) return &r["value"];
  return nullptr;
}

class LevelScreenshot : public testing::TestWithParam<LevelShot> {};

TEST_P(LevelScreenshot, ShowsKnownThingsWhereTheCameraPutsThem) {
  const LevelShot& c = GetParam();
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  testing_support::TempFolder folder;
  testing_support::MarkTutorialDone(folder.path());
  const std::string shot = folder.File("shot.png"), report = folder.File("report.json");
  std::string flags = " --seconds " + std::to_string(c.seconds) + " --report " + report;
  if (!c.script.empty()) {
    std::ofstream(folder.File("script.json")) << c.script;
    flags += " --script " + folder.File("script.json");
  }
  const e2e::RunResult r =
      e2e::RunCommand("SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 1280x720x24' " + e2e::SalonBinary() +
                      flags + " --screenshot " + shot + " --data-dir " + folder.path() + "/");
  if (r.status != 0 && r.output.find("no display can be opened") != std::string::npos)
    GTEST_SKIP() << r.output;
  ASSERT_EQ(r.status, 0) << r.output;
  Picture pic;
  ASSERT_TRUE(LoadPicture(shot, pic)) << "no PNG at " << shot;
  std::ifstream in(report);
  const Json run = Json::parse(in, nullptr, false);
  ASSERT_TRUE(run.is_object()) << "no report";

  std::set<uint32_t> colors;
  for (size_t i = 0; i < pic.rgb.size(); i += 3 * 7)
    colors.insert(pic.rgb[i] << 16 | pic.rgb[i + 1] << 8 | pic.rgb[i + 2]);
  EXPECT_GT(colors.size(), 50u) << "the picture is (nearly) one colour";

  const Json scene = e2e::LoadSceneFile("salon");
  engine::CameraView camera;
  for (const Json& o : scene["objects"]) {
    if (o.value("tag", "") != "MainCamera") continue;
    camera.position = e2e::Vec3Of(o, "position", Vec3(0));
    camera.rotation = engine::EulerToQuat(e2e::Vec3Of(o, "rotation", Vec3(0)));
    if (const Json* cam = e2e::FindSceneComponent(o, "Camera"))
      camera.fieldOfView = cam->value("fieldOfView", 60.0f);
  }
  Vec3 player = e2e::Vec3Of(*e2e::FindSceneObject(scene, "Player"), "position", Vec3(0));
  if (c.followCamera) {
    const Json* follow = e2e::FindSceneObject(scene, "PlayerCam");
    const Json* at = ReadOf(run, "Main Camera.position");
    const Json* feet = ReadOf(run, "Player.position");
    ASSERT_TRUE(follow && at && feet) << run["reads"].dump();
    camera.position = {(*at)[0].get<float>(), (*at)[1].get<float>(), (*at)[2].get<float>()};
    camera.rotation = engine::EulerToQuat(e2e::Vec3Of(*follow, "rotation", Vec3(0)));
    player = {(*feet)[0].get<float>(), (*feet)[1].get<float>(), (*feet)[2].get<float>()};
    const Json* seated = ReadOf(run, "Salon/WashChair:Skami.hasCustomer");
    ASSERT_NE(seated, nullptr);
    EXPECT_EQ(*seated, true) << "the carried customer sits in the wash chair";
    // The player, where the run put it.
    const Placed body = Locate(scene, "Player/Body");
    const Vec3 s = camera.WorldToScreen(
        player + body.position - e2e::Vec3Of(*e2e::FindSceneObject(scene, "Player"), "position", Vec3(0)),
        pic.width, pic.height);
    ASSERT_TRUE(s.z > 0 && pic.Inside(Vec2(s))) << "the followed player is out of the picture";
    EXPECT_TRUE(LooksLike(pic.At(Vec2(s)), body.color))
        << "player at " << s.x << ", " << s.y << ": " << Rgb(pic.At(Vec2(s)));
  }

  for (const WorldSample& sample : c.samples) {
    const Placed p = Locate(scene, sample.path);
    const Vec3 s = camera.WorldToScreen(p.position + sample.offset, pic.width, pic.height);
    ASSERT_TRUE(s.z > 0 && pic.Inside(Vec2(s))) << sample.path << " is out of the picture";
    EXPECT_TRUE(LooksLike(pic.At(Vec2(s)), p.color))
        << sample.path << " at " << s.x << ", " << s.y << ": " << Rgb(pic.At(Vec2(s)));
  }

  if (c.upgradePanel) {
    const Json* shown = ReadOf(run, "UpgradeCanvas/Vertical/Shown.active");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(*shown, true) << "standing at the office opens its panel";
    // The panel's backing shows in its margins, unlit, in its own colour (nearly opaque).
    const Json* panel = e2e::FindSceneObject(scene, "UpgradeCanvas/Vertical");
    const Json* back = e2e::FindSceneObject(scene, "UpgradeCanvas/Vertical/Shown/Back");
    ASSERT_TRUE(panel && back);
    const Json* rect = e2e::FindSceneComponent(*panel, "UiRect");
    const Json* image = e2e::FindSceneComponent(*back, "Image");
    ASSERT_TRUE(rect && image);
    const Vec2 anchor = e2e::Vec2Of(*rect, "anchorMin", Vec2(0.5f));
    const Vec2 size = e2e::Vec2Of(*rect, "sizeDelta", Vec2(100.0f));
    const Vec2 centre =
        Vec2(pic.width * anchor.x, pic.height * anchor.y) + e2e::Vec2Of(*rect, "anchoredPosition", Vec2(0));
    const Vec3 ink = Vec3(e2e::Vec4Of(*image, "color", Vec4(1))) * 255.0f;
    int margins = 0;
    for (const Vec2 at :
         {Vec2(centre.x - size.x * 0.5f + 8, centre.y), Vec2(centre.x + size.x * 0.5f - 8, centre.y),
          Vec2(centre.x, centre.y - size.y * 0.5f + 20)}) {
      const Vec2 px(at.x, pic.height - at.y);
      ASSERT_TRUE(pic.Inside(px));
      ++margins;
      EXPECT_LT(glm::length(pic.At(px) - ink), 30.0f)
          << "panel margin at " << px.x << ", " << px.y << ": " << Rgb(pic.At(px));
    }
    EXPECT_EQ(margins, 3);
    // And outside it, the yard: not the panel's colour.
    const Vec2 outside(centre.x - size.x * 0.5f - 40, pic.height - centre.y);
    EXPECT_GT(glm::length(pic.At(outside) - ink), 30.0f) << Rgb(pic.At(outside));
  }
}

INSTANTIATE_TEST_SUITE_P(Level, LevelScreenshot, testing::ValuesIn(Shots()),
                         [](const testing::TestParamInfo<LevelShot>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

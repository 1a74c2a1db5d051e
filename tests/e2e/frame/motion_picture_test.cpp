// What the motion leaves on the screen, read from the window's own frame path: a station grown
// out of its site ends as big on screen as one shown built at a restart, the shelf shows exactly
// the bottles it holds, fewer as they go and all again once restocked, and the door swings open
// for an arrival, and a carried stack leans as the player sets off.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "engine/anim/draw_offset.hpp"
#include "engine/core/game_object.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/pixel_image.hpp"
#include "engine/script/place_object.hpp"
#include "game/build/construction.hpp"
#include "game/carry/stacker.hpp"
#include "game/money/resource_manager.hpp"
#include "game/player/player.hpp"
#include "game/salon/item_supply.hpp"
#include "game/salon/swing_door.hpp"
#include "tests/e2e/frame/world_picture.hpp"
#include "tests/support/returning_player.hpp"

namespace frame_test {
namespace {

using engine::Vec2;
using engine::Vec3;

// Where a piece is drawn: its model's origin.
Vec3 Origin(const engine::MeshDraw& d) { return Vec3(d.model[3]); }

bool Within(Vec3 p, Vec3 centre, Vec3 half) {
  const Vec3 d = glm::abs(p - centre);
  return d.x <= half.x && d.y <= half.y && d.z <= half.z;
}

// The picture a set of pieces makes: the pixels that change when they are left out.
struct Silhouette {
  int pixels = 0;
  float top = 1e9f, bottom = -1e9f;  // screen rows
  float height() const { return pixels ? bottom - top : 0.0f; }
};

class MotionPicture : public WorldPicture {
 protected:
  Silhouette Of(const std::function<bool(const engine::MeshDraw&)>& part) { return Of(tw, part); }
  Silhouette Of(testing_support::TestWorld& world, const std::function<bool(const engine::MeshDraw&)>& part) {
    Draw(world);
    const engine::PixelImage without = DrawEdited([&](engine::RenderFrame& f) {
      std::erase_if(f.meshes, part);
      f.blobs.clear();
      f.particles.clear();
    });
    const engine::PixelImage bare = DrawEdited([&](engine::RenderFrame& f) {
      f.blobs.clear();
      f.particles.clear();
    });
    const Difference d = Compare(bare, without);
    Silhouette s;
    s.pixels = d.count;
    for (Vec2 p : d.pixels) {
      s.top = std::min(s.top, p.y);
      s.bottom = std::max(s.bottom, p.y);
    }
    return s;
  }
  void Keep(const std::string& name, const engine::PixelImage& image) {
    if (const char* keep = std::getenv("SALON_KEEP_PICTURES"))
      engine::WritePng(std::string(keep) + "/" + name, image);
  }
  game::Player& ThePlayer() { return *game::Player::Instance(); }
};

// The haircut chair's footprint, where nothing but the station stands once it is built.
constexpr Vec3 kCutSite{0.0f, 1.2f, 6.0f};
constexpr Vec3 kCutFootprint{1.7f, 1.6f, 1.7f};
constexpr Vec3 kWatchFrom{0.0f, 0.0f, 1.5f};

bool OfTheCutStation(const engine::MeshDraw& d) { return Within(Origin(d), kCutSite, kCutFootprint); }

TEST_F(MotionPicture, AStationGrownOutOfItsSiteEndsAsBigOnScreenAsOneShownBuiltAtARestart) {
  // Each run is its own salon on the one save; the salon's singletons allow one at a time.
  testing_support::MarkTutorialDone(tw.store());
  Silhouette early, grown;
  {
    testing_support::TestWorld first(&tw.store());
    LoadSalon(first);
    first.Step(10);
    game::ResourceManager::Instance()->UpdateMoney(1000);
    auto* site = first->Find("Salon/CutSite")->GetComponent<game::Construction>();
    ASSERT_NE(site, nullptr);
    engine::PlaceObject(ThePlayer().gameObject(), {0.0f, 0.0f, 6.0f});
    for (int i = 0; i < 800 && !site->built(); ++i) first.Step();
    ASSERT_TRUE(site->built());
    engine::PlaceObject(ThePlayer().gameObject(), kWatchFrom);
    first.Step(3);
    early = Of(first, OfTheCutStation);
    Keep("grow-0.png", Draw(first));
    for (int i = 1; i <= 5; ++i) {
      first.Step(8);
      Keep("grow-" + std::to_string(i) + ".png", Draw(first));
    }
    first.Advance(3.0);  // grown, and the camera has settled on the player
    grown = Of(first, OfTheCutStation);
    Keep("grown.png", Draw(first));
  }
  ASSERT_GT(grown.pixels, 2000) << "the station hardly reaches the picture";
  EXPECT_LT(early.pixels, grown.pixels / 2) << "it starts small";

  // The same save seen again: the station just stands.
  testing_support::TestWorld again(&tw.store());
  LoadSalon(again);
  again.Step(10);
  ASSERT_TRUE(again->Find("Salon/CutSite")->GetComponent<game::Construction>()->built());
  engine::PlaceObject(ThePlayer().gameObject(), kWatchFrom);
  again.Step(3);
  const Silhouette first = Of(again, OfTheCutStation);
  again.Advance(3.0);
  const Silhouette restored = Of(again, OfTheCutStation);
  Keep("restored.png", Draw(again));
  EXPECT_NEAR(first.pixels, restored.pixels, restored.pixels / 20) << "no growth replayed";
  EXPECT_NEAR(grown.pixels, restored.pixels, restored.pixels / 20);
  EXPECT_NEAR(grown.height(), restored.height(), 4.0f);
}

// A bottle on the shelf: its colour, standing inside the shelf's box.
constexpr Vec3 kShelf{10.9f, 1.1f, 7.2f};
constexpr Vec3 kShelfBox{0.5f, 1.2f, 1.4f};
bool ABottleOnTheShelf(const engine::MeshDraw& d) {
  return Within(Origin(d), kShelf, kShelfBox) &&
         glm::all(glm::epsilonEqual(d.color, glm::vec4(0.9f, 0.15f, 0.45f, 1.0f), 1e-3f));
}

TEST_F(MotionPicture, TheShelfShowsTheBottlesItHoldsFewerAsTheyGoAndAllAgainOnceRestocked) {
  testing_support::MarkTutorialDone(tw.store());
  LoadSalon();
  engine::PlaceObject(ThePlayer().gameObject(), {7.0f, 0.0f, 4.0f});
  tw.Step(200);
  auto* shelf = tw->Find("Salon/Shelf")->GetComponent<game::ItemSupply>();
  ASSERT_NE(shelf, nullptr);
  const auto bottlesDrawn = [&] {
    int n = 0;
    for (const engine::MeshDraw& d : frame.meshes) n += ABottleOnTheShelf(d);
    return n;
  };
  ASSERT_EQ(shelf->stocked(), 12);
  const Silhouette full = Of(ABottleOnTheShelf);
  Keep("shelf-full.png", Draw());
  EXPECT_EQ(bottlesDrawn(), shelf->stocked());
  ASSERT_GT(full.pixels, 300) << "the bottles hardly reach the picture";

  // The top board's six used up at the table (whoever is done with a bottle switches it off).
  // The room's camera sees the shelf from its side, over the lower board's bottles, so it is the
  // top board that shows: emptied, it leaves its gap.
  for (int i = 7; i <= 12; ++i) tw->Find("Salon/Shelf/Items/Polish" + std::to_string(i))->SetActive(false);
  tw.Step();
  ASSERT_EQ(shelf->stocked(), 6);
  const Silhouette fewer = Of(ABottleOnTheShelf);
  Keep("shelf-fewer.png", Draw());
  EXPECT_EQ(bottlesDrawn(), 6);
  EXPECT_LT(fewer.pixels, full.pixels / 4) << "the emptied board leaves its gap";

  tw.Advance(6 * shelf->restockInterval + 1.0);
  ASSERT_EQ(shelf->stocked(), 12);
  const Silhouette restocked = Of(ABottleOnTheShelf);
  Keep("shelf-restocked.png", Draw());
  EXPECT_EQ(bottlesDrawn(), 12);
  EXPECT_NEAR(restocked.pixels, full.pixels, full.pixels / 20);
}

// The customers the player carries lean back as it sets off and stand upright again once it has
// stood a moment: the picture of the stack changes, the stack's own transforms never do.
TEST_F(MotionPicture, ACarriedStackLeansAsThePlayerSetsOffAndStandsUprightAgain) {
  testing_support::MarkTutorialDone(tw.store());
  LoadSalon();
  tw.Step(2);
  game::Player& player = ThePlayer();
  engine::PlaceObject(player.gameObject(), tw->Find("Salon/Customers/Customer1")->transform().position());
  tw.Step(20);
  engine::PlaceObject(player.gameObject(), tw->Find("Salon/Customers/Customer3")->transform().position());
  tw.Step(20);
  engine::PlaceObject(player.gameObject(), {-4.0f, 0.0f, -2.0f});
  // Facing the way it will set off, so the people on its back are seen from the same side
  // before and after the walk.
  player.transform().SetEulerAngles({0.0f, 90.0f, 0.0f});
  tw.Advance(2.0);
  auto* stack = tw->Find("Player/Stacks/AiStack")->GetComponent<game::Stacker>();
  ASSERT_EQ(stack->pickups.size(), 2u) << "the player carries two customers";
  const auto carried = [&](const engine::MeshDraw& d) {
    const Vec3 p = Origin(d), at = stack->transform().position();
    return glm::length(Vec2(p.x - at.x, p.z - at.z)) < 0.9f && p.y > at.y + 0.4f;
  };
  const auto topAt = [&] { return stack->pickups.back()->transform().position(); };
  const Silhouette still = Of(carried);
  Keep("sway-0.png", Draw());
  ASSERT_GT(still.pixels, 1000);

  tw->Service<engine::Input>().SetScriptedJoystick(Vec2(1.0f, 0.0f));
  tw.Step(10);
  const Vec3 top = topAt();
  const engine::PixelImage leaning = Draw();
  Keep("sway-1.png", leaning);
  // The same frame with the stack drawn upright: what the lean alone moves.
  auto* bend = stack->GetComponent<engine::DrawOffset>();
  ASSERT_NE(bend, nullptr);
  ASSERT_GT(glm::length(bend->lean), 0.05f);
  const Vec3 lean = bend->lean;
  bend->lean = Vec3(0.0f);
  const engine::PixelImage straight = Draw();
  bend->lean = lean;
  EXPECT_EQ(topAt(), top) << "drawing touches nothing";
  const Difference moved = Compare(leaning, straight);
  EXPECT_GT(moved.count, 300) << "the lean hardly shows";
  EXPECT_LT(lean.x, 0.0f) << "setting off to the right leans the top to the left";
  for (int i = 2; i <= 4; ++i) {
    tw.Step(6);
    Keep("sway-" + std::to_string(i) + ".png", Draw());
  }

  tw->Service<engine::Input>().SetScriptedJoystick(Vec2(0.0f));
  tw.Advance(3.0);
  EXPECT_EQ(bend->lean, Vec3(0.0f)) << "standing, the stack stands upright";
  const Silhouette rested = Of(carried);
  Keep("sway-rest.png", Draw());
  EXPECT_NEAR(rested.pixels, still.pixels, still.pixels / 10);
}

// The door's panels: their colour, in the doorway.
constexpr Vec3 kDoorway{-12.0f, 1.2f, -8.2f};
constexpr Vec3 kDoorwayBox{1.4f, 1.4f, 1.4f};
bool ADoorPanel(const engine::MeshDraw& d) {
  return Within(Origin(d), kDoorway, kDoorwayBox) &&
         glm::all(glm::epsilonEqual(d.color, glm::vec4(0.97f, 0.84f, 0.88f, 1.0f), 1e-3f));
}

// Shut, the leaves stand in the wall and the room's camera sees little of them; swung open for an
// arrival they face it, and shut again they look as they did.
TEST_F(MotionPicture, TheDoorSwungOpenForAnArrivalFacesTheRoomAndShutsBackToItsPicture) {
  testing_support::MarkTutorialDone(tw.store());
  LoadSalon();
  for (int i = 1; i <= 6; ++i) tw->Find("Salon/Customers/Customer" + std::to_string(i))->SetActive(false);
  engine::PlaceObject(ThePlayer().gameObject(), {-8.0f, 0.0f, -5.0f});
  tw.Step(2);
  auto* door = tw->Find("Salon/Doorway/Door")->GetComponent<game::SwingDoor>();
  ASSERT_NE(door, nullptr);
  const Silhouette shut = Of(ADoorPanel);
  Keep("door-shut.png", Draw());
  const auto turned = [&] {
    return engine::Angle(door->leafA->transform().localRotation(), engine::Quat(1, 0, 0, 0));
  };
  int frames = 0;
  while (frames < 80 * 15 && turned() < door->openAngle - 5.0f) {
    tw.Step();
    ++frames;
  }
  ASSERT_GT(turned(), door->openAngle - 5.0f) << "nobody came through";
  const Silhouette open = Of(ADoorPanel);
  Keep("door-open.png", Draw());
  EXPECT_GT(open.pixels, shut.pixels * 3 / 2) << "the open leaves face the room";
  while (frames < 80 * 40 && door->isOpen()) {
    tw.Step();
    ++frames;
  }
  tw.Advance(door->closeTime + 0.1);
  const Silhouette again = Of(ADoorPanel);
  Keep("door-shut-again.png", Draw());
  EXPECT_NEAR(again.pixels, shut.pixels, shut.pixels / 10 + 20);
}

}  // namespace
}  // namespace frame_test

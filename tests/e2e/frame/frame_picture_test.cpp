// What the window shows, read from the pixels of the window's own frame path: the particles of a
// collection, the tutorial's guide arrow and the vignette reach the picture, not only the frame's
// data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/camera/volume.hpp"
#include "engine/core/game_object.hpp"
#include "engine/platform/pixel_image.hpp"
#include "engine/script/place_object.hpp"
#include "game/core/debug/debugger.hpp"
#include "game/core/debug/setup_report.hpp"
#include "game/guidance/tutorial_controller.hpp"
#include "game/guidance/tutorial_stage.hpp"
#include "game/player/player.hpp"
#include "tests/e2e/frame/world_picture.hpp"
#include "tests/support/returning_player.hpp"

namespace frame_test {
namespace {

using engine::Vec2;
using engine::Vec3;

TEST_F(WorldPicture, ACollectionLeavesParticlesWhereTheBillsWere) {
  testing_support::MarkTutorialDone(tw.store());
  LoadSalon();
  tw.Step(160);  // the saved bills are laid out on the stack
  engine::GameObject* stack = tw->Find("Salon/MoneyStack");
  ASSERT_NE(stack, nullptr);
  const Vec3 bills = stack->transform().position() + Vec3(0, 0.3f, 0);
  Draw();
  EXPECT_TRUE(frame.particles.empty()) << "nothing has been collected yet";

  engine::PlaceObject(game::Player::Instance()->gameObject(), bills * Vec3(1, 0, 1));
  tw.Step(8);  // the collection starts, its burst is out and spreading
  const engine::PixelImage shown = Draw();
  ASSERT_FALSE(frame.particles.empty()) << "the collection shows no particles";
  const engine::PixelImage without = DrawEdited([](engine::RenderFrame& f) { f.particles.clear(); });
  const Difference d = Compare(shown, without);
  if (const char* keep = std::getenv("SALON_KEEP_PICTURES")) {
    engine::WritePng(std::string(keep) + "/collection.png", shown);
    engine::WritePng(std::string(keep) + "/collection-without-particles.png", without);
  }
  EXPECT_GT(d.count, 400) << "the particles hardly reach the picture";
  const Vec2 at = Project(bills);
  EXPECT_LT(glm::distance(d.centre(), at), 90.0f)
      << "particles centred at " << d.centre().x << "," << d.centre().y << ", the bills were at " << at.x
      << "," << at.y;
}

TEST_F(WorldPicture, TheGuideArrowPointsAtTheCurrentStage) {
  // A player back at the wash-chair stage, past the guide's talks, so the view is the player's.
  tw.store().SetInt("inttutorial", 1);
  tw.store().SetInt("inttaskIndex", 1);
  tw.store().Commit();
  LoadSalon();
  tw.Step(160);
  auto* tutorial = game::TutorialController::Instance();
  ASSERT_NE(tutorial, nullptr);
  ASSERT_EQ(tutorial->currentStageIndex, 1);
  game::TutorialStage* stage = tutorial->stages[1].Get();
  ASSERT_NE(stage, nullptr);

  const engine::PixelImage shown = Draw();
  ASSERT_TRUE(frame.guideArrow.has_value()) << "no arrow in the frame";
  if (const char* keep = std::getenv("SALON_KEEP_PICTURES"))
    engine::WritePng(std::string(keep) + "/arrow.png", shown);
  // The same frame with and without its arrow, both without the UI: the guide's speech box may
  // lie over the arrow's far end.
  const engine::PixelImage ground = DrawEdited([](engine::RenderFrame& f) { f.ui.clear(); });
  const engine::PixelImage bare = DrawEdited([](engine::RenderFrame& f) {
    f.ui.clear();
    f.guideArrow.reset();
  });
  const Difference d = Compare(ground, bare, 12);
  ASSERT_GT(d.count, 300) << "the arrow hardly reaches the picture";

  const Vec2 from = Project(game::Player::Instance()->transform().position());
  const Vec2 to = Project(stage->ArrowTarget());
  const Vec2 way = glm::normalize(to - from);
  // Every arrow pixel lies along the way from the player to what the stage points at (its target,
  // or the next thing to do there), and the farthest reaches most of the way.
  float reach = 0;
  int offTrack = 0;
  for (Vec2 p : d.pixels) {
    const Vec2 rel = p - from;
    const float along = glm::dot(rel, way);
    const float across = std::abs(rel.x * way.y - rel.y * way.x);
    reach = std::max(reach, along);
    offTrack += across > 60.0f || along < -30.0f;
  }
  EXPECT_LT(offTrack, d.count / 50) << "arrow pixels away from the line to the stage";
  EXPECT_GT(reach, 0.7f * glm::distance(from, to)) << "the arrow stops short of the stage";
}

TEST_F(WorldPicture, TheActiveVolumesVignetteDarkensTheCorners) {
  testing_support::MarkTutorialDone(tw.store());
  LoadSalon();
  tw.Step(2);
  engine::GameObject& holder = tw->CreateObject("Look");
  auto& volume = holder.AddComponent<engine::Volume>();
  volume.vignette.intensity = 0.8f;
  volume.vignette.smoothness = 0.4f;
  tw.Step(1);
  const engine::PixelImage shown = Draw();
  EXPECT_FLOAT_EQ(frame.vignette.intensity, 0.8f);
  const engine::PixelImage without = DrawEdited([](engine::RenderFrame& f) { f.vignette = {}; });
  const auto brightness = [](const engine::PixelImage& im, int x, int y) {
    const glm::ivec4 c(im.At(x, y));
    return c.r + c.g + c.b;
  };
  EXPECT_LT(brightness(shown, 4, kHeight - 4), brightness(without, 4, kHeight - 4) - 60);
  EXPECT_NEAR(brightness(shown, kWidth / 2, kHeight / 2), brightness(without, kWidth / 2, kHeight / 2), 12);
}

// A setup problem reported while the salon runs reaches the open testers' panel as red text.
TEST_F(WorldPicture, ASetupProblemShowsInRedInTheOpenDebugPanel) {
  testing_support::MarkTutorialDone(tw.store());
  game::SetupReport::Clear();
  LoadSalon();
  tw.Step(2);
  std::vector<game::Debugger*> panels;
  tw->FindAll(panels);
  ASSERT_EQ(panels.size(), 1u);
  panels[0]->OnButtonClick();
  ASSERT_TRUE(panels[0]->window->isOpen());
  // Red: red well above green and blue, as the panel's warning colour and nothing in the salon.
  const auto redInPanel = [](const engine::PixelImage& im) {
    int n = 0;
    for (int y = kHeight / 2 - 260; y < kHeight / 2 + 260; ++y)
      for (int x = kWidth / 2 - 190; x < kWidth / 2 + 190; ++x) {
        const glm::ivec4 c(im.At(x, y));
        n += c.r > 140 && c.r > c.g + 70 && c.r > c.b + 70;
      }
    return n;
  };
  tw.Step(1);
  const int before = redInPanel(Draw());
  game::Player* player = game::Player::Instance();
  ASSERT_NE(player, nullptr);
  game::SetupReport::Problem(*player, "Player", "'moneySpawnPoint' points nowhere useful",
                             "bills fly from the feet");
  tw.Step(1);
  const engine::PixelImage shown = Draw();
  if (const char* keep = std::getenv("SALON_KEEP_PICTURES"))
    engine::WritePng(std::string(keep) + "/setup-problem.png", shown);
  EXPECT_GT(redInPanel(shown), before + 150)
      << "red pixels in the panel before " << before << ", after " << redInPanel(shown);
}

}  // namespace
}  // namespace frame_test

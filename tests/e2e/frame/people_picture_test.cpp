// People as the window draws them: a customer's eyes and arms reach the picture where its head
// and sides are, and a wash leaves the hair visibly darker on the customer who walks away.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/platform/pixel_image.hpp"
#include "engine/script/place_object.hpp"
#include "game/carry/stacker.hpp"
#include "game/player/player.hpp"
#include "game/salon/ai.hpp"
#include "tests/e2e/frame/world_picture.hpp"
#include "tests/support/returning_player.hpp"

namespace frame_test {
namespace {

using engine::Vec2;
using engine::Vec3;

// An open bit of floor in front of the player, where nobody else stands.
const Vec3 kOpenFloor{2.5f, 0.0f, -3.5f};

void Keep(const char* name, const engine::PixelImage& picture) {
  if (const char* keep = std::getenv("SALON_KEEP_PICTURES"))
    engine::WritePng(std::string(keep) + "/" + name + ".png", picture);
}

float Luminance(glm::u8vec4 p) { return 0.3f * p.r + 0.59f * p.g + 0.11f * p.b; }

// The mean colour of the pixels within `r` of `at`.
glm::vec3 Patch(const engine::PixelImage& image, Vec2 at, int r = 1) {
  glm::vec3 sum(0.0f);
  int n = 0;
  for (int y = -r; y <= r; ++y)
    for (int x = -r; x <= r; ++x) {
      const glm::u8vec4 p = image.At(static_cast<int>(at.x) + x, static_cast<int>(at.y) + y);
      sum += glm::vec3(p.r, p.g, p.b);
      ++n;
    }
  return sum / static_cast<float>(n);
}

class PeoplePicture : public WorldPicture {
 protected:
  void Open() {
    testing_support::MarkTutorialDone(tw.store());
    LoadSalon();
    tw.Step(160);
  }
  game::AI& Customer(const char* path) {
    engine::GameObject* o = tw->Find(path);
    EXPECT_NE(o, nullptr) << path;
    return *o->GetComponent<game::AI>();
  }
  // The customer alone on the open floor, turned to face the camera (or away from it).
  void StandInTheOpen(game::AI& ai, bool facingCamera) {
    engine::PlaceObject(ai.gameObject(), kOpenFloor);
    ai.transform().SetRotation(engine::EulerToQuat({0, facingCamera ? 180.0f : 0.0f, 0}));
  }
  engine::GameObject& Part(game::AI& ai, const std::string& path) {
    engine::GameObject* o = tw->Find(ai.activeCustomerSkin->gameObject().Path() + "/" + path);
    if (!o) ADD_FAILURE() << "no " << path << " on " << ai.gameObject().name;
    return *o;
  }
};

TEST_F(PeoplePicture, ACustomersEyesSitOnItsHeadAndItsArmsHangBesideItsBody) {
  Open();
  game::AI& ai = Customer("Salon/Customers/Customer1");
  StandInTheOpen(ai, true);
  const engine::PixelImage shown = Draw();
  Keep("customer-facing", shown);

  engine::GameObject& left = Part(ai, "EyeL");
  engine::GameObject& right = Part(ai, "EyeR");
  left.SetActive(false);
  right.SetActive(false);
  const engine::PixelImage noEyes = Draw();
  const Difference eyes = Compare(shown, noEyes);
  EXPECT_GE(eyes.count, 6) << "the eyes hardly reach the picture";
  for (engine::GameObject* eye : {&left, &right}) {
    const Vec2 at = Project(eye->transform().position());
    EXPECT_LT(Luminance(shown.At(static_cast<int>(at.x), static_cast<int>(at.y))), 90.0f)
        << eye->name << " at " << at.x << "," << at.y << " is not dark";
  }
  // Both eyes on the head, one each side of its middle, level.
  const Vec2 head = Project(Part(ai, "Head").transform().position());
  const Vec2 l = Project(left.transform().position()), r = Project(right.transform().position());
  EXPECT_LT(glm::distance(eyes.centre(), head), 12.0f);
  EXPECT_LT(std::min(l.x, r.x), head.x - 1.0f);
  EXPECT_GT(std::max(l.x, r.x), head.x + 1.0f);
  left.SetActive(true);
  right.SetActive(true);

  Part(ai, "LeftArm").SetActive(false);
  Part(ai, "RightArm").SetActive(false);
  const engine::PixelImage noArms = Draw();
  const Difference arms = Compare(shown, noArms);
  const Vec2 body = Project(ai.transform().position() + Vec3(0, 1.2f, 0));
  int leftOfBody = 0, rightOfBody = 0;
  for (const Vec2& p : arms.pixels) {
    leftOfBody += p.x < body.x - 8.0f;
    rightOfBody += p.x > body.x + 8.0f;
  }
  EXPECT_GE(leftOfBody, 20) << "no arm beside the body's left";
  EXPECT_GE(rightOfBody, 20) << "no arm beside the body's right";
}

TEST_F(PeoplePicture, AWashedCustomerLeavesWithDarkerHair) {
  Open();
  game::AI& ai = Customer("Salon/Customers/Customer1");
  game::CustomerSkin& skin = *ai.activeCustomerSkin;
  // Its hair seen from behind and above, as the camera mostly sees customers.
  auto hairInThePicture = [&](const char* name) {
    // The player back at its start, the camera settled on it, the customer beside it.
    engine::PlaceObject(game::Player::Instance()->gameObject(), {0, 0, -2});
    tw.Step(150);
    StandInTheOpen(ai, false);
    const engine::PixelImage picture = Draw();
    Keep(name, picture);
    return Patch(picture, Project(Part(ai, "Head").transform().position() + Vec3(0, 0.2f, 0)));
  };
  const glm::vec3 before = hairInThePicture("hair-before");

  // Carried to the wash chair and washed, as a player does it.
  engine::PlaceObject(ai.gameObject(), {-9, 0, 1});
  auto* player = game::Player::Instance();
  ASSERT_NE(player, nullptr);
  engine::PlaceObject(player->gameObject(), {-9, 0, 0.35f});
  tw.Step(60);
  ASSERT_TRUE(ai.transform().parent()) << "the player did not pick the customer up";
  engine::PlaceObject(player->gameObject(), {-6, 0, 4.5f});
  for (int i = 0; i < 1200 && !skin.washedHair->activeSelf(); ++i) tw.Step();
  ASSERT_TRUE(skin.washedHair->activeSelf()) << "the wash never ended";
  tw.Step(120);  // off the chair and walking away
  EXPECT_EQ(ai.transform().parent(), nullptr);
  ASSERT_TRUE(skin.washedHair->activeInHierarchy());

  const glm::vec3 after = hairInThePicture("hair-after");
  const float lBefore = 0.3f * before.r + 0.59f * before.g + 0.11f * before.b;
  const float lAfter = 0.3f * after.r + 0.59f * after.g + 0.11f * after.b;
  EXPECT_LT(lAfter, lBefore - 15.0f) << "hair before " << before.r << "," << before.g << "," << before.b
                                     << ", after " << after.r << "," << after.g << "," << after.b;
}

}  // namespace
}  // namespace frame_test

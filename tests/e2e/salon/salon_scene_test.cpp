// The shipped salon scene, played in-process: the desktop controls walk the player, and walking
// over the money stack credits the balance.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/registry.hpp"
#include "engine/fx/audio_system.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/joystick.hpp"
#include "engine/ui/text.hpp"
#include "game/core/fx/sfx_manager.hpp"
#include "game/core/save/saveable.hpp"
#include "game/money/money_stacker_basic.hpp"
#include "game/money/resource_manager.hpp"
#include "game/player/player.hpp"
#include "tests/e2e/salon/shipped_salon.hpp"
#include "tests/support/returning_player.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;

namespace {

using e2e::ReadSalon;

class SalonScene : public e2e::ShippedSalon {
 protected:
  Vec3 PlayerAt() const { return player->transform().position(); }
  // Walks for `seconds` and returns how far the player went on the floor.
  Vec3 Walk(double seconds) {
    const Vec3 from = PlayerAt();
    tw.Advance(seconds);
    return PlayerAt() - from;
  }
};

TEST_F(SalonScene, PressAndDragAnywhereOnTheJoystickAreaWalksAndReleaseStops) {
  // The camera looks along +Z, so dragging up the screen walks away from it.
  for (Vec2 press : {Vec2(640, 500), Vec2(200, 650), Vec2(1100, 200)}) {
    SCOPED_TRACE(testing::Message() << "press at " << press.x << ", " << press.y);
    input().PressPointer(press);
    tw.Step();
    input().MovePointer(press + Vec2(0, -120));
    const Vec3 walked = Walk(0.5);
    EXPECT_GT(walked.z, 1.0f);
    EXPECT_NEAR(walked.x, 0.0f, 0.05f);
    input().ReleasePointer();
    tw.Step(2);
    EXPECT_LT(glm::length(Walk(0.5)), 1e-4f) << "still walking after the release";
    // Back down the screen: towards the camera.
    input().PressPointer(press);
    tw.Step();
    input().MovePointer(press + Vec2(0, 120));
    EXPECT_LT(Walk(0.5).z, -1.0f);
    input().ReleasePointer();
    tw.Step(2);
  }
}

TEST_F(SalonScene, KeysWalkTheSameWayAndStopWhenLetGo) {
  struct Case {
    const char* key;
    Vec3 direction;
  };
  for (const Case& c : {Case{"W", {0, 0, 1}}, Case{"S", {0, 0, -1}}, Case{"A", {-1, 0, 0}},
                        Case{"D", {1, 0, 0}}, Case{"Up", {0, 0, 1}}, Case{"Left", {-1, 0, 0}}}) {
    SCOPED_TRACE(c.key);
    input().HoldKey(c.key);
    const Vec3 walked = Walk(0.4);
    EXPECT_GT(glm::dot(walked, c.direction), 1.0f);
    EXPECT_LT(glm::length(walked - glm::dot(walked, c.direction) * c.direction), 0.05f);
    input().ReleaseKey(c.key);
    tw.Step(2);
    EXPECT_LT(glm::length(Walk(0.3)), 1e-4f);
  }
}

TEST_F(SalonScene, WalkingOverTheMoneyStackCreditsItsMoneyOnce) {
  auto* stack = tw->Find("Salon/MoneyStack")->GetComponent<game::MoneyStackerBasic>();
  auto* bank = game::ResourceManager::Instance();
  ASSERT_NE(stack, nullptr);
  ASSERT_NE(bank, nullptr);
  const int held = stack->money;
  ASSERT_GT(held, 0);
  const int before = bank->stats.money;
  const Vec3 to = stack->transform().position() - PlayerAt();
  input().SetScriptedJoystick(glm::normalize(Vec2(to.x, to.z)));
  for (int f = 0; f < 200 && stack->money > 0; ++f) tw.Step();
  input().SetScriptedJoystick(Vec2(0.0f));
  EXPECT_EQ(stack->money, 0);
  tw.Advance(0.3);
  EXPECT_EQ(bank->stats.money, before + held);
  EXPECT_EQ(tw->Find("Canvas/MoneyText")->GetComponent<Text>()->text, std::to_string(before + held));

  // The "+" pop-up shows the amount, then its own short clip hides it again.
  GameObject* popUp = tw->Find("Canvas/MoneyPopUp");
  ASSERT_TRUE(popUp->activeSelf());
  EXPECT_EQ(popUp->GetComponent<Text>()->text, "+" + std::to_string(held));
  tw.Advance(1.5);
  EXPECT_FALSE(popUp->activeSelf());
  EXPECT_EQ(bank->stats.money, before + held) << "credited once";
}

TEST_F(SalonScene, TheCameraFollowsThePlayer) {
  const Vec3 offset = tw->Find("Main Camera")->transform().position() - PlayerAt();
  input().SetScriptedJoystick(Vec2(1, 0));
  tw.Advance(0.8);
  input().SetScriptedJoystick(Vec2(0.0f));
  tw.Advance(1.5);  // the follow settles
  const Vec3 now = tw->Find("Main Camera")->transform().position() - PlayerAt();
  EXPECT_LT(glm::length(now - offset), 0.05f);
}

// The sound manager's four one-shot sounds play when the game asks for them, never by themselves
// at load.
TEST_F(SalonScene, TheSoundEffectsStaySilentUntilTheGameAsksForThem) {
  tw.Advance(1.0);  // no input at all
  AudioSystem& audio = tw->Service<AudioSystem>();
  for (const char* clip : {"chair", "pop", "whoosh", "cash"}) EXPECT_EQ(audio.PlayCount(clip), 0) << clip;
  game::SFXManager* sfx = game::SFXManager::instance();
  ASSERT_NE(sfx, nullptr);
  sfx->PlayChayrisXma();
  sfx->PlayPickUp_1();
  sfx->PlayPickUp_2();
  sfx->PlayPickUp_3();
  for (const char* clip : {"chair", "pop", "whoosh", "cash"}) EXPECT_EQ(audio.PlayCount(clip), 1) << clip;
}

}  // namespace

namespace {

// Saved state is keyed by the object's name: two money stacks (or two sites) of one name would
// share a balance in the save file, and a building's stack hidden until it is built counts too.
TEST_F(SalonScene, NoTwoSavedThingsOfOneKindShareAName) {
  std::vector<engine::Component*> all;
  tw->FindAll(all, /*includeInactive=*/true);
  std::map<std::string, std::string> seen;  // kind and name -> path of the first
  int saved = 0;
  for (engine::Component* c : all) {
    if (!dynamic_cast<game::ISaveable*>(c)) continue;
    ++saved;
    const engine::TypeInfo* info = engine::Registry::TypeOf(*c);
    const std::string key = (info ? info->name : std::string("?")) + "/" + c->gameObject().name;
    std::string path = c->gameObject().name;
    for (engine::Transform* t = c->transform().parent(); t; t = t->parent())
      path = t->gameObject().name + "/" + path;
    const auto [it, fresh] = seen.emplace(key, path);
    EXPECT_TRUE(fresh) << path << " and " << it->second << " save under one key";
  }
  EXPECT_GE(saved, 8) << "the stacks, piles, sites and counters of the salon";
}

}  // namespace

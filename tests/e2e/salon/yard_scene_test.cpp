// The yard of the shipped salon scene, played in-process: the doorway in the right wall, the
// upgrade office worked with the pointer as a player would, and a drive out of the parking spot
// and back in.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/joystick.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_rect.hpp"
#include "game/build/construction.hpp"
#include "game/build/upgrade_building.hpp"
#include "game/build/upgrade_button.hpp"
#include "game/carry/stacker.hpp"
#include "game/money/resource_manager.hpp"
#include "game/player/player.hpp"
#include "game/player/player_movement_manager.hpp"
#include "game/player/player_movements.hpp"
#include "game/vehicles/car.hpp"
#include "tests/e2e/salon/shipped_salon.hpp"
#include "tests/support/returning_player.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;

namespace {

using e2e::ReadSalon;

// Each test starts from a freshly loaded salon and moves the player by placement, scripted stick
// or pointer, stepping frames in between so the game can react.
class YardScene : public e2e::ShippedSalon {
 protected:
  // Moves the player at once, without walking, then runs one frame; tests rely on that frame being
  // enough for the office to open.
  void Place(Vec3 p) {
    player->transform().SetPosition(p);
    tw.Step();
  }
  // Null stands for a missing object as well as a missing component, so one ASSERT_TRUE over the
  // results covers both.
  template <class T>
  T* Find(const std::string& path) {
    GameObject* go = tw->Find(path);
    return go ? go->GetComponent<T>() : nullptr;
  }
  // Press and release fall in separate frames, so the game sees the pointer down for a whole step
  // before it goes up.
  void Tap(Vec2 p) {
    input().PressPointer(p);
    tw.Step();
    input().ReleasePointer();
    tw.Step();
  }
};

TEST_F(YardScene, TheDoorwayLetsThePlayerIntoTheYardAndTheWallBesideItDoesNot) {
  Place({9.0f, 0.0f, 0.0f});
  input().SetScriptedJoystick(Vec2(1.0f, 0.0f));
  tw.Advance(1.5);
  EXPECT_GT(player->transform().position().x, 13.0f) << "through the doorway";
  // Same start x, same stick still held, same time as before: only z differs, so the wall alone
  // explains the shorter way.
  Place({9.0f, 0.0f, 6.0f});
  tw.Advance(1.5);
  EXPECT_LT(player->transform().position().x, 12.0f) << "through the wall";
  input().SetScriptedJoystick(std::nullopt);
}

// Held in any of eight directions from anywhere on the floors, the joystick walks the player
// into a wall, a fence or a desk, never off the edge of the world (the salon's front was open:
// a walk south-east left it for good).
TEST_F(YardScene, NoWalkLeavesTheFloors) {
  const Vec3 starts[] = {{0, 0, -2}, {-9, 0, -8}, {8, 0, -8}, {-9, 0, 8},
                         {11, 0, 0}, {20, 0, -8}, {30, 0, 8}};
  for (const Vec3 start : starts)
    for (int i = 0; i < 8; ++i) {
      const float a = glm::radians(45.0f * static_cast<float>(i) + 10.0f);
      SCOPED_TRACE(testing::Message() << "from " << start.x << ", " << start.z << " at " << i * 45 + 10);
      Place(start);
      input().SetScriptedJoystick(Vec2(std::cos(a), std::sin(a)));
      tw.Advance(8);
      const Vec3 p = player->transform().position();
      const bool indoors = p.x > -12.0f && p.x < 34.0f && p.z > -10.0f && p.z < 10.0f;
      // Through the yard's east doorway, the annex.
      const bool annex = p.x >= 34.0f && p.x < 46.0f && p.z > -6.0f && p.z < 6.0f;
      // Out through the customers' door, the street in front of it is fenced in.
      const bool street = p.x > -19.0f && p.x <= -12.0f && p.z > -9.9f && p.z < -6.5f;
      EXPECT_TRUE(indoors || street || annex) << "at " << p.x << ", " << p.y << ", " << p.z;
    }
  input().SetScriptedJoystick(std::nullopt);
}

TEST_F(YardScene, TheOfficeIsWorkedWithThePointerAndItsButtonsTakeThePressBeforeTheJoystick) {
  auto* office = Find<game::UpgradeBuilding>("Yard/UpgradeOffice");
  auto* bank = Find<game::ResourceManager>("Managers/ResourceManager");
  auto* walking = Find<game::PlayerMovements>("Player");
  ASSERT_TRUE(office && bank && walking);
  bank->UpdateMoney(5000);
  const float speed = walking->stats.moveSpeed;
  // The finger that walks the player in is down as the office opens.
  input().PressPointer({640, 600});
  tw.Step();
  Place({23.0f, 0.0f, 5.0f});
  ASSERT_TRUE(office->isOpen());
  EXPECT_EQ(game::PlayerMovementManager::Instance()->currentMovementState.Get(), nullptr);
  input().ReleasePointer();
  tw.Step(2);
  EXPECT_EQ(game::PlayerMovementManager::Instance()->currentMovementState.Get(), walking);
  auto* button = Find<game::UpgradeButton>("UpgradeCanvas/Vertical/Shown/List/Speed");
  ASSERT_NE(button, nullptr);
  const Vec2 onButton = button->GetComponent<UiRect>()->screenRect().center();
  Tap(onButton);
  EXPECT_EQ(button->upgrade()->levelIndex, 1);
  EXPECT_EQ(bank->stats.money, 5000 - button->upgrade()->priceValues[0].price);
  EXPECT_FLOAT_EQ(walking->stats.moveSpeed, speed + 1.0f) << "wired to the walking speed";
  EXPECT_TRUE(office->isOpen()) << "a press on a button is not a press on the joystick";
  Tap({200, 600});  // anywhere else: the joystick
  EXPECT_FALSE(office->isOpen());
  tw.Advance(3.1);
  EXPECT_FALSE(tw->Find("UpgradeCanvas/Vertical/Shown")->activeSelf());
}

TEST_F(YardScene, APressOnTheClosingPanelBuysNothingAndReachesTheJoystick) {
  auto* office = Find<game::UpgradeBuilding>("Yard/UpgradeOffice");
  auto* bank = Find<game::ResourceManager>("Managers/ResourceManager");
  auto* button = Find<game::UpgradeButton>("UpgradeCanvas/Vertical/Shown/List/Speed");
  ASSERT_TRUE(office && bank && button);
  bank->UpdateMoney(5000);
  const int money = bank->stats.money;
  Place({23.0f, 0.0f, 5.0f});
  ASSERT_TRUE(office->isOpen());
  Tap({200, 600});  // its release gives movement back
  Tap({200, 600});  // the joystick: the office closes, its panel stays up for its close
  ASSERT_FALSE(office->isOpen());
  int presses = 0;
  const SubscriptionId id = Joystick::OnClick.Subscribe([&] { ++presses; });
  tw.Advance(0.5);
  Tap(button->GetComponent<UiRect>()->screenRect().center());
  Joystick::OnClick.Unsubscribe(id);
  EXPECT_TRUE(tw->Find("UpgradeCanvas/Vertical/Shown")->activeSelf()) << "still closing";
  EXPECT_EQ(button->upgrade()->levelIndex, 0);
  EXPECT_EQ(bank->stats.money, money);
  EXPECT_EQ(presses, 1) << "the press walks the player";
  // Open again, the panel sells again.
  Place({23.0f, 0.0f, 0.0f});
  tw.Advance(3.0);
  Place({23.0f, 0.0f, 5.0f});
  ASSERT_TRUE(office->isOpen());
  tw.Step(2);
  Tap(button->GetComponent<UiRect>()->screenRect().center());
  EXPECT_EQ(button->upgrade()->levelIndex, 1);
}

TEST_F(YardScene, WalkingOffTheOfficeWithTheKeysClosesItOnceTheyHaveBeenLetGo) {
  auto* office = Find<game::UpgradeBuilding>("Yard/UpgradeOffice");
  auto* walking = Find<game::PlayerMovements>("Player");
  ASSERT_TRUE(office && walking);
  Place({23.0f, 0.0f, 2.0f});
  input().SetScriptedJoystick(Vec2(0.0f, 1.0f));  // the keys: no press on the joystick
  // Walks in from z 2 and stops at the frame the office opens; the limit of 200 frames keeps a
  // failure from looping forever.
  for (int i = 0; i < 200 && !office->isOpen(); ++i) tw.Step();
  ASSERT_TRUE(office->isOpen());
  Tap({1200, 100});  // a click anywhere gives movement back, with the keys still held
  ASSERT_EQ(game::PlayerMovementManager::Instance()->currentMovementState.Get(), walking);
  // Movement is back and the stick still points into the office, yet five frames of it must not
  // close the office.
  tw.Step(5);
  EXPECT_TRUE(office->isOpen()) << "keys held from walking in";
  input().SetScriptedJoystick(std::nullopt);
  // One frame without any stick has to pass first; only a direction given after it counts as
  // walking off, and then a single frame closes the office.
  tw.Step();
  EXPECT_TRUE(office->isOpen());
  input().SetScriptedJoystick(Vec2(0.0f, -1.0f));
  tw.Step();
  EXPECT_FALSE(office->isOpen());
  EXPECT_FALSE(tw->Find("Yard/UpgradeOffice/OfficeCam")->activeSelf());
  EXPECT_EQ(game::PlayerMovementManager::Instance()->currentMovementState.Get(), walking);
  tw.Advance(1.0);
  input().SetScriptedJoystick(std::nullopt);
  EXPECT_LT(player->transform().position().z, 3.0f) << "walked off";
}

// The station appears behind the pad the player pays from: one that appeared around the player
// would leave the player's capsule inside its solid base, and the push out of it can go down
// through the floor.
TEST_F(YardScene, TheFinishedStationLeavesThePlayerStandingOnTheFloor) {
  auto* site = Find<game::Construction>("Yard/StationSite");
  auto* bank = Find<game::ResourceManager>("Managers/ResourceManager");
  ASSERT_TRUE(site && bank);
  // Has to cover the whole price of the site, or built() stays false and the loop below runs
  // through its 2000 frames.
  bank->UpdateMoney(500);
  Place({17.0f, 0.0f, 6.0f});  // the middle of the pad
  for (int i = 0; i < 2000 && !site->built(); ++i) tw.Step();
  ASSERT_TRUE(site->built());
  // The middle of the pad and a point 1.4 further along z are each tried in three directions, six
  // walks of 60 frames in all.
  for (Vec3 from : {Vec3(17.0f, 0.0f, 6.0f), Vec3(17.0f, 0.0f, 7.4f)}) {
    for (Vec2 way : {Vec2(0.0f, 1.0f), Vec2(1.0f, 0.0f), Vec2(0.0f, -1.0f)}) {
      SCOPED_TRACE(testing::Message() << "from z " << from.z << " walking " << way.x << ", " << way.y);
      Place(from);
      input().SetScriptedJoystick(way);
      float lowest = player->transform().position().y;
      for (int i = 0; i < 60; ++i) {
        tw.Step();
        // The lowest height of the whole walk is kept, since a player who dips under the floor and
        // comes back up would pass a check at the end.
        lowest = std::min(lowest, player->transform().position().y);
      }
      input().SetScriptedJoystick(std::nullopt);
      EXPECT_GT(lowest, -0.05f) << "sank through the floor";
    }
  }
}

TEST_F(YardScene, TheStackUpgradeRaisesBothCarryingStacksAndTheGazeboUpgradeBuildsTheGazebo) {
  auto* bank = Find<game::ResourceManager>("Managers/ResourceManager");
  auto* ai = Find<game::Stacker>("Player/Stacks/AiStack");
  auto* items = Find<game::Stacker>("Player/Stacks/ItemStack");
  auto* stack = Find<game::UpgradeButton>("UpgradeCanvas/Vertical/Shown/List/Stack");
  auto* gazebo = Find<game::UpgradeButton>("UpgradeCanvas/Vertical/Shown/List/Gazebo");
  ASSERT_TRUE(bank && ai && items && stack && gazebo);
  bank->UpdateMoney(10000);
  const int aiLayers = ai->stats.maxHeight, itemLayers = items->stats.maxHeight;
  stack->OnButtonCliecked();
  EXPECT_EQ(ai->stats.maxHeight, aiLayers + 1);
  EXPECT_EQ(items->stats.maxHeight, itemLayers + 1);
  GameObject* roof = tw->Find("Yard/Gazebo/Roof");
  ASSERT_NE(roof, nullptr);
  EXPECT_FALSE(roof->activeSelf());
  gazebo->OnButtonCliecked();
  tw.Advance(2.0);
  EXPECT_TRUE(roof->activeSelf());
  EXPECT_EQ(gazebo->levelTxt->text, "Maxed");
}

TEST_F(YardScene, TheCarIsDrivenOutOfItsSpotAndParkedBackIn) {
  auto* car = Find<game::Car>("Yard/Car");
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->state(), game::Car::State::Parked) << "standing on its spot at start does not park it";
  // Parking makes the car a child of the spot's parking point, so its path changes on the way.
  GameObject* zoneObject = tw->Find("Yard/Car/GetInZone");
  // The pointer is kept for the check at the end, when the old path no longer leads to the zone.
  ASSERT_NE(zoneObject, nullptr);
  const Vec3 zone = zoneObject->transform().position();
  Place({zone.x, 0.0f, zone.z});
  // Getting in takes a stay in the zone, not a touch; after 1.7 seconds the car is driven and the
  // player object is switched off.
  tw.Advance(1.7);
  ASSERT_EQ(car->state(), game::Car::State::Driven);
  EXPECT_FALSE(player->gameObject().activeSelf());
  input().SetScriptedJoystick(Vec2(0.0f, 1.0f));
  tw.Advance(1.2);
  EXPECT_EQ(car->state(), game::Car::State::Driven) << "left the spot";
  input().SetScriptedJoystick(Vec2(0.0f, -1.0f));
  // Reverses until the spot takes the car over and stops at that very frame, so the Parking state,
  // which lasts under a second, can still be seen.
  for (int i = 0; i < 400 && car->state() == game::Car::State::Driven; ++i) tw.Step();
  input().SetScriptedJoystick(std::nullopt);
  EXPECT_EQ(car->state(), game::Car::State::Parking);
  tw.Advance(1.0);
  EXPECT_EQ(car->state(), game::Car::State::Parked);
  // Parking undoes what getting in did: the player is active again, the zone can be used once
  // more, and the car hangs under the parking point.
  EXPECT_TRUE(player->gameObject().activeSelf());
  EXPECT_TRUE(zoneObject->activeSelf());
  EXPECT_NE(tw->Find("Yard/Parking/ParkingPoint/Car"), nullptr);
}

// Driven in any direction, and turned on the way, the car stays on the floors too. (A car that
// curves back over its spot parks there; the player gets in again and drives on.)
TEST_F(YardScene, NoDriveLeavesTheFloors) {
  auto* car = Find<game::Car>("Yard/Car");
  ASSERT_NE(car, nullptr);
  auto GetIn = [&] {
    input().SetScriptedJoystick(std::nullopt);
    for (int wait = 0; wait < 400 && car->state() != game::Car::State::Parked; ++wait) tw.Step();
    const GameObject* zone = tw->Find("Yard/Parking/ParkingPoint/Car/GetInZone");
    if (!zone) zone = tw->Find("Yard/Car/GetInZone");
    if (!zone) return false;
    // Let out in its zone, the player must walk off and back in to get in again.
    const Vec3 at = zone->transform().position();
    Place({at.x, 0.0f, at.z - 3.0f});
    Place({at.x, 0.0f, at.z});
    tw.Advance(1.7);
    return car->state() == game::Car::State::Driven;
  };
  for (int i = 0; i < 8; ++i) {
    const float a = glm::radians(45.0f * static_cast<float>(i) + 10.0f);
    SCOPED_TRACE(testing::Message() << "heading " << i * 45 + 10);
    const Vec3 spot = tw->Find("Yard/Parking")->transform().position();
    float farthest = 0;
    for (const float turn : {0.0f, glm::radians(100.0f), glm::radians(-150.0f)}) {
      for (int frame = 0; frame < 6 * 80; ++frame) {
        if (car->state() != game::Car::State::Driven) {
          ASSERT_TRUE(GetIn());
        }
        input().SetScriptedJoystick(Vec2(std::cos(a + turn), std::sin(a + turn)));
        tw.Step();
        const Vec3 p = car->transform().position();
        const bool indoors = p.x > -12.0f && p.x < 34.0f && p.z > -10.0f && p.z < 10.0f;
        // Out through the customers' door, the street in front of it is fenced in.
        const bool street = p.x > -19.0f && p.x <= -12.0f && p.z > -9.9f && p.z < -6.5f;
        // The yard's east doorway leads into the annex, floored and walled as the yard is.
        const bool annex = p.x >= 34.0f && p.x < 46.0f && p.z > -6.0f && p.z < 6.0f;
        ASSERT_TRUE(indoors || street || annex) << "at " << p.x << ", " << p.y << ", " << p.z;
        farthest = std::max(farthest, glm::distance(p, spot));
      }
    }
    EXPECT_GT(farthest, 3.0f) << "the car was driven";
  }
  input().SetScriptedJoystick(std::nullopt);
}

// The desk site stands beside the car: a player paying for it from anywhere on its pad, the
// east edge too, stays on foot (the car's get-in mark takes whoever stands on it for 1.5 s).
class DeskSiteEdge : public YardScene, public testing::WithParamInterface<float> {};

TEST_P(DeskSiteEdge, PayingFromTheEastEdgeDoesNotGetThePlayerIntoTheCar) {
  auto* site = Find<game::Construction>("Yard/DeskSite");
  auto* pad = Find<BoxCollider>("Yard/DeskSite/Construction");
  auto* car = Find<game::Car>("Yard/Car");
  auto* bank = Find<game::ResourceManager>("Managers/ResourceManager");
  ASSERT_TRUE(site && pad && car && bank);
  bank->UpdateMoney(1000);
  const Vec3 centre = pad->transform().position();
  const float half = pad->size.x * 0.5f;
  // Still on the pad: the player's capsule (radius 0.4) overlaps its last 0.1.
  Place({centre.x + half + 0.3f, 0.0f, centre.z + GetParam() * pad->size.z * 0.5f});
  tw.Advance(3.0);
  EXPECT_GT(site->currentMoney, 0) << "paying";
  EXPECT_EQ(car->state(), game::Car::State::Parked);
  EXPECT_TRUE(player->gameObject().activeSelf()) << "on foot";
}

INSTANTIATE_TEST_SUITE_P(AlongTheEdge, DeskSiteEdge, testing::Values(-0.8f, 0.0f, 0.8f));

}  // namespace

// The player walks, driven by the joystick, through a customer and three salon items: real
// trigger contacts of the physics phase put each into the right stack with its effects.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/camera/camera.hpp"
#include "engine/core/registry.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/ui/joystick.hpp"
#include "game/player/player_animator.hpp"
#include "game/player/player_movement_manager.hpp"
#include "game/player/player_movements.hpp"
#include "game/player/rig_controller.hpp"
#include "tests/game/carry/carry_fixture.hpp"

using namespace engine;
using carry_testing::CarryFixture;
using carry_testing::Grid;
using game::Pickupable;

namespace {

class CarrySceneTest : public CarryFixture {
 protected:
  void BuildSalon() {
    GameObject& cam = world().CreateObject("Main Camera");
    cam.tag = Camera::kMainTag;
    cam.transform().SetPosition({0, 10, -8});
    cam.transform().SetEulerAngles({50, 0, 0});
    cam.AddComponent<Camera>();

    GameObject& floor = world().CreateObject("Floor");
    floor.navigationStatic = true;
    // The top face lies at y = 0 and the floor runs from z = -10 to z = 20, long enough for the
    // whole walk along +Z.
    floor.transform().SetPosition({0, -0.5f, 5});
    floor.AddComponent<BoxCollider>().size = {20, 1, 30};

    GameObject& stick = world().CreateObject("Joystick", &ui->gameObject().transform());
    joystick = &stick.AddComponent<Joystick>();
    // Must be set before the first frame, because the movement takes its joystick from the UI in
    // its start hook.
    ui->joystick = joystick;
  }

  // The character: a controller that walks, a wider trigger that touches, its animation, both
  // stacks (the customer stack current) and the joystick movement.
  void BuildCharacter() {
    MakePlayer(Grid(1, 1, 4), Grid(1, 1, 2), /*aiActive=*/true);
    // The player's start hook takes the first active stack and prefers the item stack when both
    // are active, so this one has to be off for the customer stack to become current.
    itemStack->gameObject().SetActive(false);
    GameObject& body = player->gameObject();
    body.transform().SetPosition({0, 0.05f, 0});
    auto& controller = body.AddComponent<CharacterController>();
    controller.center = {0, 1, 0};
    controller.radius = 0.4f;
    auto& reach = body.AddComponent<SphereCollider>();
    reach.isTrigger = true;
    reach.center = {0, 1, 0};
    // Reaches 0.6 units further than the controller's radius, so a thing is touched before the
    // body can collide with it.
    reach.radius = 1.0f;

    animator = &body.AddComponent<Animator>();
    animator->SetController("player");
    auto& playerAnimator = body.AddComponent<game::PlayerAnimator>();
    playerAnimator.animator = animator;
    playerAnimator.defAnimation = "player";
    playerAnimator.carryinAnimation = "player_carry";
    // The rig follows the customer stack; a customer landing there is what changes the animator to
    // the carrying controller.
    body.AddComponent<game::RigController>().stacker = aiStack;

    auto& walk = body.AddComponent<game::PlayerMovements>();
    walk.characterController = &controller;
    walk.playerAnimator = &playerAnimator;
    walk.overrideStats = true;
    walk.stats.moveSpeed = 4.0f;
    walk.stats.rotationSpeed = 10.0f;
    walk.stats.minMoveSpeed = 0.1f;
    body.AddComponent<game::PlayerMovementManager>().playerMovement = &walk;
  }

  // A frame, noting every effect that plays and what it is attached to.
  void StepAndWatch() {
    Step();
    // Effects are noted frame by frame because one that has finished could no longer be found at
    // the end. The set holds one entry for each tag and parent, however many frames the effect
    // plays.
    for (const char* tag : {"resourceReceive", "aiPickup"})
      for (GameObject* fx : Playing(tag)) seen.insert({tag, fx->transform().parent()});
  }
  bool Seen(const char* tag, const Transform* parent) { return seen.count({tag, parent}) > 0; }

  Joystick* joystick = nullptr;
  Animator* animator = nullptr;
  // Parents are compared by address and not followed through this set.
  std::set<std::pair<std::string, const Transform*>> seen;
};

}  // namespace

TEST_F(CarrySceneTest, WalkingThroughACustomerAndThreeItemsStacksEachWhereItBelongs) {
  BuildSalon();
  BuildCharacter();
  game::PickupableAi& customer = MakeCustomer("Customer", {0, 0, 2.5f});
  customer.GetComponent<BoxCollider>()->size = {0.8f, 2, 0.8f};
  customer.GetComponent<BoxCollider>()->center = {0, 1, 0};
  std::vector<Pickupable*> items;
  for (int i = 0; i < 3; ++i) {
    // The towels stand at z = 6, 7 and 8, so a walk along +Z meets them in index order, which the
    // checks at the end depend on.
    Pickupable& p = MakeItem("Towel" + std::to_string(i), {0, 0.3f, 6.0f + i}, /*playSound=*/true);
    p.GetComponent<BoxCollider>()->size = Vec3(0.6f);
    items.push_back(&p);
  }
  // Runs the start hooks, so the joystick and the current stack are in place before the stick is
  // pushed.
  Step();
  const Vec3 start = player->transform().position();
  joystick->SetScriptedInput(Vec2(0, 1));

  // Up to the customer: it jumps on the back and stops walking.
  for (int f = 0; f < 160 && !aiStack->HasItems(); ++f) StepAndWatch();
  // The loop above gives up after 160 frames, so a customer that is not taken fails here instead
  // of hanging the test. The assertion also guards the index on the next line.
  ASSERT_EQ(aiStack->pickups.size(), 1u);
  EXPECT_EQ(aiStack->pickups[0], &customer);
  EXPECT_EQ(customer.transform().parent(), &aiStack->transform());
  EXPECT_FALSE(customer.agent->enabled());
  EXPECT_EQ(animator->controllerName(), "player_carry");
  EXPECT_TRUE(Seen("aiPickup", &particles->transform()));
  EXPECT_EQ(Plays("pickUp_1"), 1);
  // The customer's box begins at z = 2.1. The trigger meets it with the player near z = 1.1, the
  // controller only near z = 1.7.
  EXPECT_LT(player->transform().position().z, 2.0f) << "taken before the controller could bump into it";
  for (int f = 0; f < 40; ++f) StepAndWatch();
  EXPECT_TRUE(Seen("resourceReceive", &customer.transform()));

  // A designer-wired event (a chair) switches to the item stack; the walk goes on.
  ASSERT_TRUE(Registry::Invoke(*player, "ChangeStackerTo_Item", {}));
  // The stick is still pushed up from before, so the walk needs no new input. The item stack was
  // inactive until the switch and gets its start hook in these frames, before the towels come
  // within reach.
  for (int f = 0; f < 320 && itemStack->pickups.size() < 3; ++f) StepAndWatch();
  // A pickup is listed on contact but still has to travel to its place, so the last towel gets
  // time to settle before positions are compared.
  for (int f = 0; f < 40; ++f) StepAndWatch();
  joystick->SetScriptedInput(Vec2(0, 0));

  ASSERT_EQ(itemStack->pickups.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    Pickupable& p = *items[i];
    EXPECT_EQ(itemStack->pickups[i], &p) << "in the order they were touched";
    EXPECT_EQ(p.transform().parent(), &itemStack->transform());
    // Both positions are in the stack's own space, so the comparison holds wherever the player has
    // walked to.
    EXPECT_NEAR(glm::distance(p.transform().localPosition(), itemStack->GetPickupPosition(i)), 0.0f, 1e-3f);
    EXPECT_TRUE(Seen("resourceReceive", &p.transform()));
  }
  EXPECT_EQ(Plays("pickUp_2"), 3);
  // Still the single play from the customer, so no towel used the customer's sound.
  EXPECT_EQ(Plays("pickUp_1"), 1);
  EXPECT_EQ(aiStack->pickups.size(), 1u) << "the stack that is not current took none of them";
  EXPECT_TRUE(customer.gameObject().activeInHierarchy()) << "still carried, still shown";
  EXPECT_FALSE(PopUpShown());
  // The last towel is touched before the player gets this far; the distance is reached only
  // because the walk goes on through the settling frames.
  EXPECT_GT(player->transform().position().z - start.z, 8.0f);
  EXPECT_NEAR(player->transform().position().x, start.x, 0.05f) << "nothing pushed it sideways";
}

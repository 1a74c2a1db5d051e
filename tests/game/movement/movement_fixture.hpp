/*
 * Builds a fresh world before each test and hands out raw pointers to the parts the tests steer
 * and measure. Input goes in as a scripted stick, either on the Joystick component or through the
 * world's input service, and results are read back from the player's transform and the animator's
 * speed value. The player comes last in SetUp because its UI joystick, floor and camera belong to
 * the scene around it. No frame has run when SetUp returns, so a test must step once before it can
 * rely on anything a start hook does.
 */
#pragma once
// A small salon floor with a camera, the on-screen joystick and a player carrying both movement
// states, built in code.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "engine/anim/animator.hpp"
#include "engine/camera/camera.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/nav/nav_registration.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_registration.hpp"
#include "engine/ui/joystick.hpp"
#include "game/core/ui/ui_manager.hpp"
#include "game/player/player_animator.hpp"
#include "game/player/player_movement_manager.hpp"
#include "game/player/player_movements.hpp"
#include "game/player/player_navmesh_movement.hpp"
#include "game/player/register_movement_types.hpp"
#include "tests/support/test_world.hpp"

namespace movement_test {

inline constexpr float kMoveSpeed = 4.0f;
inline constexpr float kRotationSpeed = 10.0f;
inline constexpr float kMinMoveSpeed = 0.5f;
inline constexpr float kFloorY = 0.0f;
inline constexpr float kStartHeight = 0.05f;  // a hair above the floor so walking never scrapes it

class MovementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::RegisterAllTypes();
    game::RegisterMovementTypes();
    engine::RegisterPhysicsTypes();
    engine::RegisterNavTypes();
    tw = std::make_unique<testing_support::TestWorld>();
    engine::World& w = tw->world();

    engine::GameObject& floor = w.CreateObject("Floor");
    floor.navigationStatic = true;
    // The box is one unit high and centred half a unit down, which puts its top face exactly at
    // kFloorY and its edges 6 units from the origin.
    floor.transform().SetPosition({0, kFloorY - 0.5f, 0});
    floor.AddComponent<engine::BoxCollider>().size = {12, 1, 12};

    engine::GameObject& cam = w.CreateObject("Camera");
    cam.tag = engine::Camera::kMainTag;
    cam.transform().SetPosition({0, 10, -10});
    cam.transform().SetEulerAngles({45, 0, 0});
    camera = &cam.AddComponent<engine::Camera>();

    engine::GameObject& stick = w.CreateObject("Joystick");
    joystick = &stick.AddComponent<engine::Joystick>();
    // Keeps real key presses from reaching the stick during a run.
    joystick->useKeyboard = false;
    engine::GameObject& ui = w.CreateObject("UI");
    ui.AddComponent<game::UiManager>().joystick = joystick;

    // Configured while inactive, so the creation hooks see the designer's values as a loaded
    // scene would.
    engine::GameObject& p = w.CreateObject("Player");
    p.SetActive(false);
    // Starting at x = -3 leaves 9 units of floor towards +X for the longer walks.
    p.transform().SetPosition({-3, kFloorY + kStartHeight, 0});
    player = &p;
    controller = &p.AddComponent<engine::CharacterController>();
    controller->center = {0, 1, 0};
    animator = &p.AddComponent<engine::Animator>();
    animator->controller = "player";
    playerAnimator = &p.AddComponent<game::PlayerAnimator>();
    playerAnimator->animator = animator;
    playerAnimator->defAnimation = "player";
    playerAnimator->carryinAnimation = "player_carry";
    movements = &p.AddComponent<game::PlayerMovements>();
    movements->characterController = controller;
    movements->playerAnimator = playerAnimator;
    // Without the override the stats would be replaced by those of the shared general data, and
    // the constants above would no longer describe the player.
    movements->overrideStats = true;
    movements->stats = {kMoveSpeed, kRotationSpeed, kMinMoveSpeed};
    agent = &p.AddComponent<engine::NavMeshAgent>();
    agent->speed = 2.0f;
    agent->acceleration = 100.0f;
    // The agent sits on the same object as the character controller, so it starts disabled and the
    // joystick movement begins alone.
    agent->SetEnabled(false);
    navmesh = &p.AddComponent<game::PlayerNavmeshMovement>();
    navmesh->agent = agent;
    navmesh->playerAnimator = playerAnimator;
    manager = &p.AddComponent<game::PlayerMovementManager>();
    manager->playerMovement = movements;
    manager->navmeshMovement = navmesh;
    p.SetActive(true);
  }

  // The raw pointers below dangle once the world is gone; gtest creates a new fixture object for
  // the next test, so they are not reused.
  void TearDown() override { tw.reset(); }

  engine::Vec3 PlayerPosition() const { return player->transform().position(); }
  float AnimSpeed() const { return animator->GetFloat("speed"); }
  float dt() const { return tw->world().fixedStep; }
  void ScriptJoystick(engine::Vec2 v) { tw->world().Service<engine::Input>().SetScriptedJoystick(v); }
  // An empty optional withdraws the script, which differs from scripting {0, 0}, a stick held at
  // rest.
  void ClearScriptedJoystick() { tw->world().Service<engine::Input>().SetScriptedJoystick(std::nullopt); }

  std::unique_ptr<testing_support::TestWorld> tw;
  engine::Camera* camera = nullptr;
  engine::Joystick* joystick = nullptr;
  engine::GameObject* player = nullptr;
  engine::CharacterController* controller = nullptr;
  engine::Animator* animator = nullptr;
  game::PlayerAnimator* playerAnimator = nullptr;
  game::PlayerMovements* movements = nullptr;
  engine::NavMeshAgent* agent = nullptr;
  game::PlayerNavmeshMovement* navmesh = nullptr;
  game::PlayerMovementManager* manager = nullptr;
};

// Yaw in degrees of a rotation's forward axis (0 along +Z, 90 along +X).
inline float Yaw(engine::Quat q) {
  const engine::Vec3 f = q * engine::Vec3(0, 0, 1);
  // The result runs from -180 to 180, so facing along -X gives atan2(-1, 0), which is -90 and not
  // 270.
  return std::atan2(f.x, f.z) * engine::kRad2Deg;
}

}  // namespace movement_test

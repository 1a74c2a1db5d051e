// A place step moves what drives an object's position too, so it does not snap back.
#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/nav/nav_registration.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/physics/collider.hpp"
#include "engine/script/script_runner.hpp"

namespace {

using engine::Vec3;

// Walks its controller a little every frame, so the controller's own idea of where it is shows.
class Stroller : public engine::Component {
 public:
  // Needs a CharacterController on the same object, as the pointer is used unchecked; the small
  // downward part keeps it pressed to the floor.
  void OnUpdate() override { GetComponent<engine::CharacterController>()->Move({0.01f, -0.05f, 0}); }
};

class PlaceStep : public testing::Test {
 protected:
  void SetUp() override {
    engine::RegisterNavTypes();
    runner = &world.Service<engine::ScriptRunner>();
    engine::GameObject& floor = world.CreateObject("Floor");
    // The box is 1 high around y = -0.5, so its top lies at y = 0, and 20 wide, so x = -5 and x =
    // 5 are both on it.
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.navigationStatic = true;
    floor.AddComponent<engine::BoxCollider>().size = {20, 1, 20};
  }
  engine::GameObject& Object(const char* name, Vec3 at) {
    engine::GameObject& o = world.CreateObject(name);
    o.transform().SetPosition(at);
    return o;
  }
  void PlayAndRun(const std::string& steps, int frames) {
    engine::Script script;
    std::string error;
    ASSERT_TRUE(engine::ParseScript(steps, "s.json", script, &error)) << error;
    runner->SetScript(std::move(script));
    world.Step(frames);
    EXPECT_TRUE(runner->lastError().empty()) << runner->lastError();
  }
  engine::World world;
  engine::ScriptRunner* runner = nullptr;
};

TEST_F(PlaceStep, WarpsANavigationAgent) {
  // The agent is given no destination, so ending at x = 5 can come only from the place step.
  auto& agent = Object("Agent", {-5, 0, 0}).AddComponent<engine::NavMeshAgent>();
  PlayAndRun(R"([{"at": 0.1, "place": "Agent", "position": [5, 0, 3]}])", 40);
  const Vec3 p = agent.transform().position();
  EXPECT_NEAR(p.x, 5, 0.05f);
  EXPECT_NEAR(p.z, 3, 0.05f);
  EXPECT_NEAR(p.y, 0, 0.1f);
  // With no path left, nothing walks the agent away from its new place.
  EXPECT_FALSE(agent.hasPath());
}

TEST_F(PlaceStep, MovesACharacterControllerThatThenWalksOnFromThere) {
  engine::GameObject& walker = Object("Walker", {-5, 0, 0});
  walker.AddComponent<engine::CharacterController>().center = {0, 1, 0};
  walker.AddComponent<Stroller>();
  PlayAndRun(R"([{"at": 0.1, "place": "Walker", "position": [5, 0, 3]}])", 40);
  const Vec3 p = walker.transform().position();
  // Had the controller kept its old position, x would end near -5 + 0.01 * 40 = -4.6 instead of
  // 5.32; the tolerance of 0.05 allows about five frames either way.
  EXPECT_NEAR(p.x, 5 + 0.01f * 32, 0.05f);  // 32 frames of strolling after the place
  EXPECT_NEAR(p.z, 3, 0.05f);
}

}  // namespace

// Navigation agents through the component layer: the mesh baked from the scene's colliders,
// agents walking round obstacles and writing their transforms, enabling and disabling, agents as
// kinematic bodies for triggers, and agents from scene data.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/field_codec.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/nav/nav_registration.hpp"
#include "engine/nav/navigation_system.hpp"
#include "engine/scene/scene_loader.hpp"
#include "tests/engine/physics/component_world.hpp"

namespace engine {
namespace {

using test::ComponentWorld;

float Flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

class AgentWorld : public testing::Test {
 protected:
  void SetUp() override {
    RegisterNavTypes();
    w.Floor(20);
  }
  NavigationSystem& nav() { return w.world.Service<NavigationSystem>(); }
  // A 2 x 2 crate standing on the floor in the middle; an obstacle since it is not static.
  GameObject& Crate(Vec3 at = {0, 1, 0}) {
    GameObject& o = w.Object("Crate", at);
    w.Box(o, {2, 2, 2});
    return o;
  }
  NavMeshAgent& Agent(Vec3 at, const std::string& name = "Walker") {
    GameObject& o = w.Object(name, at);
    return o.AddComponent<NavMeshAgent>();
  }
  // Steps until the agent has no path (or the time runs out); returns the frames taken.
  int Walk(NavMeshAgent& agent, int maxFrames, const std::function<void()>& eachFrame = {}) {
    int frames = 0;
    while (agent.hasPath() && frames < maxFrames) {
      w.Step();
      ++frames;
      if (eachFrame) eachFrame();
    }
    return frames;
  }
  ComponentWorld w;
};

class WalkRound : public AgentWorld, public testing::WithParamInterface<float> {};

TEST_P(WalkRound, GoesRoundTheObstacleAndStopsWithinItsStoppingDistance) {
  Crate();
  NavMeshAgent& agent = Agent({-6, 0, 0.1f});
  agent.stoppingDistance = GetParam();
  const Vec3 goal{6, 0, 0};
  ASSERT_TRUE(agent.SetDestination(goal)) << nav().lastError();
  EXPECT_TRUE(agent.hasPath());
  const float planned = agent.remainingDistance();
  EXPECT_GT(planned, 12.0f + 0.1f);  // longer than the straight line through the crate
  float last = planned;
  bool shrinking = true;
  const int frames = Walk(agent, 800, [&] {
    const Vec3 p = agent.transform().position();
    // The crate's footprint, widened by the bake radius less a voxel.
    EXPECT_FALSE(std::fabs(p.x) < 1.25f && std::fabs(p.z) < 1.25f) << p.x << " " << p.z;
    const float left = agent.remainingDistance();
    shrinking &= left <= last + 0.05f;
    last = left;
  });
  EXPECT_LT(frames, 800);
  EXPECT_TRUE(shrinking);
  EXPECT_FALSE(agent.hasPath());
  EXPECT_FLOAT_EQ(agent.remainingDistance(), 0.0f);
  EXPECT_LT(glm::length(agent.velocity()), 1e-4f);
  const Vec3 p = agent.transform().position();
  EXPECT_LE(Flat(p, goal), std::max(GetParam(), NavWorld::kArriveTolerance) + 0.05f);
  if (GetParam() > 0.5f) {
    EXPECT_GT(Flat(p, goal), GetParam() - 0.3f);  // stopped short
  }
  EXPECT_NEAR(p.y, 0.0f, 0.02f);  // standing on the floor's top
  // It faces where it last walked: towards +X, roughly.
  EXPECT_GT(agent.transform().forward().x, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(StoppingDistances, WalkRound, testing::Values(0.0f, 1.5f));

TEST_F(AgentWorld, DisabledLeavesTheTransformAloneAndEnabledStartsFromIt) {
  NavMeshAgent& agent = Agent({-6, 0, -6});
  ASSERT_TRUE(agent.SetDestination({6, 0, -6}));
  w.Step(40);
  agent.SetEnabled(false);
  EXPECT_FALSE(agent.hasPath());
  EXPECT_FALSE(agent.SetDestination({0, 0, 0}));
  Transform& t = agent.transform();
  t.SetPosition({2, 0, 5});
  t.SetEulerAngles({0, 180, 0});
  w.Step(20);
  EXPECT_NEAR(glm::length(t.position() - Vec3(2, 0, 5)), 0.0f, 1e-6f);
  EXPECT_NEAR(t.eulerAngles().y, 180.0f, 1e-3f);

  agent.SetEnabled(true);
  EXPECT_TRUE(agent.isOnNavMesh());
  w.Step();
  EXPECT_LT(Flat(t.position(), {2, 0, 5}), 0.01f);
  EXPECT_NEAR(t.eulerAngles().y, 180.0f, 1e-3f);  // standing, it keeps the facing it was given
  ASSERT_TRUE(agent.SetDestination({2, 0, -5}));
  EXPECT_NEAR(agent.remainingDistance(), 10.0f, 0.2f);  // planned from where it was put
  Walk(agent, 600);
  EXPECT_LT(Flat(t.position(), {2, 0, -5}), 0.1f);
}

// Enabling an agent or a bake asked for by a hook places it on the mesh (out of an obstacle):
// its transform shows that place at once, as after a warp, not only after the next phase.
TEST_F(AgentWorld, PlacingOnTheMeshMovesTheTransformAtOnce) {
  Crate();
  NavMeshAgent& agent = Agent({-6, 0, 0});
  ASSERT_TRUE(agent.SetDestination({-6, 0, 3}));  // bakes
  agent.SetEnabled(false);
  agent.transform().SetPosition({0.5f, 0, 0.2f});  // inside the crate's footprint
  agent.SetEnabled(true);
  Vec3 p = agent.transform().position();
  EXPECT_GT(std::max(std::fabs(p.x), std::fabs(p.z)), 1.2f) << "still in the crate at " << p.x << ", " << p.z;
  EXPECT_LT(Flat(p, agent.transform().position()), 1e-6f);

  // The crate moves onto the agent; the bake a call makes places the agent out of it at once.
  NavMeshAgent& other = Agent({6, 0, 6}, "Other");
  agent.Warp({5, 0, -5});
  w.world.Find("Crate")->transform().SetPosition({5, 1, -5});
  nav().MarkDirty();
  ASSERT_TRUE(other.SetDestination({6, 0, 3}));
  p = agent.transform().position();
  EXPECT_GT(std::max(std::fabs(p.x - 5), std::fabs(p.z + 5)), 1.2f)
      << "still in the crate at " << p.x << ", " << p.z;
}

TEST_F(AgentWorld, WarpMovesTheTransformAtOnce) {
  NavMeshAgent& agent = Agent({-6, 0, 0});
  ASSERT_TRUE(agent.Warp({4, 0, 4}));
  EXPECT_LT(Flat(agent.transform().position(), {4, 0, 4}), 0.01f);
  EXPECT_FALSE(agent.Warp({40, 0, 40}));  // nowhere near the mesh
}

TEST_F(AgentWorld, FieldsChangedAtRunTimeApply) {
  NavMeshAgent& agent = Agent({-8, 0, 0});
  agent.speed = 1.0f;
  agent.acceleration = 100.0f;
  ASSERT_TRUE(agent.SetDestination({8, 0, 0}));
  w.Step(80);
  EXPECT_NEAR(glm::length(agent.velocity()), 1.0f, 0.05f);
  agent.speed = 4.0f;
  w.Step(40);
  EXPECT_NEAR(glm::length(agent.velocity()), 4.0f, 0.1f);
  agent.SetIsStopped(true);
  w.Step(10);
  EXPECT_TRUE(agent.isStopped());
  EXPECT_TRUE(agent.hasPath());
  EXPECT_LT(glm::length(agent.velocity()), 0.05f);
  agent.ResetPath();
  EXPECT_FALSE(agent.hasPath());
  EXPECT_FLOAT_EQ(agent.remainingDistance(), 0.0f);
}

TEST_F(AgentWorld, WithoutUpdateRotationTheFacingStays) {
  NavMeshAgent& agent = Agent({-6, 0, 0});
  agent.updateRotation = false;
  ASSERT_TRUE(agent.SetDestination({6, 0, 0}));
  w.Step(80);
  EXPECT_GT(agent.transform().position().x, -4.0f);
  EXPECT_NEAR(glm::length(agent.transform().forward() - Vec3(0, 0, 1)), 0.0f, 1e-5f);
}

TEST_F(AgentWorld, MeshIsRebakedAfterMarkDirtyAndAfterASceneUnload) {
  NavMeshAgent& agent = Agent({-6, 0, 0.1f});
  ASSERT_TRUE(agent.SetDestination({6, 0, 0}));
  EXPECT_NEAR(agent.remainingDistance(), 12.0f, 0.1f);  // nothing in the way yet
  agent.ResetPath();
  Crate();  // not seen until the next bake
  ASSERT_TRUE(agent.SetDestination({6, 0, 0}));
  EXPECT_NEAR(agent.remainingDistance(), 12.0f, 0.1f);
  nav().MarkDirty();
  ASSERT_TRUE(agent.SetDestination({6, 0, 0}));
  EXPECT_GT(agent.remainingDistance(), 12.1f);

  // An unload (the agent survives it) drops the old scene's floor: no mesh to walk on.
  agent.gameObject().surviveSceneLoads = true;
  w.world.UnloadScene();
  w.world.ProcessDestroys();
  EXPECT_FALSE(agent.SetDestination({6, 0, 0}));
  EXPECT_FALSE(nav().lastError().empty());
  // The next scene's floor is found by the bake after its load.
  GameObject& floor = w.Object("NewFloor", {0, -0.5f, 0});
  floor.navigationStatic = true;
  w.Box(floor, {10, 1, 10});
  nav().MarkDirty();
  agent.Warp({-4, 0, 0});
  ASSERT_TRUE(agent.SetDestination({4, 0, 0}));
  EXPECT_NEAR(agent.remainingDistance(), 8.0f, 0.1f);
}

// A call made before the floor exists fails; the floor that arrives in the same frame is found
// by the retry of the next navigation phase, and after that a scene with no floor stays quiet.
TEST(AgentBake, AFailedBakeOutsideThePhaseIsTriedOnceMoreInTheNextPhase) {
  ComponentWorld w;
  RegisterNavTypes();
  NavMeshAgent& agent = w.Object("Walker", {-6, 0, 0}).AddComponent<NavMeshAgent>();
  NavigationSystem& nav = w.world.Service<NavigationSystem>();
  EXPECT_FALSE(agent.SetDestination({6, 0, 0}));
  EXPECT_FALSE(nav.lastError().empty());
  w.Floor(20);
  w.Step();
  EXPECT_TRUE(nav.lastError().empty());
  EXPECT_TRUE(agent.SetDestination({6, 0, 0}));

  ComponentWorld bare;
  NavMeshAgent& lost = bare.Object("Walker", {-6, 0, 0}).AddComponent<NavMeshAgent>();
  EXPECT_FALSE(lost.SetDestination({6, 0, 0}));
  bare.Step();  // the retry fails too, inside the phase: no more tries without MarkDirty
  bare.Floor(20);
  bare.Step();
  EXPECT_FALSE(lost.SetDestination({6, 0, 0}));
  bare.world.Service<NavigationSystem>().MarkDirty();
  EXPECT_TRUE(lost.SetDestination({6, 0, 0}));
}

TEST_F(AgentWorld, TheFirstPhaseAfterALoadBakesEvenWithNoAgentYet) {
  nav().OnSceneUnloaded();  // as a load leaves it, before any agent exists
  w.Step();
  EXPECT_FALSE(nav().isDirty());
  Crate();  // placed after the bake: not part of the mesh
  NavMeshAgent& agent = Agent({-6, 0, 0.1f});
  ASSERT_TRUE(agent.SetDestination({6, 0, 0}));
  EXPECT_NEAR(agent.remainingDistance(), 12.0f, 0.1f);
}

TEST_F(AgentWorld, BakeTakesFloorsFromStaticObjectsAndObstaclesFromTheRest) {
  Crate({5, 1, 5});
  GameObject& zone = w.Object("Zone", {-5, 1, -5});
  w.Box(zone, {2, 2, 2}, true);  // triggers are no obstacles
  GameObject& body = w.Object("Body", {-5, 1, 5});
  w.Box(body, {2, 2, 2});
  body.AddComponent<Rigidbody>().isKinematic = true;  // bodies are no obstacles
  GameObject& off = w.Object("Off", {5, 1, -5});
  w.Box(off, {2, 2, 2}).SetEnabled(false);  // nor disabled colliders
  NavBakeInput input;
  nav().CollectBakeInput(input);
  ASSERT_EQ(input.obstacles.size(), 1u);
  EXPECT_NEAR(glm::length(input.obstacles[0].center - Vec3(5, 1, 5)), 0.0f, 1e-5f);
  EXPECT_EQ(input.indices.size(), 6u);  // the floor's top: two triangles
  EXPECT_TRUE(nav().Bake());
  EXPECT_GT(nav().navWorld().polygonCount(), 0);
}

// Colliders far out (a typo in a scene: x = 4294967295) would stretch the bake's grid over
// billions of cells; they are left out with a warning naming them, and the floor still bakes.
struct FarCollider {
  const char* name;
  Vec3 at;
  bool floor;  // navigationStatic
};

class FarFromTheFloor : public AgentWorld, public testing::WithParamInterface<FarCollider> {};

TEST_P(FarFromTheFloor, IsLeftOutOfTheBakeWithAWarningNamingIt) {
  const FarCollider& c = GetParam();
  GameObject& far = w.Object(c.name, c.at);
  far.navigationStatic = c.floor;
  w.Box(far, {2, 2, 2});
  ASSERT_TRUE(nav().Bake()) << nav().lastError();
  EXPECT_NE(nav().lastWarning().find(c.name), std::string::npos) << nav().lastWarning();
  EXPECT_NE(nav().lastWarning().find("10000"), std::string::npos)
      << "says the limit: " << nav().lastWarning();
  NavMeshAgent& agent = Agent({-5, 0, 0});
  EXPECT_TRUE(agent.SetDestination({5, 0, 0})) << "the floor walks as before";
  // Back within the limit it counts again.
  far.transform().SetPosition({0, 1, 30});
  nav().MarkDirty();
  ASSERT_TRUE(nav().Bake()) << nav().lastError();
  EXPECT_EQ(nav().lastWarning(), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, FarFromTheFloor,
                         testing::Values(FarCollider{"FarFloor", {4294967295.0f, 0, 0}, true},
                                         FarCollider{"FarCrate", {0, 0, -4294967295.0f}, false},
                                         FarCollider{"HighFloor", {0, 20000, 0}, true},
                                         FarCollider{"JustPastTheLimit", {10000, 0, 0}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Floors within the limit but too far apart for the grid are refused with a message, counted
// without wrapping round.
TEST_F(AgentWorld, FloorsTooFarApartForTheGridFailTheBakeWithAMessage) {
  GameObject& other = w.Object("OtherFloor", {9000, -0.5f, 9000});
  other.navigationStatic = true;
  w.Box(other, {20, 1, 20});
  EXPECT_FALSE(nav().Bake());
  EXPECT_NE(nav().lastError().find("use a larger cell size"), std::string::npos) << nav().lastError();
}

TEST_F(AgentWorld, AgentIsAKinematicBodyForTriggers) {
  GameObject& zoneObject = w.Zone("Zone", {0, 1, 0});
  NavMeshAgent& agent = Agent({-6, 0, 0}, "Walker");
  auto& capsule = agent.gameObject().AddComponent<CapsuleCollider>();
  capsule.center = {0, 1, 0};
  capsule.radius = 0.3f;
  w.Record(agent.gameObject());
  w.Step();
  EXPECT_EQ(capsule.bodyKind(), BodyKind::Kinematic);
  EXPECT_TRUE(capsule.IsBody());
  ASSERT_TRUE(agent.SetDestination({6, 0, 0}));
  Walk(agent, 800);
  w.Step(2);
  EXPECT_EQ(w.contacts, (std::vector<std::string>{"Zone enter Walker", "Walker enter Zone",
                                                  "Zone exit Walker", "Walker exit Zone"}));
  (void)zoneObject;
}

TEST(AgentScene, LoadsFieldsByNameAndWalks) {
  ComponentWorld w;
  RegisterNavTypes();
  std::string error;
  const auto r = LoadSceneText(w.world, R"({"objects": [
    {"name": "Floor", "position": [0, -0.5, 0], "navigationStatic": true,
     "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
    {"name": "Crate", "position": [0, 1, 0],
     "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]},
    {"name": "Customer", "position": [-6, 0, 0],
     "components": [{"type": "NavMeshAgent", "speed": 2.5, "acceleration": 12,
                     "angularSpeed": 360, "stoppingDistance": 0.5, "radius": 0.3,
                     "height": 1.8, "updateRotation": false, "avoidance": "Medium"},
                    {"type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.3,
                     "height": 1.8}]},
    {"name": "Idle", "position": [6, 0, 6],
     "components": [{"type": "NavMeshAgent", "enabled": false}]}
  ]})",
                               "agents.json", /*place=*/true, &error);
  ASSERT_TRUE(r.has_value()) << error;
  auto* agent = w.world.Find("Customer")->GetComponent<NavMeshAgent>();
  ASSERT_NE(agent, nullptr);
  EXPECT_FLOAT_EQ(agent->speed, 2.5f);
  EXPECT_FLOAT_EQ(agent->acceleration, 12.0f);
  EXPECT_FLOAT_EQ(agent->angularSpeed, 360.0f);
  EXPECT_FLOAT_EQ(agent->stoppingDistance, 0.5f);
  EXPECT_FLOAT_EQ(agent->radius, 0.3f);
  EXPECT_FLOAT_EQ(agent->height, 1.8f);
  EXPECT_FALSE(agent->updateRotation);
  EXPECT_EQ(agent->avoidance, NavAvoidance::Medium);
  auto* idle = w.world.Find("Idle")->GetComponent<NavMeshAgent>();
  EXPECT_FALSE(idle->enabled());
  EXPECT_FALSE(idle->isOnNavMesh());

  ASSERT_TRUE(agent->SetDestination({6, 0, 0}));
  EXPECT_GT(agent->remainingDistance(), 12.1f);  // the crate is an obstacle
  w.Step(480);
  EXPECT_FALSE(agent->hasPath());
  EXPECT_LE(Flat(agent->transform().position(), {6, 0, 0}), 0.55f);
  EXPECT_EQ(w.world.Find("Customer")->GetComponent<Collider>()->bodyKind(), BodyKind::Kinematic);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Sends its object's agent off from one of its hooks, as a customer heading for its chair does.
class SendOff : public Component {
 public:
  bool fromCreate = true;
  bool planned = false;
  void OnCreate() override {
    if (fromCreate) Go();
  }
  void OnEnable() override {
    if (!fromCreate) Go();
  }

 private:
  void Go() {
    if (auto* agent = GetComponent<NavMeshAgent>()) planned = agent->SetDestination({6, 0, 0});
  }
};

struct BakeOrderCase {
  const char* name;
  bool floorFirst;
  bool fromCreate;
};

class BakeOrder : public testing::TestWithParam<BakeOrderCase> {};

// The loaded scene's floors count whatever their place in the file: a hook of an object placed
// before the floor must get its path at once, and the agent must walk it.
TEST_P(BakeOrder, AnAgentCallFromAHookSeesTheWholeLoadedScene) {
  const BakeOrderCase& c = GetParam();
  ComponentWorld w;
  RegisterNavTypes();
  RegisterComponent<SendOff>("TestSendOff").Field("fromCreate", &SendOff::fromCreate);
  const std::string floor = R"({"name": "Floor", "position": [0, -0.5, 0], "navigationStatic": true,
     "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]})";
  const std::string walker = std::string(R"({"name": "Walker", "position": [-6, 0, 0],
     "components": [{"type": "NavMeshAgent"}, {"type": "TestSendOff", "fromCreate": )") +
                             (c.fromCreate ? "true" : "false") + "}]}";
  const std::string objects = c.floorFirst ? floor + ", " + walker : walker + ", " + floor;
  std::string error;
  const auto r =
      LoadSceneText(w.world, R"({"objects": [)" + objects + "]}", "order.json", /*place=*/true, &error);
  ASSERT_TRUE(r.has_value()) << error;
  GameObject* o = w.world.Find("Walker");
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(o->GetComponent<SendOff>()->planned) << w.world.Service<NavigationSystem>().lastError();
  auto* agent = o->GetComponent<NavMeshAgent>();
  w.Step(400);
  EXPECT_FALSE(agent->hasPath());
  EXPECT_LT(Flat(o->transform().position(), {6, 0, 0}), 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Hooks, BakeOrder,
                         testing::Values(BakeOrderCase{"FloorFirstCreate", true, true},
                                         BakeOrderCase{"FloorLastCreate", false, true},
                                         BakeOrderCase{"FloorFirstEnable", true, false},
                                         BakeOrderCase{"FloorLastEnable", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine

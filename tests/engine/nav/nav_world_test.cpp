#include "engine/nav/nav_world.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace engine {
namespace {

// Sixty updates make one simulated second; loop counts and track indexes below rely on that.
constexpr float kDt = 1.0f / 60.0f;

// Distance on the ground plane. Height is left out so that a small vertical error does not count
// as distance from a goal; tests check y separately.
float Flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The floor of every test: 20 x 20, its top at y = 0.
NavBakeInput Floor20() {
  // AddBox takes a centre and half extents: centre y -0.5 plus half height 0.5 puts the top at 0,
  // and x and z run from -10 to 10.
  NavBakeInput in;
  in.AddBox({0, -0.5f, 0}, {10, 0.5f, 10});
  return in;
}

// Turns the point into the box's own axes and compares x and z there. Height is ignored, so a
// point under a hanging shelf or above a low plinth counts as inside, while one exactly on the
// edge does not. For the box turned 45 degrees about Y with half extents 2.5 and 0.6, (1, 0, -1)
// becomes local x 1.41, z 0 and is inside; (1, 0, 1) becomes x 0, z 1.41 and is outside.
bool Inside(const NavObstacleBox& box, Vec3 p) {
  const Vec3 local = glm::inverse(box.rotation) * (p - box.center);
  return std::fabs(local.x) < box.halfExtents.x && std::fabs(local.z) < box.halfExtents.z;
}

class NavWorldTest : public ::testing::Test {
 protected:
  void Bake(const NavBakeInput& in) { ASSERT_TRUE(nav.Bake(in)) << nav.lastError(); }
  void BakeWithCrate() {
    NavBakeInput in = Floor20();
    in.AddObstacle({0, 1, 0}, {2, 1, 2});
    Bake(in);
  }
  // Steps until the agent has no path (or the time runs out); returns the seconds taken.
  float WalkUntilArrived(NavAgentId id, float maxSeconds, const std::function<void()>& eachFrame = {}) {
    float t = 0.0f;
    while (nav.HasPath(id) && t < maxSeconds) {
      nav.Update(kDt);
      t += kDt;
      if (eachFrame) eachFrame();
    }
    return t;
  }
  NavWorld nav;
};

// ---- The way to a point ---------------------------------------------------------------------

// A wall across the floor at x = 0 with a doorway at z in [6, 9]: the way from one side to the
// other turns at the doorway; in the open it runs straight to the point; off the mesh there is none.
TEST_F(NavWorldTest, TheFirstTurnLeadsThroughTheDoorwayNotThroughTheWall) {
  NavBakeInput in = Floor20();
  in.AddObstacle({0, 1, -2}, {0.25f, 1, 8});  // z from -10 to 6
  Bake(in);
  Vec3 turn;
  ASSERT_TRUE(nav.FirstTurn({-5, 0, 0}, {5, 0, 0}, 1.0f, turn));
  EXPECT_NEAR(turn.x, 0.0f, 1.0f) << "at the wall's end";
  EXPECT_GT(turn.z, 5.5f) << "by the doorway, not through the wall at z = 0";
  EXPECT_LT(turn.z, 9.0f);

  // In the open, and once through the doorway, the way is the point itself.
  ASSERT_TRUE(nav.FirstTurn({-5, 0, 8}, {-5, 0, -8}, 1.0f, turn));
  EXPECT_LT(Flat(turn, {-5, 0, -8}), 0.1f);
  ASSERT_TRUE(nav.FirstTurn({1, 0, 7.5f}, {5, 0, 0}, 1.0f, turn));
  EXPECT_LT(Flat(turn, {5, 0, 0}), 0.1f);

  // Standing at the turn already, the one after it counts: on through the doorway.
  ASSERT_TRUE(nav.FirstTurn({-5, 0, 0}, {5, 0, 0}, 1.0f, turn));
  Vec3 next;
  ASSERT_TRUE(nav.FirstTurn(turn, {5, 0, 0}, 1.0f, next));
  EXPECT_GT(Flat(next, turn), 1.0f);
  EXPECT_GT(next.x, turn.x);

  EXPECT_FALSE(nav.FirstTurn({-5, 0, 0}, {500, 0, 0}, 1.0f, turn)) << "a point with no mesh near";
  NavWorld unbaked;
  EXPECT_FALSE(unbaked.FirstTurn({0, 0, 0}, {1, 0, 1}, 1.0f, turn));
}

// ---- Baking ---------------------------------------------------------------------------------

TEST_F(NavWorldTest, ReportedHeightsSitOnTheBakedFloorNotOnTheVoxelTops) {
  for (float floorY : {0.0f, 0.37f, 1.234f, -2.05f}) {
    NavBakeInput in;
    // The centre sits half a unit below the wanted top: for 1.234 it is 0.734, and half height 0.5
    // brings the top back to 1.234.
    in.AddBox({0, floorY - 0.5f, 0}, {10, 0.5f, 10});
    Bake(in);
    const std::optional<Vec3> p = nav.SamplePosition({3, floorY, -2});
    ASSERT_TRUE(p) << floorY;
    EXPECT_NEAR(p->y, floorY, 0.01f);
    const NavAgentId id = nav.AddAgent({-5, floorY, 0}, {});
    ASSERT_TRUE(nav.SetDestination(id, {5, floorY, 0}));
    // Half a second of walking, so the height is checked for a moving agent and not just where it
    // was placed.
    for (int i = 0; i < 30; ++i) nav.Update(kDt);
    EXPECT_NEAR(nav.Position(id).y, floorY, 0.01f) << floorY;
    // A rebake keeps agents, so this one must go before the next floor is baked at another height.
    nav.RemoveAgent(id);
  }
}

TEST_F(NavWorldTest, FloorsBakeWhicheverWayTheyWindAndBoxesGiveTheirUpperFace) {
  struct Case {
    const char* name;
    NavBakeInput input;
    Vec3 probe;
    float floorY;
  };
  NavBakeInput downward;
  const Vec3 quad[4] = {{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}};
  const uint32_t cw[6] = {0, 2, 1, 0, 3, 2};  // normal -Y
  downward.AddMesh(quad, cw);
  NavBakeInput tipped;  // a box turned 90 degrees about X: its local Z face is on top
  tipped.AddBox({0, 1, 0}, {6, 6, 1}, glm::angleAxis(glm::radians(90.0f), Vec3{1, 0, 0}));
  NavBakeInput upsideDown;
  upsideDown.AddBox({0, -1, 0}, {6, 1, 6}, glm::angleAxis(glm::radians(180.0f), Vec3{0, 0, 1}));
  std::vector<Case> cases = {
      {"wound downwards", downward, {1, 0, 1}, 0.0f},
      {"tipped box", tipped, {1, 2, 1}, 2.0f},
      {"upside-down box", upsideDown, {1, 0, 1}, 0.0f},
  };
  for (const Case& c : cases) {
    NavWorld world;
    ASSERT_TRUE(world.Bake(c.input)) << c.name << ": " << world.lastError();
    const std::optional<Vec3> p = world.SamplePosition(c.probe);
    ASSERT_TRUE(p) << c.name;
    EXPECT_NEAR(p->y, c.floorY, 0.01f) << c.name;
    EXPECT_LT(Flat(*p, c.probe), 0.01f) << c.name;
    for (size_t t = 0; t < c.input.indices.size(); t += 3) {
      const Vec3 a = c.input.vertices[c.input.indices[t]], b = c.input.vertices[c.input.indices[t + 1]],
                 d = c.input.vertices[c.input.indices[t + 2]];
      if (c.name != std::string("wound downwards")) {
        EXPECT_GT(glm::cross(b - a, d - a).y, 0.0f) << c.name;
      }
    }
  }
}

TEST_F(NavWorldTest, BadInputFailsWithAMessageAndKeepsThePreviousMesh) {
  BakeWithCrate();
  const int polygons = nav.polygonCount();
  ASSERT_GT(polygons, 0);
  struct Case {
    const char* name;
    std::function<void(NavBakeInput&)> spoil;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"no floor", [](NavBakeInput& in) { in = NavBakeInput{}; }, "no floor"},
      {"index past the end", [](NavBakeInput& in) { in.indices.back() = 99; }, "past the"},
      {"indices not in threes", [](NavBakeInput& in) { in.indices.pop_back(); }, "threes"},
      {"zero cell size", [](NavBakeInput& in) { in.settings.cellSize = 0; }, "cell size"},
      {"infinite agent radius",
       [](NavBakeInput& in) { in.settings.agentRadius = std::numeric_limits<float>::infinity(); }, "finite"},
      {"nan climb", [](NavBakeInput& in) { in.settings.agentMaxClimb = std::nanf(""); }, "finite"},
      {"nan snap box", [](NavBakeInput& in) { in.settings.snapHalfExtents.y = std::nanf(""); }, "finite"},
      {"nan vertex", [](NavBakeInput& in) { in.vertices[0].x = std::nanf(""); }, "finite"},
      {"floor narrower than the agent",
       [](NavBakeInput& in) {
         in = NavBakeInput{};
         in.AddBox({0, 0, 0}, {0.3f, 0.1f, 0.3f});
       },
       "walkable"},
      {"floor covered by an obstacle",
       [](NavBakeInput& in) {
         in.AddObstacle({0, 0, 0}, {11, 3, 11});
       },
       "walkable"},
  };
  for (const Case& c : cases) {
    NavBakeInput in = Floor20();
    c.spoil(in);
    EXPECT_FALSE(nav.Bake(in)) << c.name;
    EXPECT_NE(nav.lastError().find(c.says), std::string::npos) << c.name << ": " << nav.lastError();
    EXPECT_EQ(nav.polygonCount(), polygons) << c.name;
  }
  BakeWithCrate();
  EXPECT_TRUE(nav.lastError().empty());
}

// ---- Walking round obstacles ----------------------------------------------------------------

struct RoundCase {
  const char* name;
  // Used twice: as the obstacles to bake and as the footprints the walker must stay out of.
  std::vector<NavObstacleBox> boxes;
  float stoppingDistance;
};

// Four walls from alternate sides: a path with more corners than the crowd looks ahead.
std::vector<NavObstacleBox> Slalom() {
  std::vector<NavObstacleBox> walls;
  for (int i = 0; i < 4; ++i) {
    // Even walls have their centre at z -3 and span -10 to 4, leaving a gap on the +Z side; odd
    // ones span -4 to 10 and leave it on the -Z side. With walls at x = -6, -2, 2 and 6, the
    // walker has to change sides between each pair.
    const float side = i % 2 ? 1.0f : -1.0f;
    walls.push_back({{-6.0f + 4.0f * i, 1, side * 3.0f}, {0.3f, 1, 7}, {1, 0, 0, 0}});
  }
  return walls;
}

class WalkRoundObstacle : public NavWorldTest, public ::testing::WithParamInterface<RoundCase> {};

TEST_P(WalkRoundObstacle, NeverEntersTheFootprintAndStopsWithinItsStoppingDistance) {
  const RoundCase& c = GetParam();
  NavBakeInput in = Floor20();
  in.obstacles = c.boxes;
  Bake(in);
  // A second world on the same floor plans afresh from wherever the walker is: what is left of
  // the walker's path must be that length (not just the next few corners).
  NavWorld reference;
  ASSERT_TRUE(reference.Bake(in));
  // The probe starts clear of the boxes in each case; it is warped to the walker before each
  // comparison, so this spot has no bearing on the result.
  const NavAgentId probe = reference.AddAgent({0, 0, 9}, {});
  NavAgentParams params;
  params.stoppingDistance = c.stoppingDistance;
  // The line from start to goal runs through the middle of the floor, where each case has
  // something in the way. It is about 16.01 long, so the planned path must exceed 16.21.
  const Vec3 start{-8, 0, 0.3f}, goal{8, 0, -0.3f};
  const NavAgentId id = nav.AddAgent(start, params);
  ASSERT_TRUE(nav.SetDestination(id, goal));
  // Planned at once: the path goes round the box, so it is longer than the straight line.
  ASSERT_TRUE(nav.HasPath(id));
  const float planned = nav.RemainingDistance(id);
  EXPECT_GT(planned, Flat(start, goal) + 0.2f);

  Vec3 last = nav.Position(id);
  float walked = 0.0f, lastRemaining = planned;
  int frame = 0;
  const float seconds = WalkUntilArrived(id, 30.0f, [&] {
    const Vec3 p = nav.Position(id);
    // An assertion that fails here leaves the callback, not the walk, which goes on to its end.
    for (const NavObstacleBox& box : c.boxes) ASSERT_FALSE(Inside(box, p)) << "at " << p.x << ", " << p.z;
    walked += Flat(p, last);
    last = p;
    // Compared every 20 frames, a third of a second. The HasPath check skips the frame of arrival,
    // where the walker reports 0 while a fresh plan could still have the stopping distance to go.
    if (nav.HasPath(id) && ++frame % 20 == 0) {
      ASSERT_TRUE(reference.Warp(probe, p));
      ASSERT_TRUE(reference.SetDestination(probe, goal));
      EXPECT_NEAR(nav.RemainingDistance(id), reference.RemainingDistance(probe), 0.03f * planned + 0.1f)
          << "at " << p.x << ", " << p.z;
    }
    // The length left only shrinks (a little slack for the corridor's corner shortcuts).
    EXPECT_LE(nav.RemainingDistance(id), lastRemaining + 0.05f);
    lastRemaining = nav.RemainingDistance(id);
  });
  ASSERT_LT(seconds, 30.0f) << "never arrived";
  EXPECT_FALSE(nav.HasPath(id));
  EXPECT_EQ(nav.RemainingDistance(id), 0.0f);
  EXPECT_EQ(nav.Velocity(id), Vec3{0.0f});
  const float left = Flat(nav.Position(id), goal);
  // With a stopping distance of 0 the arrival tolerance is the limit; with 1.5 the larger of the
  // two applies.
  EXPECT_LE(left, std::max(c.stoppingDistance, NavWorld::kArriveTolerance) + 0.01f);
  // For 1.5 the walker must end more than 1.3 from the goal, so walking right up to it fails.
  if (c.stoppingDistance > 0.5f) {
    EXPECT_GT(left, c.stoppingDistance - 0.2f) << "walked past its stopping point";
  }
  // The remaining distance told at the start was the length of the walk (which swings a little
  // wide of the corners).
  EXPECT_NEAR(walked + left, planned, 0.08f * planned);
  // Standing still afterwards.
  for (int i = 0; i < 30; ++i) nav.Update(kDt);
  // The callback last set this position on the frame of arrival, so any drift in the half second
  // since then shows up.
  EXPECT_LT(Flat(nav.Position(id), last), 1e-4f);
}

// The case names become part of the test names, so they must be unique and without spaces, unlike
// the free text in the case tables above.
INSTANTIATE_TEST_SUITE_P(
    Boxes, WalkRoundObstacle,
    ::testing::Values(RoundCase{"crate", {{{0, 1, 0}, {2, 1, 2}, {1, 0, 0, 0}}}, 0.0f},
                      RoundCase{"crate_stop_far", {{{0, 1, 0}, {2, 1, 2}, {1, 0, 0, 0}}}, 1.5f},
                      // Lower than the climb height: Recast alone would make it a step.
                      RoundCase{"low_plinth", {{{0, 0.1f, 0}, {2, 0.1f, 2}, {1, 0, 0, 0}}}, 0.0f},
                      RoundCase{
                          "turned_45",
                          {{{0, 1, 0}, {2.5f, 1, 0.6f}, glm::angleAxis(glm::radians(45.0f), Vec3{0, 1, 0})}},
                          0.5f},
                      // Hangs at head height: no walking under it.
                      RoundCase{"shelf_overhead", {{{0, 1.5f, 0}, {2, 0.2f, 2}, {1, 0, 0, 0}}}, 0.0f},
                      RoundCase{"slalom", Slalom(), 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavWorldTest, AnObstacleHighOverheadLeavesTheFloorWalkable) {
  NavBakeInput in = Floor20();
  in.AddObstacle({0, 3.0f, 0}, {2, 0.2f, 2});  // bottom at 2.8, above the agent's 2.0
  Bake(in);
  const std::optional<Vec3> p = nav.SamplePosition({0, 0, 0});
  ASSERT_TRUE(p);
  // Were the floor under the box blocked, the sample would move out to the nearest walkable edge
  // or fail.
  EXPECT_LT(Flat(*p, {0, 0, 0}), 0.01f);
}

// ---- Destinations ---------------------------------------------------------------------------

TEST_F(NavWorldTest, DestinationsOffTheMeshSnapWhenNearAndAreRefusedWhenFar) {
  BakeWithCrate();
  NavBakeInput island = Floor20();
  // The main floor ends at x = 10 and the island begins at 26, so there is mesh on both sides but
  // no way across.
  island.AddBox({30, -0.5f, 0}, {4, 0.5f, 4});  // a floor no path reaches
  // This bake replaces the one before it, so there is no crate on the floor for the rest of the
  // test.
  Bake(island);
  const NavAgentId id = nav.AddAgent({-8, 0, -8}, {});
  ASSERT_TRUE(nav.SetDestination(id, {-8, 0, 8}));
  // Read back rather than written out, because the goal kept by the agent is the snapped one.
  const Vec3 firstGoal = nav.Destination(id);

  struct Case {
    const char* name;
    Vec3 point;
    bool accepted;
    // The walkable mesh stops short of the floor's edge to leave room for the agent's body, so a
    // point beyond x = 10 is expected to land near 9.55.
    Vec3 snapsNear;
  };
  const std::vector<Case> cases = {
      {"just past the edge", {11, 0, 5}, true, {10 - 0.45f, 0, 5}},
      {"under the floor", {5, -1.5f, 5}, true, {5, 0, 5}},
      {"far past the edge", {16, 0, 5}, false, {}},
      {"high above", {0, 9, 5}, false, {}},
      {"on the island", {30, 0, 0}, false, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nav.SetDestination(id, c.point), c.accepted) << c.name;
    if (c.accepted) {
      EXPECT_NEAR(Flat(nav.Destination(id), c.snapsNear), 0.0f, 0.1f) << c.name;
      EXPECT_NEAR(nav.Destination(id).y, 0.0f, 0.01f) << c.name;
      // Puts the first goal back, so that a refused case after this one has a known destination to
      // keep. No update runs between cases, so the agent stays where it was.
      ASSERT_TRUE(nav.SetDestination(id, firstGoal));
    } else {
      // Refused: the agent carries on to where it was going.
      EXPECT_TRUE(nav.HasPath(id)) << c.name;
      EXPECT_LT(Flat(nav.Destination(id), firstGoal), 1e-4f) << c.name;
    }
  }
  // Arrival is measured to the snapped goal. The requested point, at x = 11, is past the floor and
  // could not be reached.
  ASSERT_TRUE(nav.SetDestination(id, {11, 0, 5}));
  ASSERT_LT(WalkUntilArrived(id, 20.0f), 20.0f);
  EXPECT_LT(Flat(nav.Position(id), {10 - 0.45f, 0, 5}), 0.1f);
}

TEST_F(NavWorldTest, ADestinationWhereTheAgentStandsArrivesAtOnce) {
  BakeWithCrate();
  NavAgentParams params;
  params.stoppingDistance = 1.0f;
  const NavAgentId id = nav.AddAgent({-8, 0, -8}, params);
  // The goal is 0.5 away and the stopping distance is 1.0, so the call succeeds but leaves no path
  // to walk. Callers cannot take true to mean that HasPath will follow.
  ASSERT_TRUE(nav.SetDestination(id, {-8.5f, 0, -8}));
  EXPECT_FALSE(nav.HasPath(id));
  EXPECT_EQ(nav.RemainingDistance(id), 0.0f);
}

// ---- Agent state ----------------------------------------------------------------------------

TEST_F(NavWorldTest, DisablingForgetsThePathAndEnablingStartsFromTheGivenPosition) {
  BakeWithCrate();
  const NavAgentId id = nav.AddAgent({-8, 0, -8}, {});
  ASSERT_TRUE(nav.SetDestination(id, {8, 0, 8}));
  for (int i = 0; i < 30; ++i) nav.Update(kDt);
  // The agent has to be moving here, or the zero velocity after disabling would prove nothing.
  ASSERT_GT(glm::length(nav.Velocity(id)), 0.5f);

  // A disabled agent keeps its id but is off the mesh: it has no path or velocity and refuses both
  // destinations and warps until it is enabled again.
  ASSERT_TRUE(nav.SetAgentEnabled(id, false, {}));
  EXPECT_FALSE(nav.IsAgentEnabled(id));
  EXPECT_FALSE(nav.IsOnNavMesh(id));
  EXPECT_FALSE(nav.HasPath(id));
  EXPECT_EQ(nav.Velocity(id), Vec3{0.0f});
  EXPECT_FALSE(nav.SetDestination(id, {8, 0, 8}));
  EXPECT_FALSE(nav.Warp(id, {0, 0, 5}));
  for (int i = 0; i < 30; ++i) nav.Update(kDt);

  const Vec3 given{6, 0, -7};
  // The agent restarts from the position passed in, not from where it was disabled.
  ASSERT_TRUE(nav.SetAgentEnabled(id, true, given));
  EXPECT_LT(Flat(nav.Position(id), given), 1e-3f);
  for (int i = 0; i < 30; ++i) nav.Update(kDt);
  EXPECT_LT(Flat(nav.Position(id), given), 1e-3f) << "an enabled agent with no path stays put";
  ASSERT_TRUE(nav.SetDestination(id, {6, 0, 7}));
  EXPECT_LT(WalkUntilArrived(id, 20.0f), 20.0f);
}

TEST_F(NavWorldTest, WarpMovesAtOnceAndDropsThePath) {
  BakeWithCrate();
  const NavAgentId id = nav.AddAgent({-8, 0, -8}, {});
  ASSERT_TRUE(nav.SetDestination(id, {8, 0, 8}));
  nav.Update(kDt);
  ASSERT_TRUE(nav.Warp(id, {5, 0, -5}));
  EXPECT_LT(Flat(nav.Position(id), {5, 0, -5}), 1e-3f);
  EXPECT_FALSE(nav.HasPath(id));
  EXPECT_EQ(nav.Velocity(id), Vec3{0.0f});
  // A velocity or path left over from before the warp would show as movement in this update.
  nav.Update(kDt);
  EXPECT_LT(Flat(nav.Position(id), {5, 0, -5}), 1e-3f);
  // Into the crate: snapped out to its edge.
  ASSERT_TRUE(nav.Warp(id, {0, 0, 0.5f}));
  EXPECT_FALSE(Inside({{0, 1, 0}, {2, 1, 2}, {1, 0, 0, 0}}, nav.Position(id)));
  // Far off the mesh: refused, nothing moves.
  const Vec3 before = nav.Position(id);
  // The point is 30 units past the edge, too far to snap. A refused warp keeps the agent both in
  // place and on the mesh.
  EXPECT_FALSE(nav.Warp(id, {40, 0, 0}));
  EXPECT_EQ(nav.Position(id), before);
  EXPECT_TRUE(nav.IsOnNavMesh(id));
}

TEST_F(NavWorldTest, StopHaltsAndForgetsWhileStoppedHoldsAndWalksOn) {
  BakeWithCrate();
  const NavAgentId id = nav.AddAgent({-8, 0, -8}, {});
  ASSERT_TRUE(nav.SetDestination(id, {8, 0, 8}));
  for (int i = 0; i < 30; ++i) nav.Update(kDt);

  // SetStopped is a pause: position and remaining distance hold still for a second, the path
  // survives, and clearing the flag resumes it with no new SetDestination. Stop, further down,
  // drops the path for good.
  nav.SetStopped(id, true);
  EXPECT_TRUE(nav.IsStopped(id));
  const Vec3 held = nav.Position(id);
  const float left = nav.RemainingDistance(id);
  for (int i = 0; i < 60; ++i) nav.Update(kDt);
  EXPECT_LT(Flat(nav.Position(id), held), 1e-4f);
  EXPECT_EQ(nav.Velocity(id), Vec3{0.0f});
  EXPECT_TRUE(nav.HasPath(id));
  EXPECT_FLOAT_EQ(nav.RemainingDistance(id), left);
  nav.SetStopped(id, false);
  EXPECT_LT(WalkUntilArrived(id, 20.0f), 20.0f);
  EXPECT_LT(Flat(nav.Position(id), {8, 0, 8}), NavWorld::kArriveTolerance + 0.01f);

  ASSERT_TRUE(nav.SetDestination(id, {-8, 0, 8}));
  for (int i = 0; i < 30; ++i) nav.Update(kDt);
  nav.Stop(id);
  EXPECT_FALSE(nav.HasPath(id));
  EXPECT_EQ(nav.RemainingDistance(id), 0.0f);
  EXPECT_EQ(nav.Velocity(id), Vec3{0.0f});
  // Read after Stop, so the next update shows whether any motion was left in the agent.
  const Vec3 stood = nav.Position(id);
  nav.Update(kDt);
  EXPECT_LT(Flat(nav.Position(id), stood), 1e-4f) << "no sliding on after a stop";
}

TEST_F(NavWorldTest, SpeedAndAccelerationAreRespected) {
  Bake(Floor20());
  for (float speed : {1.0f, 3.5f, 6.0f}) {
    NavAgentParams params;
    params.speed = speed;
    // Getting up to speed 6 at this rate takes 6 * 6 / (2 * 4) = 4.5 units. The walk is 18 long,
    // so even the fastest case has room to reach full speed and to slow down again.
    params.acceleration = 4.0f;
    const NavAgentId id = nav.AddAgent({-9, 0, 0}, params);
    ASSERT_TRUE(nav.SetDestination(id, {9, 0, 0}));
    // Entry 0 is the start and entry i the position after i updates, so entries 60 apart are one
    // second apart. The limit for entry 6 is 0.5 * 4 * 0.1 * 0.1167, about 0.023, plus a small
    // tolerance.
    std::vector<Vec3> track{nav.Position(id)};
    float fastest = 0.0f;
    WalkUntilArrived(id, 30.0f, [&] {
      track.push_back(nav.Position(id));
      fastest = std::max(fastest, glm::length(nav.Velocity(id)));
    });
    ASSERT_FALSE(nav.HasPath(id)) << speed;
    EXPECT_LE(fastest, speed + 1e-3f) << speed;
    EXPECT_GT(fastest, 0.95f * speed) << speed << ": never got up to speed";
    // Ground covered over every second of the walk.
    for (size_t i = 60; i < track.size(); ++i)
      EXPECT_LE(Flat(track[i], track[i - 60]), speed + 0.01f) << speed;
    // Starting from rest: a tenth of a second covers at most a * t^2 / 2 (one step of slack).
    EXPECT_LE(Flat(track[6], track[0]), 0.5f * 4.0f * 0.1f * (0.1f + kDt) + 1e-3f) << speed;
    // The next speed starts from the same spot, so the finished agent must not be left to get in
    // its way.
    nav.RemoveAgent(id);
  }
}

TEST_F(NavWorldTest, FacingTurnsTowardsTheMotionAtTheAngularSpeed) {
  Bake(Floor20());
  NavAgentParams params;
  params.angularSpeed = 90.0f;
  const NavAgentId id = nav.AddAgent({-8, 0, 0}, params);
  // Yaw is in degrees: 0 faces +Z and 90 faces +X, so this walk asks for a quarter turn.
  nav.SetYaw(id, 0.0f);  // facing +Z, about to walk +X
  ASSERT_TRUE(nav.SetDestination(id, {8, 0, 0}));
  float lastYaw = nav.Yaw(id);
  for (int i = 0; i < 30; ++i) {
    nav.Update(kDt);
    // At 90 degrees a second, one update may turn the agent by 1.5 degrees at most.
    EXPECT_LE(std::fabs(nav.Yaw(id) - lastYaw), 90.0f * kDt + 1e-3f);
    lastYaw = nav.Yaw(id);
  }
  // Thirty updates allow 45 degrees at most; the lower bound leaves room for a slow start to the
  // turn.
  EXPECT_GT(nav.Yaw(id), 30.0f);
  EXPECT_LT(nav.Yaw(id), 46.0f);
  // Another second would allow 90 degrees more, so the yaw must not just reach 90 but stop there.
  for (int i = 0; i < 60; ++i) nav.Update(kDt);
  EXPECT_NEAR(nav.Yaw(id), 90.0f, 1.0f);
  EXPECT_NEAR(nav.Forward(id).x, 1.0f, 1e-3f);
}

TEST_F(NavWorldTest, TwoAgentsHeadingAtEachOtherBothArrive) {
  BakeWithCrate();
  // The line z = 6 is well clear of the crate, so the straight paths of the two agents meet head
  // on.
  const Vec3 a0{-8, 0, 6}, b0{8, 0, 6};
  const NavAgentId a = nav.AddAgent(a0, {});
  const NavAgentId b = nav.AddAgent(b0, {});
  ASSERT_TRUE(nav.SetDestination(a, b0));
  ASSERT_TRUE(nav.SetDestination(b, a0));
  float closest = 100.0f;
  float t = 0.0f;
  for (; (nav.HasPath(a) || nav.HasPath(b)) && t < 30.0f; t += kDt) {
    nav.Update(kDt);
    // Kept over the whole walk, since the agents are far apart again by the end. The limit of 0.6
    // is below the 0.8 of two radii, which allows a slight overlap while passing.
    closest = std::min(closest, Flat(nav.Position(a), nav.Position(b)));
  }
  ASSERT_LT(t, 30.0f) << "stuck face to face";
  EXPECT_LT(Flat(nav.Position(a), b0), 0.1f);
  EXPECT_LT(Flat(nav.Position(b), a0), 0.1f);
  EXPECT_GT(closest, 0.6f) << "walked through each other (radii 0.4 each)";
}

TEST_F(NavWorldTest, RemovedIdsReadAsGoneEvenWhenTheirSlotIsReused) {
  BakeWithCrate();
  const NavAgentId first = nav.AddAgent({-8, 0, -8}, {});
  nav.RemoveAgent(first);
  const NavAgentId second = nav.AddAgent({8, 0, 8}, {});
  EXPECT_EQ(second.index, first.index);
  EXPECT_NE(first.index, 0u) << "slot 0 names no agent";
  EXPECT_FALSE(nav.IsValid(first));
  EXPECT_TRUE(nav.IsValid(second));
  EXPECT_FALSE(nav.SetDestination(first, {0, 0, 8}));
  EXPECT_EQ(nav.Params(first), nullptr);
  EXPECT_EQ(nav.agentCount(), 1);
  EXPECT_FALSE(nav.IsValid(NavAgentId{}));
  // Forged ids: slot 0 with the generation a first slot gets, and a live slot at generation 0.
  EXPECT_FALSE(nav.IsValid(NavAgentId{0, 1}));
  EXPECT_FALSE(nav.IsValid(NavAgentId{second.index, 0}));
  EXPECT_EQ(nav.Params(NavAgentId{0, 1}), nullptr);
  nav.RemoveAgent(NavAgentId{});  // removing none is harmless
  nav.RemoveAgent(first);         // a stale remove leaves the new agent alone
  EXPECT_TRUE(nav.IsValid(second));
  EXPECT_EQ(nav.agentCount(), 1);
}

TEST_F(NavWorldTest, AgentsWaitingForAMeshArePlacedByTheBakeAndKeptByARebake) {
  // Adding an agent before any bake gives a usable id; its position waits, and the bake puts it on
  // the mesh.
  const NavAgentId early = nav.AddAgent({-6, 0, -6}, {});
  EXPECT_FALSE(nav.IsOnNavMesh(early));
  EXPECT_FALSE(nav.SetDestination(early, {6, 0, 6}));
  BakeWithCrate();
  ASSERT_TRUE(nav.IsOnNavMesh(early));
  ASSERT_TRUE(nav.SetDestination(early, {6, 0, 6}));
  for (int i = 0; i < 60; ++i) nav.Update(kDt);
  const Vec3 there = nav.Position(early);
  // The same geometry again, so the agent should stay where it is; its destination, however, has
  // to be set anew.
  BakeWithCrate();
  EXPECT_TRUE(nav.IsOnNavMesh(early));
  EXPECT_LT(Flat(nav.Position(early), there), 1e-3f);
  EXPECT_FALSE(nav.HasPath(early)) << "a new mesh drops old paths";
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// ---- Walking alone and in the crowd ---------------------------------------------------------

struct PathCase {
  const char* name;
  NavAvoidance avoidance;
  float stoppingDistance;
  bool pair;         // a second agent walks the other way along the same line
  bool expectCrowd;  // whether the crowd's steering must take part
};

class AloneAndInCrowd : public NavWorldTest, public testing::WithParamInterface<PathCase> {};

// Whichever way an agent is steered (along its corridor alone, or round another it meets by the
// light steering or the crowd's), it keeps the same contracts: it arrives within its stopping distance, its
// remaining distance shrinks to 0, and agents that meet keep their bodies apart.
TEST_P(AloneAndInCrowd, AgentsKeepTheirContracts) {
  const PathCase& c = GetParam();
  BakeWithCrate();
  NavAgentParams p;
  p.avoidance = c.avoidance;
  p.stoppingDistance = c.stoppingDistance;
  const Vec3 from[2] = {{-8, 0, 6}, {8, 0, 6.1f}};
  const Vec3 to[2] = {{8, 0, 6}, {-8, 0, 6.1f}};
  const int count = c.pair ? 2 : 1;
  NavAgentId ids[2];
  float last[2];
  for (int i = 0; i < count; ++i) {
    ids[i] = nav.AddAgent(from[i], p);
    ASSERT_TRUE(nav.SetDestination(ids[i], to[i]));
    last[i] = nav.RemainingDistance(ids[i]);
    EXPECT_NEAR(last[i], 16.0f, 0.2f);
  }
  bool crowd = false;
  bool alone = false;
  bool shrinking = true;
  float closest = 100.0f;
  float t = 0.0f;
  for (; (nav.HasPath(ids[0]) || (c.pair && nav.HasPath(ids[1]))) && t < 30.0f; t += kDt) {
    nav.Update(kDt);
    for (int i = 0; i < count; ++i) {
      crowd |= nav.IsSteeredByCrowd(ids[i]);
      alone |= !nav.IsSteeredByCrowd(ids[i]);
      const float left = nav.RemainingDistance(ids[i]);
      // Side steps round another agent may lengthen the way a little, never by much.
      shrinking &= left <= last[i] + (c.pair ? 0.1f : 0.01f);
      last[i] = left;
    }
    if (c.pair) closest = std::min(closest, Flat(nav.Position(ids[0]), nav.Position(ids[1])));
  }
  ASSERT_LT(t, 30.0f) << "never arrived";
  EXPECT_EQ(crowd, c.expectCrowd);
  EXPECT_TRUE(alone);  // far apart at first, so a pair switches over on the way
  EXPECT_TRUE(shrinking);
  for (int i = 0; i < count; ++i) {
    EXPECT_FALSE(nav.HasPath(ids[i]));
    EXPECT_FLOAT_EQ(nav.RemainingDistance(ids[i]), 0.0f);
    EXPECT_LT(glm::length(nav.Velocity(ids[i])), 1e-4f);
    const float off = Flat(nav.Position(ids[i]), to[i]);
    EXPECT_LE(off, std::max(c.stoppingDistance, NavWorld::kArriveTolerance) + 0.05f) << i;
    if (c.stoppingDistance > 0.5f) {
      EXPECT_GT(off, c.stoppingDistance - 0.3f) << "stopped short";
    }
    EXPECT_GT(nav.Forward(ids[i]).x * (to[i].x - from[i].x), 0.0f) << "faces where it walked";
  }
  if (c.pair) {
    EXPECT_GT(closest, 0.6f) << "walked through each other (radii 0.4 each)";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, AloneAndInCrowd,
    testing::Values(PathCase{"AloneWithAvoidance", NavAvoidance::Low, 0.0f, false, false},
                    PathCase{"AloneStoppingShort", NavAvoidance::Low, 1.5f, false, false},
                    PathCase{"AloneWithoutAvoidance", NavAvoidance::None, 0.0f, false, false},
                    // The lowest avoidance is steered by the light steering, higher ones by the crowd.
                    PathCase{"MeetingLightSteering", NavAvoidance::Low, 0.0f, true, true},
                    PathCase{"MeetingLightSteeringStoppingShort", NavAvoidance::Low, 1.5f, true, true},
                    PathCase{"MeetingInTheCrowd", NavAvoidance::Medium, 0.0f, true, true},
                    PathCase{"MeetingInTheCrowdStoppingShort", NavAvoidance::Good, 1.5f, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Agents whose avoidance is off follow their paths as a plain path follower does: the crowd
// never steers them, even when they cross.
TEST_F(NavWorldTest, AgentsWithoutAvoidanceNeverJoinTheCrowd) {
  BakeWithCrate();
  NavAgentParams p;
  p.avoidance = NavAvoidance::None;
  const NavAgentId a = nav.AddAgent({-8, 0, 6}, p);
  const NavAgentId b = nav.AddAgent({8, 0, 6}, p);
  ASSERT_TRUE(nav.SetDestination(a, {8, 0, 6}));
  ASSERT_TRUE(nav.SetDestination(b, {-8, 0, 6}));
  for (float t = 0.0f; (nav.HasPath(a) || nav.HasPath(b)) && t < 30.0f; t += kDt) {
    nav.Update(kDt);
    EXPECT_EQ(nav.crowdSteeredCount(), 0);
  }
  EXPECT_LT(Flat(nav.Position(a), {8, 0, 6}), 0.1f);
  EXPECT_LT(Flat(nav.Position(b), {-8, 0, 6}), 0.1f);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// The height of the floor below: flat, a ramp up, flat again.
float RampHeight(float x) { return std::clamp(x / 6.0f, 0.0f, 1.0f) * 1.5f; }

// Walking alone, an agent goes straight from corner to corner; where the floor bends between two
// corners it must still stand on the floor, not on the line between the corners' heights.
TEST_F(NavWorldTest, AnAgentWalkingAloneKeepsToTheFloorWhereItSlopes) {
  NavBakeInput in;
  // Corners 0 to 3 are the low floor, from x -10 to 0, and 4 to 7 the high one, from 6 to 10 at
  // height 1.5. The ramp has no corners of its own.
  const Vec3 v[8] = {{-10, 0, -4},  {0, 0, -4},     {0, 0, 4},     {-10, 0, 4},
                     {6, 1.5f, -4}, {10, 1.5f, -4}, {10, 1.5f, 4}, {6, 1.5f, 4}};
  // Two triangles each for the low floor, the ramp that joins corners 1 and 2 to 4 and 7, and the
  // high floor, wound to face up.
  const uint32_t idx[18] = {0, 2, 1, 0, 3, 2, 1, 7, 4, 1, 2, 7, 4, 6, 5, 4, 7, 6};
  in.AddMesh(v, idx);
  Bake(in);
  const NavAgentId id = nav.AddAgent({-8, 0, 0.5f}, {});
  ASSERT_TRUE(nav.SetDestination(id, {9, 1.5f, -0.5f}));
  // Holds the largest height error of the walk. A straight line from start to goal would be about
  // 0.71 high at x = 0, where the floor is at 0, so the limit of 0.12 tells the two apart.
  float worst = 0.0f;
  WalkUntilArrived(id, 20.0f, [&] {
    EXPECT_FALSE(nav.IsSteeredByCrowd(id));
    const Vec3 p = nav.Position(id);
    worst = std::max(worst, std::fabs(p.y - RampHeight(p.x)));
  });
  EXPECT_FALSE(nav.HasPath(id));
  EXPECT_LT(Flat(nav.Position(id), {9, 1.5f, -0.5f}), 0.1f);
  EXPECT_LT(worst, 0.12f);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Many agents crossing a small room for a while, switching between walking alone and the crowd
// as they meet: none ever stands in the crate, none leaves the floor, and every one keeps
// arriving somewhere.
class Mixes : public NavWorldTest, public testing::WithParamInterface<bool> {};

TEST_P(Mixes, AgentsSwitchingBetweenAloneAndCrowdStayOnTheMeshAndKeepArriving) {
  const bool withCrowd = GetParam();  // some agents at a level the crowd steers, among the light ones
  NavBakeInput in = Floor20();
  const NavObstacleBox crate{{0, 1, 0}, {2, 1, 2}};
  in.obstacles.push_back(crate);
  Bake(in);
  uint32_t seed = 99;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return -9.0f + 18.0f * static_cast<float>(seed >> 8) / 16777216.0f;
  };
  std::vector<NavAgentId> ids;
  std::vector<int> arrivals(40, 0);
  for (int i = 0; i < 40; ++i) {
    NavAgentParams p;
    p.avoidance = i % 4 == 0 ? NavAvoidance::None : NavAvoidance::Low;
    if (withCrowd && i % 4 == 1) p.avoidance = NavAvoidance::Medium;
    ids.push_back(nav.AddAgent({next(), 0, next()}, p));
  }
  bool sawAlone = false, sawCrowd = false;
  for (int frame = 0; frame < 1200; ++frame) {
    for (size_t i = 0; i < ids.size(); ++i) {
      if (nav.HasPath(ids[i])) continue;
      ++arrivals[i];
      while (!nav.SetDestination(ids[i], {next(), 0, next()})) {
      }
    }
    nav.Update(kDt);
    for (NavAgentId id : ids) {
      const Vec3 p = nav.Position(id);
      sawAlone |= !nav.IsSteeredByCrowd(id);
      sawCrowd |= nav.IsSteeredByCrowd(id);
      ASSERT_FALSE(std::fabs(p.x) < 2.2f && std::fabs(p.z) < 2.2f) << "in the crate at frame " << frame;
      ASSERT_LE(std::max(std::fabs(p.x), std::fabs(p.z)), 10.0f) << "off the floor at frame " << frame;
      ASSERT_NEAR(p.y, 0.0f, 0.05f);
      const std::optional<Vec3> on = nav.SamplePosition(p);
      ASSERT_TRUE(on);
      ASSERT_LT(Flat(*on, p), 0.05f) << "off the mesh at frame " << frame;
    }
  }
  EXPECT_TRUE(sawAlone);
  EXPECT_TRUE(sawCrowd);
  for (size_t i = 0; i < ids.size(); ++i) EXPECT_GE(arrivals[i], 3) << "agent " << i << " got stuck";
}

INSTANTIATE_TEST_SUITE_P(Avoidance, Mixes, testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "LightAndCrowd" : "Light");
});

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// ---- Agents that meet keep their bodies apart -----------------------------------------------

// The closest two of the agents come (centre to centre, seen from above).
float Closest(const NavWorld& nav, const std::vector<NavAgentId>& ids) {
  float closest = 1e9f;
  for (size_t i = 0; i < ids.size(); ++i)
    for (size_t j = i + 1; j < ids.size(); ++j)
      closest = std::min(closest, Flat(nav.Position(ids[i]), nav.Position(ids[j])));
  return closest;
}

struct MeetingCase {
  const char* name;
  std::vector<Vec3> from;
  std::vector<Vec3> to;  // none: that agent stands where it was put
  std::vector<float> speeds;
};

class MeetingInACorridor : public NavWorldTest, public testing::WithParamInterface<MeetingCase> {};

// A corridor just wide enough for two to pass: agents steered round each other get by without
// their bodies (radius 0.4) ever overlapping, stay on the corridor's floor and all arrive.
TEST_P(MeetingInACorridor, AgentsPassWithoutWalkingThroughEachOther) {
  const MeetingCase& c = GetParam();
  NavBakeInput in;
  in.AddBox({0, -0.5f, 0}, {10, 0.5f, 1.5f});  // 20 x 3: centres keep within 1.1 of the middle
  Bake(in);
  std::vector<NavAgentId> ids;
  for (size_t i = 0; i < c.from.size(); ++i) {
    NavAgentParams p;
    p.speed = c.speeds[i];
    p.avoidance = NavAvoidance::Low;
    ids.push_back(nav.AddAgent(c.from[i], p));
    if (i < c.to.size()) {
      ASSERT_TRUE(nav.SetDestination(ids[i], c.to[i]));
    }
  }
  float closest = Closest(nav, ids);
  bool steered = false;
  auto walking = [&] {
    for (size_t i = 0; i < c.to.size(); ++i)
      if (nav.HasPath(ids[i])) return true;
    return false;
  };
  float t = 0.0f;
  for (; walking() && t < 30.0f; t += kDt) {
    nav.Update(kDt);
    closest = std::min(closest, Closest(nav, ids));
    for (NavAgentId id : ids) {
      steered |= nav.IsSteeredByCrowd(id);
      const Vec3 p = nav.Position(id);
      ASSERT_LE(std::fabs(p.z), 1.15f) << "off the corridor at " << t << " s";
      ASSERT_LE(std::fabs(p.x), 9.65f) << "off the corridor at " << t << " s";
    }
  }
  ASSERT_LT(t, 30.0f) << "never all arrived";
  EXPECT_TRUE(steered);
  EXPECT_GT(closest, 0.75f) << "bodies overlapped (radii 0.4 each)";
  for (size_t i = 0; i < c.to.size(); ++i) EXPECT_LT(Flat(nav.Position(ids[i]), c.to[i]), 0.1f) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Corridor, MeetingInACorridor,
    testing::Values(
        MeetingCase{"HeadOn", {{-8, 0, 0}, {8, 0, 0}}, {{8, 0, 0}, {-8, 0, 0}}, {3.5f, 3.5f}},
        MeetingCase{"HeadOnFastAndSlow", {{-8, 0, 0}, {8, 0, 0}}, {{8, 0, 0}, {-8, 0, 0}}, {5, 1.5f}},
        MeetingCase{
            "SlightlyOffLine", {{-8, 0, 0.1f}, {8, 0, -0.05f}}, {{8, 0, 0}, {-8, 0, 0}}, {3.5f, 3.5f}},
        MeetingCase{"OvertakingASlowOne", {{-8, 0, 0}, {-6, 0, 0}}, {{8, 0, -0.5f}, {8, 0, 0.5f}}, {5, 1}},
        MeetingCase{"PastOneStanding", {{-8, 0, 0}, {0, 0, 0}}, {{8, 0, 0}}, {3.5f, 3.5f}},
        MeetingCase{"TwoAgainstOne",
                    {{-8, 0, -0.5f}, {-8, 0, 0.5f}, {8, 0, 0}},
                    {{8, 0, -0.5f}, {8, 0, 0.5f}, {-8, 0, 0}},
                    {3.5f, 3.5f, 3.5f}}),
    [](const auto& info) { return std::string(info.param.name); });

// Agents on a ring all heading for the point opposite: they all meet in the middle at once. They
// get round each other (never overlapping) and every one arrives where it was going.
TEST_F(NavWorldTest, ARingOfAgentsSwapsSidesWithoutOverlapping) {
  Bake(Floor20());
  for (int count : {2, 6, 10, 16}) {
    std::vector<NavAgentId> ids;
    std::vector<Vec3> to;
    for (int i = 0; i < count; ++i) {
      const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
      const Vec3 at{6.0f * std::cos(a), 0.0f, 6.0f * std::sin(a)};
      NavAgentParams p;
      p.avoidance = NavAvoidance::Low;
      ids.push_back(nav.AddAgent(at, p));
      to.push_back(-at);
      ASSERT_TRUE(nav.SetDestination(ids.back(), to.back()));
    }
    float closest = Closest(nav, ids);
    float t = 0.0f;
    auto walking = [&] {
      for (NavAgentId id : ids)
        if (nav.HasPath(id)) return true;
      return false;
    };
    for (; walking() && t < 40.0f; t += kDt) {
      nav.Update(kDt);
      closest = std::min(closest, Closest(nav, ids));
    }
    EXPECT_LT(t, 40.0f) << count << " agents never all arrived";
    // Squeezed from all sides at once, bodies give a little, never more than a tenth of their width.
    EXPECT_GT(closest, 0.72f) << count << " agents: bodies overlapped (radii 0.4 each)";
    for (int i = 0; i < count; ++i) EXPECT_LT(Flat(nav.Position(ids[i]), to[i]), 0.1f) << count << ": " << i;
    for (NavAgentId id : ids) nav.RemoveAgent(id);
  }
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

struct StackCase {
  const char* name;
  NavAvoidance avoidance;
  int count;
  bool walking;  // all sent to one point a few units away; otherwise they stand
};

class PutOnOnePoint : public NavWorldTest, public testing::WithParamInterface<StackCase> {};

// Agents spawned (or warped) exactly on one point part, whichever way they are steered, whether
// they stand or walk: none keeps its body inside another's.
TEST_P(PutOnOnePoint, AgentsPartAndStayOnTheMesh) {
  const StackCase& c = GetParam();
  Bake(Floor20());
  std::vector<NavAgentId> ids;
  NavAgentParams p;
  p.avoidance = c.avoidance;
  for (int i = 0; i < c.count; ++i) {
    ids.push_back(nav.AddAgent({2, 0, 2}, p));
    if (c.walking) {
      ASSERT_TRUE(nav.SetDestination(ids.back(), {2, 0, 6}));
    }
  }
  for (int frame = 0; frame < 120; ++frame) {
    nav.Update(kDt);
    for (NavAgentId id : ids) {
      const Vec3 at = nav.Position(id);
      ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.z)) << "frame " << frame;
      const std::optional<Vec3> on = nav.SamplePosition(at);
      ASSERT_TRUE(on && Flat(*on, at) < 0.05f) << "off the mesh at frame " << frame;
    }
  }
  // Two seconds on, no body is still half inside another (radii 0.4).
  EXPECT_GT(Closest(nav, ids), 0.4f);
}

INSTANTIATE_TEST_SUITE_P(Avoidance, PutOnOnePoint,
                         testing::Values(StackCase{"TwoLight", NavAvoidance::Low, 2, false},
                                         StackCase{"TwoCrowd", NavAvoidance::Medium, 2, false},
                                         StackCase{"TwoCrowdHigh", NavAvoidance::High, 2, false},
                                         StackCase{"SixLight", NavAvoidance::Low, 6, false},
                                         StackCase{"SixCrowd", NavAvoidance::Good, 6, false},
                                         StackCase{"SixLightWalking", NavAvoidance::Low, 6, true},
                                         StackCase{"SixCrowdWalking", NavAvoidance::Medium, 6, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine

namespace engine {
namespace {

struct BadParamCase {
  const char* name;
  float NavAgentParams::*field;
  float value;
};

class NonFiniteParams : public NavWorldTest, public testing::WithParamInterface<BadParamCase> {};

// A parameter worked out as something over nothing (a NaN or an infinity) is refused, whichever
// way the agent is steered: it keeps the value it had, and it and the agent it meets walk on to
// their goals with finite positions and facings.
TEST_P(NonFiniteParams, AreRefusedAndTheAgentsStillArrive) {
  const BadParamCase& c = GetParam();
  for (NavAvoidance avoidance : {NavAvoidance::None, NavAvoidance::Low, NavAvoidance::Medium}) {
    NavWorld world;
    ASSERT_TRUE(world.Bake(Floor20()));
    NavAgentParams good;
    good.avoidance = avoidance;
    NavAgentParams bad = good;
    bad.*c.field = c.value;
    const NavAgentId a = world.AddAgent({-5, 0, 0}, bad);  // refused when added
    const NavAgentId b = world.AddAgent({5, 0, 0.1f}, good);
    EXPECT_EQ(world.Params(a)->*c.field, good.*c.field) << c.name;
    world.SetParams(b, bad);  // and when changed
    EXPECT_EQ(world.Params(b)->*c.field, good.*c.field) << c.name;
    world.SetStoppingDistance(b, c.value);
    world.SetAngularSpeed(b, c.value);
    EXPECT_EQ(*world.Params(b), good) << c.name;
    ASSERT_TRUE(world.SetDestination(a, {5, 0, 0}));
    ASSERT_TRUE(world.SetDestination(b, {-5, 0, 0}));
    for (int i = 0; i < 600 && (world.HasPath(a) || world.HasPath(b)); ++i) {
      world.Update(kDt);
      for (NavAgentId id : {a, b}) {
        const Vec3 p = world.Position(id);
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.z) && std::isfinite(world.Yaw(id))) << c.name;
      }
    }
    EXPECT_FALSE(world.HasPath(a)) << c.name;
    EXPECT_FALSE(world.HasPath(b)) << c.name;
  }
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(Fields, NonFiniteParams,
                         testing::Values(BadParamCase{"NaNSpeed", &NavAgentParams::speed, kNaN},
                                         BadParamCase{"InfiniteSpeed", &NavAgentParams::speed, kInf},
                                         BadParamCase{"NaNAcceleration", &NavAgentParams::acceleration, kNaN},
                                         BadParamCase{"NaNAngularSpeed", &NavAgentParams::angularSpeed, kNaN},
                                         BadParamCase{"NaNStoppingDistance",
                                                      &NavAgentParams::stoppingDistance, kNaN},
                                         BadParamCase{"NaNRadius", &NavAgentParams::radius, kNaN},
                                         BadParamCase{"InfiniteRadius", &NavAgentParams::radius, kInf},
                                         BadParamCase{"NaNHeight", &NavAgentParams::height, kNaN}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine

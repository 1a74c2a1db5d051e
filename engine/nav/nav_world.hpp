#pragma once
// NavWorld: a baked navigation mesh and a crowd of agents walking on it, addressed by id.
//
// What it guarantees. `Bake` turns walkable triangles and solid obstacle boxes into one
// navigation mesh, or returns false and leaves a message in `lastError()` (the previous mesh is
// kept). An agent on the mesh never leaves it: obstacles are carved out, widened by the bake
// radius, so an agent's centre stays at least that far from any obstacle's footprint. Setting a
// destination plans the whole path before returning, so `HasPath` and `RemainingDistance` are
// right at once. An agent arrives when its path length left is within its stopping distance (at
// least `kArriveTolerance`): it then stands still, with zero velocity, zero remaining distance
// and no path. Reported positions are on the floor that was baked, not on the mesh's voxel tops.
// Ids carry a generation, so the id of a removed agent reads as gone, never as its successor.
//
// What it assumes. Y is up. Walkable input is floors: each triangle counts as seen from above,
// whichever way it winds (a face pointing down is turned over before baking, so a floor built
// with the other winding still bakes). Obstacles are boxes; a box carves every floor it overlaps
// from just below its bottom (within the climb height) to its top, and floors under a box that
// hangs lower than the agent height lose their head room too. One mesh tile is baked, which is
// plenty for a room of 40 x 40 units at a cell of 0.15. The world is driven by a fixed or
// measured `dt`; nothing reads a clock.
//
// Algorithm. Baking runs Recast's single-tile pipeline: rasterize the floors (walkable) and the
// obstacle boxes (solid, not walkable), filter ledges and low head room, mark every obstacle's
// footprint as not walkable (so low boxes inside the climb height are carved too), erode by the
// agent radius, watershed regions, contours, polygons, height detail. Every polygon gets the
// walk flag (Recast leaves flags at 0, which the query filter rejects). Detour then builds the
// mesh; DetourCrowd holds each agent's corridor (and steps those it steers). A destination is snapped to the
// nearest mesh point within `snapHalfExtents`, planned with A* from the agent's polygon, and
// written straight into the agent's corridor (the crowd's own request is asynchronous). After
// each crowd step the path length left is summed from the corridor's straight-path corners: no
// re-planning per frame, and the crowd's 3-corner look-ahead answers it without any query on the
// last stretch. The crowd has no arrived state, so arrival is decided here. The crowd's avoidance
// takes the mesh edge for a wall and refuses to bring an agent within its radius of it, which
// would stall agents short of goals on the edge (any point snapped out of an obstacle), so the
// last three radii of a path are walked with avoidance off; separation still acts there. For the
// same reason an agent's radius counts only up to the bake radius. Facing turns towards the
// velocity at most `angularSpeed` degrees per second.
//
// Steering round other agents is paid only where agents meet. Each step a grid of cells one
// range wide, counted over the box the agents stand in, finds every agent's neighbours (those
// with avoidance on) and whether another is within its separation range (four radii) and either
// close to touching (1.2 times the two radii) or heading to come that close; a pair already
// steered keeps meeting a quarter further. Every other agent walks alone: it is left out of the
// crowd's step and moves straight from corner to corner of its corridor's string-pulled path,
// speeding up and braking by its acceleration; the corridor learns the position at each corner
// and every 1.5 units (0.25 on a mesh that is not level, where the height between two corners
// may bend), found among the corridor's own polygons without a mesh search. Agents with avoidance
// off always walk alone and pass through other agents, as a plain path follower does.
//
// Agents at the lowest avoidance (the default) that meet are steered here, not by the crowd:
// towards their next corner, pushed apart by separation as the crowd's is (not on the last
// stretch, so a goal beside another agent is still reached), sidestepping whoever they would pass
// within 1.3 times their radii in the next 1.5 s, each to the side away from where the other will
// be (head on, each to its own right, so two pick opposite sides), turning and braking by their
// acceleration; then up to three passes push overlapping bodies apart, each half the way when
// both are steered. They stay on the mesh by telling the corridor where they stand whenever they
// leave its first polygon (the mesh search slides them along an edge) and look for corners again
// then, near a corner and every few strides. Agents at the higher levels that meet are handed to
// the crowd's velocity sampling; of two of those standing on one point (spawned there), one is
// moved a centimetre first, since the crowd parts bodies on one point only by where they head.
// All three ways keep the same contracts (arrival within the stopping distance, remaining
// distance, facing, velocity, bodies apart) and switch over mid-path.
//
// Data structures. Agents live in the engine's slot pool; an id is (slot, generation), slot 0 none.
// An enabled agent that is on the mesh owns one crowd slot; a disabled agent owns none and keeps
// only its parameters (and the facing it had). The mesh, the query and the crowd live behind an
// opaque pointer so no library type reaches this header. Each mesh polygon keeps the height by
// which the mesh sits above the baked floor there (voxel rounding, up to one cell height), and
// that offset is taken off every reported height.
//
// Example:
//   engine::NavBakeInput input;
//   input.AddBox({0, -0.5f, 0}, {20, 0.5f, 20});            // a floor, its top face at y = 0
//   input.AddObstacle({0, 1, 0}, {1, 1, 1});                 // a 2 x 2 x 2 crate in the middle
//   engine::NavWorld nav;
//   if (!nav.Bake(input)) Log(nav.lastError());
//   engine::NavAgentId id = nav.AddAgent({-8, 0, 0}, {});
//   nav.SetDestination(id, {8, 0, 0});
//   while (nav.HasPath(id)) nav.Update(1.0f / 60.0f);   // walks round the crate
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/slot_pool.hpp"

namespace engine {

// Baking and crowd settings. Distances in world units, angles in degrees. The defaults suit
// human-sized characters in a room.
struct NavBakeSettings {
  float cellSize = 0.15f;      // xz voxel size: the mesh's horizontal precision
  float cellHeight = 0.1f;     // y voxel size (reported heights are corrected to the floor)
  float agentRadius = 0.4f;    // how far the mesh keeps from walls and obstacles
  float agentHeight = 2.0f;    // head room needed to walk under something
  float agentMaxClimb = 0.4f;  // highest step walked up or down
  float agentMaxSlope = 45.0f;
  float minRegionSize = 1.0f;         // side of the smallest island kept (islands smaller vanish)
  float mergeRegionSize = 3.0f;       // regions smaller than this side merge with neighbours
  float maxEdgeLength = 12.0f;        // longest polygon edge along walls
  float maxEdgeError = 1.3f;          // contour simplification, in cells
  float detailSampleDistance = 6.0f;  // in cells
  float detailSampleMaxError = 1.0f;  // in cell heights
  int maxAgents = 256;
  // Half extents of the box searched round a point for the nearest mesh point: destinations,
  // new agents, warps and enabling all snap within it, and are refused beyond it.
  Vec3 snapHalfExtents = {2.0f, 2.0f, 2.0f};
};

// A solid box: carves the mesh, is never walked on.
struct NavObstacleBox {
  Vec3 center{0.0f};
  Vec3 halfExtents{0.5f};
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct NavBakeInput {
  // Walkable triangles in world space, three indices each.
  std::vector<Vec3> vertices;
  std::vector<uint32_t> indices;
  std::vector<NavObstacleBox> obstacles;
  NavBakeSettings settings;

  // Appends a walkable mesh (its indices are relative to its own vertices).
  void AddMesh(std::span<const Vec3> meshVertices, std::span<const uint32_t> meshIndices);
  // A box as a floor: its face that points most upwards is added as walkable, wound to face +Y.
  void AddBox(Vec3 center, Vec3 halfExtents, Quat rotation = Quat{1.0f, 0.0f, 0.0f, 0.0f});
  void AddObstacle(Vec3 center, Vec3 halfExtents, Quat rotation = Quat{1.0f, 0.0f, 0.0f, 0.0f});
};

// How hard an agent works at steering round other agents. Low uses the light steering; each step
// above it is the crowd's velocity sampling, sampling more velocities.
enum class NavAvoidance : uint8_t { None, Low, Medium, Good, High };

struct NavAgentParams {
  float speed = 3.5f;           // units per second
  float acceleration = 8.0f;    // units per second squared
  float angularSpeed = 120.0f;  // degrees per second the facing turns towards the motion
  float stoppingDistance = 0.0f;
  // For steering between agents, counted up to the bake radius (which the mesh keeps from walls).
  float radius = 0.4f;
  float height = 2.0f;
  NavAvoidance avoidance = NavAvoidance::Low;
  bool operator==(const NavAgentParams&) const = default;
};

// An agent's id: a slot of the world's agent pool. The zero id names no agent.
struct NavAgent;
using NavAgentId = SlotIdOf<NavAgent>;

class NavWorld {
 public:
  // Path length within which an agent counts as arrived even with a stopping distance of 0: the
  // crowd brakes in proportion to the distance left, so the last centimetres take the longest.
  static constexpr float kArriveTolerance = 0.05f;

  NavWorld();
  ~NavWorld();
  NavWorld(const NavWorld&) = delete;
  NavWorld& operator=(const NavWorld&) = delete;

  // Replaces the mesh. Enabled agents are placed again where they stand, their paths dropped.
  bool Bake(const NavBakeInput& input);
  bool isBaked() const { return baked_; }
  const std::string& lastError() const;
  int polygonCount() const;
  // The mesh point nearest to `point` within the destination snap box, at floor height.
  std::optional<Vec3> SamplePosition(Vec3 point) const;
  // Where someone at `from` walks first on the way to `to`: the first turn of the shortest path
  // on the mesh farther than `beyond` from `from` (round a wall, through a doorway), or the end
  // of the path when it runs straight from there. A `to` on a part of the mesh out of reach
  // gives the way to the nearest reachable point. False when either point has no mesh near.
  bool FirstTurn(Vec3 from, Vec3 to, float beyond, Vec3& turn) const;

  // Agents. A new agent is enabled and placed at the mesh point nearest `position`; when there
  // is none (no mesh yet, too far off, crowd full) it waits off the mesh until `Warp`,
  // re-enabling or the next bake places it.
  NavAgentId AddAgent(Vec3 position, const NavAgentParams& params);
  void RemoveAgent(NavAgentId id);
  bool IsValid(NavAgentId id) const;
  int agentCount() const;

  // A disabled agent leaves the crowd and forgets its position and path; enabling places it at
  // `currentPosition` (enabling an agent already enabled and on the mesh changes nothing).
  // Returns false for a stale id, or when enabling could not place the agent.
  bool SetAgentEnabled(NavAgentId id, bool enabled, Vec3 currentPosition);
  bool IsAgentEnabled(NavAgentId id) const;
  // Enabled and standing on the mesh: the only state in which an agent moves.
  bool IsOnNavMesh(NavAgentId id) const;

  // A parameter given as NaN or infinity is refused: the agent keeps the value it had (a new
  // agent the default).
  const NavAgentParams* Params(NavAgentId id) const;
  void SetParams(NavAgentId id, const NavAgentParams& params);
  void SetSpeed(NavAgentId id, float speed);
  void SetAcceleration(NavAgentId id, float acceleration);
  void SetAngularSpeed(NavAgentId id, float degreesPerSecond);
  void SetStoppingDistance(NavAgentId id, float distance);
  void SetRadius(NavAgentId id, float radius);

  // Plans the path at once. A point off the mesh is snapped to the nearest mesh point within
  // the snap box; farther away, or on a part of the mesh the agent cannot reach, it is refused:
  // false, and the agent carries on with what it was doing.
  bool SetDestination(NavAgentId id, Vec3 point);
  Vec3 Destination(NavAgentId id) const;         // the snapped point, at floor height
  bool HasPath(NavAgentId id) const;             // heading for a destination not reached yet
  float RemainingDistance(NavAgentId id) const;  // along the path; 0 with no path
  // Drops the destination and halts at once (velocity 0), as arrival does.
  void Stop(NavAgentId id);
  // Holds still but keeps the path; false walks on. Remaining distance keeps its value.
  void SetStopped(NavAgentId id, bool stopped);
  bool IsStopped(NavAgentId id) const;

  Vec3 Position(NavAgentId id) const;  // on the baked floor; last position when off the mesh
  // Position and yaw in one lookup; false (and nothing written) unless it is on the mesh.
  bool Pose(NavAgentId id, Vec3& position, float& yaw) const;
  Vec3 Velocity(NavAgentId id) const;
  float Yaw(NavAgentId id) const;  // degrees; 0 faces +Z, 90 faces +X
  Vec3 Forward(NavAgentId id) const;
  void SetYaw(NavAgentId id, float degrees);
  // Moves the agent to the mesh point nearest `position` without walking; drops its path.
  // False (and nothing moves) for a disabled agent or a point with no mesh near.
  bool Warp(NavAgentId id, Vec3 position);

  // Moves every agent by one step of `dt` seconds, then settles arrivals, remaining distances,
  // facings and reported positions.
  void Update(float dt);
  // Whether the last step steered the agent round another it met within its separation range
  // (by the light steering or the crowd's) rather than along its corridor alone.
  bool IsSteeredByCrowd(NavAgentId id) const;
  int crowdSteeredCount() const;  // agents the last step steered round others

 private:
  struct State;
  std::unique_ptr<State> state_;
  bool baked_ = false;  // a mesh is in place (a failed bake keeps the one before)
};

}  // namespace engine

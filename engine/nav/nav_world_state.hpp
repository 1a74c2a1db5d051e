#pragma once
// The navigation world's private state, shared by its three files: nav_world.cpp (agents and
// the step), nav_world_bake.cpp (the bake) and nav_world_state.cpp (walking alone, meetings and
// the light steering). Only those files include it.
#include "engine/nav/nav_world.hpp"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/slot_pool.hpp"

namespace engine {
namespace nav_detail {

// Every polygon is floor; the query filter's default include mask accepts this flag.
constexpr unsigned short kWalkFlag = 0x01;
constexpr unsigned char kGroundArea = 0;
// The crowd's corridors hold 256 polygons and assert on a full one; a room needs far fewer.
constexpr int kMaxPathPolys = 255;
constexpr int kMaxCorners = 32;
constexpr int kQueryNodes = 4096;
// The widest grid a bake lays over the floors, cells a side (4096² spans of a heightfield).
constexpr int kMaxGridCells = 4096;
// Below this speed the facing stays put rather than chase noise from the collision pushes.
constexpr float kTurnMinSpeed = 0.05f;
// An agent following its corridor alone tells it where it stands at least this often (world
// units walked): the corridor may only be moved across a bounded number of polygons at once.
// Between two syncs its height follows the line to the next corner, so on a mesh whose floor is
// not level everywhere it syncs more often, or it would float over a bend in a slope.
constexpr float kSyncDistance = 1.5f;
constexpr float kSyncDistanceUneven = 0.25f;
// A pair already steered by the crowd keeps meeting out to this multiple of the distances at
// which a pair meets, so that two agents at the edge do not switch every step.
constexpr float kLeaveCrowdFactor = 1.25f;
// Agents this many times their radii apart (centre to centre) are close to touching: the crowd
// keeps them apart from there, and steers those heading to come that close.
constexpr float kTouchFactor = 1.2f;
// Slowest approach speed while braking, as a share of the speed: the last stretch is walked.
constexpr float kMinApproachShare = 0.1f;
// Light steering between agents that meet. Separation pushes apart within the separation range
// as the crowd's does; a sidestep starts when, moving on as they move now, two agents would
// pass closer than this multiple of their radii within the look-ahead (seconds).
constexpr float kSeparationWeight = 2.0f;
constexpr float kSidestepFactor = 1.3f;
constexpr float kSidestepHorizon = 1.5f;
// Overlaps left after a step are pushed apart this many times, each pass half the way each.
constexpr int kCollisionPasses = 3;
// A steered agent looks for its corners again when the mesh held it back, near its corner, and
// at least this often (units walked): heading for a corner seen from a little aside still gets
// there, and looking costs a string-pull of the whole path.
constexpr float kSteerLookAgain = 4.0f;
constexpr float kSteerLookAgainHeld = 0.5f;
// Two agents closer than this (centre to centre) stand on one point, and one is moved this far.
constexpr float kOnTopSquared = 1e-3f * 1e-3f;
constexpr float kOnTopPart = 0.01f;
// How much wider than the reach the kept candidate lists look: a probe may move half of it before
// the lists must be built again (about eight steps at 5 units/s and 80 steps a second).
constexpr float kCandidateMargin = 1.0f;

struct NavMeshDeleter {
  void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
};
struct QueryDeleter {
  void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};
struct CrowdDeleter {
  void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};

struct Agent {
  NavAgentParams params;
  Vec3 position{0.0f};  // on the baked floor
  Vec3 velocity{0.0f};
  Vec3 destination{0.0f};  // on the baked floor
  float yaw = 0.0f;
  float remaining = 0.0f;
  int crowdIndex = -1;
  bool enabled = false;
  bool hasPath = false;
  bool stopped = false;
  bool finalApproach = false;  // walking the last stretch straight, avoidance off
  // Following its corridor alone: left out of the crowd's step and moved straight from corner
  // to corner. The corridor learns the position only at syncs (corners, every few strides).
  bool alone = false;
  bool unsynced = false;  // moved since the corridor last learnt the position
  // Walking alone but steered round agents it met this step (see SteerMeetings): it may stray
  // from the line between corners, so it tells the corridor whenever it leaves its polygon.
  bool steered = false;
  Vec3 corner{0.0f};  // the next corner, mesh space
  // The leg towards that corner: its direction (x, z a unit, y the rise per unit) and the length
  // left; a negative length asks for both to be measured again from where the agent stands.
  Vec3 legDir{0.0f};
  float legLeft = -1.0f;
  float tail = 0.0f;   // path length from that corner to the destination
  float along = 0.0f;  // speed along the path
  float sinceSync = 0.0f;
  float sinceLook = 0.0f;  // walked since its corners were last looked for
  float heading = 0.0f;    // yaw of the leg being walked, degrees
  // The last direction of motion whose yaw was worked out, and that yaw: a steered agent keeps
  // its direction over most steps, and the arc tangent is the dearest part of turning it.
  float faceX = 0.0f, faceZ = 0.0f, faceYaw = 0.0f;
  Vec3 meshPos{0.0f};  // where it stands on the mesh (not lowered to the floor)
  float lift = 0.0f;   // of the polygon it stands on
};

// The yaw (degrees, 0 facing +Z, 90 facing +X) of a motion (vx, vz) of length `speed` > 0. The
// agent's cached direction answers while the motion keeps it (to well under a thousandth of a
// degree); otherwise the arc tangent is taken and cached.
inline float MotionYaw(Agent& a, float vx, float vz, float speed) {
  const float ux = vx / speed, uz = vz / speed;
  if (std::fabs(ux * a.faceZ - uz * a.faceX) < 1e-6f && ux * a.faceX + uz * a.faceZ > 0.0f) return a.faceYaw;
  a.faceX = ux, a.faceZ = uz;
  a.faceYaw = std::atan2(vx, vz) * kRad2Deg;
  return a.faceYaw;
}

inline Vec3 ToVec(const float* v) { return {v[0], v[1], v[2]}; }

inline float ShortestTurn(float from, float to) {
  float d = std::fmod(to - from, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d < -180.0f) d += 360.0f;
  return d;
}

inline float WrapDegrees(float a) {
  a = std::fmod(a, 360.0f);
  return a < 0.0f ? a + 360.0f : a;
}

// Every crowd radius is at most this, which is what the crowd's grid must be sized for.
inline float CrowdMaxRadius(const NavBakeSettings& s) { return std::max(s.agentRadius, 0.01f); }

inline bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace nav_detail

// The three files read the constants and helpers by their plain names, as they did in one file.
using namespace nav_detail;

struct NavWorld::State {
  std::unique_ptr<dtNavMesh, NavMeshDeleter> mesh;
  std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
  std::unique_ptr<dtCrowd, CrowdDeleter> crowd;
  dtQueryFilter filter;
  NavBakeSettings settings;
  std::vector<float> polyLift;         // mesh height above the baked floor, per polygon
  float syncDistance = kSyncDistance;  // for agents walking alone on this mesh
  SlotPool<Agent, NavAgentId> agents;  // slot 0 names none
  std::string error;

  Agent* Get(NavAgentId id) { return agents.Get(id); }
  const Agent* Get(NavAgentId id) const { return const_cast<State*>(this)->Get(id); }

  // A parameter that is not a finite number (a speed worked out as a distance over no time)
  // keeps the value it had: one NaN would spread to the position of every agent it meets.
  static NavAgentParams Checked(NavAgentParams p, const NavAgentParams& was);

  float Lift(dtPolyRef ref) const;

  // Nearest mesh point within the snap box, in mesh space (not lowered to the floor).
  dtPolyRef Nearest(Vec3 p, float* out) const;

  dtCrowdAgent* CrowdAgent(const Agent& a) const;

  float CrowdRadius(const NavAgentParams& p) const;
  float SeparationRange(const NavAgentParams& p) const { return CrowdRadius(p) * 4.0f; }

  dtCrowdAgentParams CrowdParams(const Agent& a) const;

  void Halt(dtCrowdAgent* ag);

  bool Place(Agent& a, Vec3 position);

  void Unplace(Agent& a);

  // Path length from the agent along its corridor to the target. The crowd's own look-ahead
  // corners are used when they already reach the end (no query at all on the last stretch).
  float PathLeft(dtCrowdAgent* ag, bool trustCrowdCorners);

  // Avoidance takes the mesh edge for a wall and refuses every velocity that brings the agent
  // within its radius of it, so a goal on the edge (any point snapped out of an obstacle) would
  // never be reached. The last few strides are walked straight; separation and the crowd's
  // collision pass still keep agents apart there.
  void SteerFinalApproach(Agent& a);

  void Arrive(Agent& a, dtCrowdAgent* ag);

  float ArriveDistance(const Agent& a) const { return std::max(a.params.stoppingDistance, kArriveTolerance); }

  // ---- following the corridor alone ------------------------------------------------------

  // Tells the corridor where an agent walking alone stands, so that its first polygon, its
  // height and anything read from it (corners, plans, the crowd) start from there.
  void Sync(Agent& a, dtCrowdAgent* ag);

  // Whether p lies in the polygon seen from above, its edges counted in (corners stand on them).
  bool OverPoly(const dtMeshTile* tile, const dtPoly& poly, const Vec3& p) const;

  // The corridor moved on to where an agent walking its path stands, without a mesh search: the
  // agent went straight between string-pulled corners, so it stands on one of the corridor's own
  // polygons, a few along. False (nothing changed) when none of them holds the point (an agent
  // pushed off its corridor), for the search to settle.
  bool MoveAlongCorridor(Agent& a, dtCrowdAgent* ag);

  // The next corner and the path length beyond it, from where the corridor stands.
  void RefreshCorners(Agent& a, dtCrowdAgent* ag);

  void BeginAlone(Agent& a, dtCrowdAgent* ag);

  // Back into the crowd's step, moving as it was.
  void EndAlone(Agent& a, dtCrowdAgent* ag);

  // One step straight along the path at the agent's speed: speeding up by its acceleration,
  // braking by it towards the point where it arrives, turning at corners. Between corners it
  // reads and writes only the agent's own record, not the crowd's.
  void StepAlone(Agent& a, float dt);

  // What the meeting test reads of an agent, packed so the pair tests stay in cache.
  struct Probe {
    float x, z, vx, vz;
    float range;   // separation range
    float radius;  // as the crowd counts it
    uint32_t slot;
    bool alone;  // neither steered by the crowd nor round others last step
    bool crowd;  // at an avoidance level the crowd steers
  };

  // Two agents meet when they are within the separation range and either already close to
  // touching or, moving on as they move now, would come that close: agents passing side by side
  // or walking apart need none of the crowd's steering. A pair already steered by the crowd
  // keeps meeting a little further out.
  static bool Meet(const Probe& a, const Probe& b);

  // Which agents meet another (see Meet). Agents whose avoidance is off never do. A grid of cells
  // one range wide, over the box the agents stand in, finds every agent's neighbours within its
  // range once per step: the meeting test, the light steering and its collision pass all read
  // those lists. Counting the agents into cells keeps each cell's agents side by side, so a
  // search reads three short runs, and it is linear in the agents.
  bool FindMeetings();

  // The crowd parts two bodies on one point by their desired velocities, so two that stand
  // there (spawned or warped onto one spot) would never part: one of each such pair the crowd
  // is about to step is moved a centimetre, each its own way, and the crowd's collision pass
  // does the rest. The light steering parts them itself.
  [[gnu::noinline]] void PartAgentsOnTop();

  // Calls f(j) for every probe within reach of probe k at the start of the step.
  template <class F>
  void ForNear(int k, F&& f) const {
    for (int i = nearStart[k]; i < nearStart[k + 1]; ++i) f(nearList[i]);
  }

  bool InsidePoly(dtPolyRef ref, const Vec3& p) const;

  // The speed along its path an agent walking alone would take now (see StepAlone).
  float PathSpeed(const Agent& a) const;

  // Agents at the lowest avoidance that meet another are steered here rather than by the crowd:
  // towards their next corner, pushed apart by separation, sidestepping whoever they would pass
  // too close to (each to the side away from where the other will be; head on, each to its own
  // right, so two always pick opposite sides), then overlaps left are pushed apart. They stay on
  // the mesh by telling the corridor where they are whenever they leave their polygon. Returns
  // how many it steered.
  int SteerMeetings(float dt);

  std::vector<int> steerIndex;
  std::vector<uint8_t> probeSteered;
  std::vector<Vec2> steerMove;
  std::vector<float> posX, posZ;  // per probe, during the collision pass
  std::vector<int> contactStart;  // per steered agent, where its possible contacts start
  std::vector<int> contactList;
  // Room for every step's lists, so that warm steps never allocate.
  void Reserve(size_t n);

  std::array<dtPolyRef, kMaxPathPolys + 1> pathScratch{};
  std::vector<int> cellStart;  // per grid cell, where its agents start in cellOrder
  std::vector<int> cellFill;
  std::vector<int> cellOrder;  // probes, cell by cell
  std::vector<int> probeCell;
  std::vector<float> cellX, cellZ;  // probe positions in cellOrder
  std::vector<int> nearStart;       // per probe, where its neighbours start in nearList
  std::vector<int> nearList;
  // Each probe's candidates: every other probe within its reach plus a margin when the lists
  // were built, from a grid of cells that wide. Kept between steps and built again only when
  // the probes change or one has moved half the margin since, so most steps search no grid.
  std::vector<int> candidateStart;  // per probe, where its candidates start in candidateList
  std::vector<int> candidateList;
  std::vector<uint32_t> candidateSlots;  // the probes' agents when the lists were built
  std::vector<float> candidateX, candidateZ;
  float candidateReach = -1.0f;
  bool CandidatesStale(float reach) const;
  void BuildCandidates(float reach);
  std::vector<int> onTop;  // crowd-steered probes standing on the point of one before them
  uint32_t partCount = 0;
  std::vector<uint8_t> meets;
  std::vector<uint8_t> probeMet;
  std::vector<Probe> probes;
  std::vector<int> aloneCrowdIndices;
  std::vector<uint32_t> crowdSlots;  // agents the crowd steps this step
  int avoiders = 0;                  // live agents whose avoidance is on
  int crowdLevel = 0;                // live agents at an avoidance level the crowd steers
  int crowdSteered = 0;
};

}  // namespace engine

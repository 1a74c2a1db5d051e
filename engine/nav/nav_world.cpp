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

namespace engine {
namespace {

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

struct NavMeshDeleter {
  void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
};
struct QueryDeleter {
  void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};
struct CrowdDeleter {
  void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};
struct HeightfieldDeleter {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// Keeps Recast's first error so a failed bake can say why.
class BakeContext : public rcContext {
 public:
  std::string firstError;

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category == RC_LOG_ERROR && firstError.empty()) firstError.assign(msg, static_cast<size_t>(len));
  }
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
  Vec3 meshPos{0.0f};      // where it stands on the mesh (not lowered to the floor)
  float lift = 0.0f;       // of the polygon it stands on
};

Vec3 ToVec(const float* v) { return {v[0], v[1], v[2]}; }

float ShortestTurn(float from, float to) {
  float d = std::fmod(to - from, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d < -180.0f) d += 360.0f;
  return d;
}

float WrapDegrees(float a) {
  a = std::fmod(a, 360.0f);
  return a < 0.0f ? a + 360.0f : a;
}

// Every crowd radius is at most this, which is what the crowd's grid must be sized for.
float CrowdMaxRadius(const NavBakeSettings& s) { return std::max(s.agentRadius, 0.01f); }

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::array<Vec3, 8> BoxCorners(const NavObstacleBox& box) {
  std::array<Vec3, 8> c;
  for (int i = 0; i < 8; ++i) {
    Vec3 local{(i & 1) ? box.halfExtents.x : -box.halfExtents.x,
               (i & 2) ? box.halfExtents.y : -box.halfExtents.y,
               (i & 4) ? box.halfExtents.z : -box.halfExtents.z};
    c[i] = box.center + box.rotation * local;
  }
  return c;
}

// Convex hull of the box's corners seen from above, as Recast's xyz polygon.
std::vector<float> FootprintHull(const std::array<Vec3, 8>& corners) {
  std::array<Vec2, 8> p;
  for (int i = 0; i < 8; ++i) p[i] = {corners[i].x, corners[i].z};
  std::sort(p.begin(), p.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  auto cross = [](Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
  std::array<Vec2, 16> hull;
  int k = 0;
  for (int i = 0; i < 8; ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], p[i]) <= 0.0f) --k;
    hull[k++] = p[i];
  }
  for (int i = 6, lower = k + 1; i >= 0; --i) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], p[i]) <= 0.0f) --k;
    hull[k++] = p[i];
  }
  std::vector<float> out;
  for (int i = 0; i < k - 1; ++i) out.insert(out.end(), {hull[i].x, 0.0f, hull[i].y});
  return out;
}

// Height of the triangle at (x, z) when (x, z) lies over it.
std::optional<float> HeightOver(Vec3 a, Vec3 b, Vec3 c, float x, float z) {
  const float d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
  if (std::fabs(d) < 1e-12f) return std::nullopt;
  const float u = ((b.z - c.z) * (x - c.x) + (c.x - b.x) * (z - c.z)) / d;
  const float v = ((c.z - a.z) * (x - c.x) + (a.x - c.x) * (z - c.z)) / d;
  const float w = 1.0f - u - v;
  constexpr float e = -1e-4f;
  if (u < e || v < e || w < e) return std::nullopt;
  return u * a.y + v * b.y + w * c.y;
}

std::string CheckInput(const NavBakeInput& in) {
  const NavBakeSettings& s = in.settings;
  if (!(s.cellSize > 0.0f) || !(s.cellHeight > 0.0f)) return "cell size and cell height must be positive";
  if (!(s.agentHeight > 0.0f) || s.agentRadius < 0.0f || s.agentMaxClimb < 0.0f)
    return "agent height must be positive, radius and climb not negative";
  const float numbers[] = {s.cellSize,          s.cellHeight,           s.agentRadius,
                           s.agentHeight,       s.agentMaxClimb,        s.agentMaxSlope,
                           s.minRegionSize,     s.mergeRegionSize,      s.maxEdgeLength,
                           s.maxEdgeError,      s.detailSampleDistance, s.detailSampleMaxError,
                           s.snapHalfExtents.x, s.snapHalfExtents.y,    s.snapHalfExtents.z};
  for (float v : numbers)
    if (!std::isfinite(v)) return "every bake setting must be a finite number";
  if (s.maxAgents < 1) return "the crowd needs room for at least one agent";
  if (in.indices.size() % 3 != 0)
    return "walkable indices must come in threes, got " + std::to_string(in.indices.size());
  if (in.indices.empty()) return "nothing walkable to bake: no floor triangles";
  for (size_t i = 0; i < in.indices.size(); ++i) {
    if (in.indices[i] >= in.vertices.size())
      return "walkable index " + std::to_string(i) + " is " + std::to_string(in.indices[i]) + ", past the " +
             std::to_string(in.vertices.size()) + " vertices";
  }
  for (const Vec3& v : in.vertices)
    if (!Finite(v)) return "a walkable vertex is not a finite number";
  for (const NavObstacleBox& b : in.obstacles)
    if (!Finite(b.center) || !Finite(b.halfExtents)) return "an obstacle box is not a finite number";
  return {};
}

}  // namespace

struct NavWorld::State {
  std::unique_ptr<dtNavMesh, NavMeshDeleter> mesh;
  std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
  std::unique_ptr<dtCrowd, CrowdDeleter> crowd;
  dtQueryFilter filter;
  NavBakeSettings settings;
  std::vector<float> polyLift;         // mesh height above the baked floor, per polygon
  float syncDistance = kSyncDistance;  // for agents walking alone on this mesh
  SlotPool<Agent> agents;              // slot 0 names none
  std::string error;

  Agent* Get(NavAgentId id) { return agents.Get(id); }
  const Agent* Get(NavAgentId id) const { return const_cast<State*>(this)->Get(id); }

  // A parameter that is not a finite number (a speed worked out as a distance over no time)
  // keeps the value it had: one NaN would spread to the position of every agent it meets.
  static NavAgentParams Checked(NavAgentParams p, const NavAgentParams& was) {
    auto keep = [](float& v, float old) {
      if (!std::isfinite(v)) v = old;
    };
    keep(p.speed, was.speed);
    keep(p.acceleration, was.acceleration);
    keep(p.angularSpeed, was.angularSpeed);
    keep(p.stoppingDistance, was.stoppingDistance);
    keep(p.radius, was.radius);
    keep(p.height, was.height);
    return p;
  }

  float Lift(dtPolyRef ref) const {
    if (!ref) return 0.0f;
    const unsigned int ip = mesh->decodePolyIdPoly(ref);
    return ip < polyLift.size() ? polyLift[ip] : 0.0f;
  }

  // Nearest mesh point within the snap box, in mesh space (not lowered to the floor).
  dtPolyRef Nearest(Vec3 p, float* out) const {
    if (!query) return 0;
    dtPolyRef ref = 0;
    const float* ext = &settings.snapHalfExtents.x;
    if (dtStatusFailed(query->findNearestPoly(&p.x, ext, &filter, &ref, out))) return 0;
    return ref;
  }

  dtCrowdAgent* CrowdAgent(const Agent& a) const {
    return a.crowdIndex >= 0 ? crowd->getEditableAgent(a.crowdIndex) : nullptr;
  }

  float CrowdRadius(const NavAgentParams& p) const {
    return std::clamp(p.radius, 0.01f, CrowdMaxRadius(settings));
  }
  float SeparationRange(const NavAgentParams& p) const { return CrowdRadius(p) * 4.0f; }

  dtCrowdAgentParams CrowdParams(const Agent& a) const {
    const NavAgentParams& p = a.params;
    dtCrowdAgentParams c{};
    // The mesh already keeps the bake radius from walls. A wider crowd radius makes avoidance
    // refuse every velocity towards a wall it "touches", and the agent stalls short of points
    // near walls, so between agents the radius counts only up to the bake radius.
    c.radius = CrowdRadius(p);
    c.height = std::max(p.height, 0.01f);
    c.maxAcceleration = std::max(p.acceleration, 0.0f);
    c.maxSpeed = a.stopped ? 0.0f : std::max(p.speed, 0.0f);
    // Neighbours and walls within a few strides are enough indoors, and the range drives the
    // cost of both the neighbour search and the wall segments gathered for avoidance.
    c.collisionQueryRange = SeparationRange(p);
    c.pathOptimizationRange = c.radius * 30.0f;
    c.separationWeight = 2.0f;
    c.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;
    if (p.avoidance != NavAvoidance::None && !a.finalApproach) c.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    c.obstacleAvoidanceType =
        p.avoidance == NavAvoidance::None ? 0 : static_cast<unsigned char>(static_cast<int>(p.avoidance) - 1);
    c.queryFilterType = 0;
    c.userData = nullptr;
    return c;
  }

  void Halt(dtCrowdAgent* ag) {
    dtVset(ag->vel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
    dtVset(ag->dvel, 0, 0, 0);
  }

  bool Place(Agent& a, Vec3 position) {
    a.legLeft = -1.0f;
    a.alone = false;
    a.steered = false;
    a.unsynced = false;
    a.hasPath = false;
    a.finalApproach = false;
    a.remaining = 0.0f;
    a.velocity = Vec3{0.0f};
    if (!crowd) return false;
    float pt[3];
    const dtPolyRef ref = Nearest(position, pt);
    if (!ref) return false;
    const dtCrowdAgentParams cp = CrowdParams(a);
    const int idx = crowd->addAgent(pt, &cp);
    if (idx < 0) return false;
    a.crowdIndex = idx;
    a.meshPos = ToVec(pt);
    a.lift = Lift(ref);
    a.position = a.meshPos - Vec3{0.0f, a.lift, 0.0f};
    return true;
  }

  void Unplace(Agent& a) {
    if (a.crowdIndex >= 0) crowd->removeAgent(a.crowdIndex);
    a.crowdIndex = -1;
    a.alone = false;
    a.unsynced = false;
    a.hasPath = false;
    a.remaining = 0.0f;
    a.velocity = Vec3{0.0f};
  }

  // Path length from the agent along its corridor to the target. The crowd's own look-ahead
  // corners are used when they already reach the end (no query at all on the last stretch).
  float PathLeft(dtCrowdAgent* ag, bool trustCrowdCorners) {
    const float* pos = ag->npos;
    if (trustCrowdCorners && ag->ncorners > 0 && (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) {
      float sum = dtVdist(pos, ag->cornerVerts);
      for (int i = 1; i < ag->ncorners; ++i)
        sum += dtVdist(&ag->cornerVerts[(i - 1) * 3], &ag->cornerVerts[i * 3]);
      return sum;
    }
    float verts[kMaxCorners * 3];
    unsigned char flags[kMaxCorners];
    dtPolyRef polys[kMaxCorners];
    const int n = ag->corridor.findCorners(verts, flags, polys, kMaxCorners, query.get(), &filter);
    if (n == 0) return 0.0f;
    float sum = dtVdist(pos, verts);
    for (int i = 1; i < n; ++i) sum += dtVdist(&verts[(i - 1) * 3], &verts[i * 3]);
    if (!(flags[n - 1] & DT_STRAIGHTPATH_END)) sum += dtVdist(&verts[(n - 1) * 3], ag->corridor.getTarget());
    return sum;
  }

  // Avoidance takes the mesh edge for a wall and refuses every velocity that brings the agent
  // within its radius of it, so a goal on the edge (any point snapped out of an obstacle) would
  // never be reached. The last few strides are walked straight; separation and the crowd's
  // collision pass still keep agents apart there.
  void SteerFinalApproach(Agent& a) {
    const bool on = a.hasPath && a.remaining < 3.0f * CrowdRadius(a.params);
    if (a.finalApproach == on) return;
    a.finalApproach = on;
    const dtCrowdAgentParams cp = CrowdParams(a);
    crowd->updateAgentParameters(a.crowdIndex, &cp);
  }

  void Arrive(Agent& a, dtCrowdAgent* ag) {
    crowd->resetMoveTarget(a.crowdIndex);
    ag->corridor.reset(ag->corridor.getFirstPoly(), ag->npos);
    Halt(ag);
    a.hasPath = false;
    a.remaining = 0.0f;
    a.velocity = Vec3{0.0f};
    SteerFinalApproach(a);
  }

  float ArriveDistance(const Agent& a) const { return std::max(a.params.stoppingDistance, kArriveTolerance); }

  // ---- following the corridor alone ------------------------------------------------------

  // Tells the corridor where an agent walking alone stands, so that its first polygon, its
  // height and anything read from it (corners, plans, the crowd) start from there.
  void Sync(Agent& a, dtCrowdAgent* ag) {
    a.sinceSync = 0.0f;
    if (!a.unsynced) return;
    a.unsynced = false;
    a.legLeft = -1.0f;
    if (!MoveAlongCorridor(a, ag)) ag->corridor.movePosition(&a.meshPos.x, query.get(), &filter);
    dtVcopy(ag->npos, ag->corridor.getPos());
    a.meshPos = ToVec(ag->npos);
    a.lift = Lift(ag->corridor.getFirstPoly());
  }

  // Whether p lies in the polygon seen from above, its edges counted in (corners stand on them).
  bool OverPoly(const dtMeshTile* tile, const dtPoly& poly, const Vec3& p) const {
    constexpr float kEdgeSlack = 1e-4f;
    bool below = false, above = false;
    const float* prev = &tile->verts[poly.verts[poly.vertCount - 1] * 3];
    for (int k = 0; k < poly.vertCount; ++k) {
      const float* v = &tile->verts[poly.verts[k] * 3];
      const float ex = v[0] - prev[0], ez = v[2] - prev[2];
      const float cross = ex * (p.z - prev[2]) - ez * (p.x - prev[0]);
      const float slack = kEdgeSlack * (std::fabs(ex) + std::fabs(ez));
      below |= cross < -slack;
      above |= cross > slack;
      if (below && above) return false;
      prev = v;
    }
    return true;
  }

  // The corridor moved on to where an agent walking its path stands, without a mesh search: the
  // agent went straight between string-pulled corners, so it stands on one of the corridor's own
  // polygons, a few along. False (nothing changed) when none of them holds the point (an agent
  // pushed off its corridor), for the search to settle.
  bool MoveAlongCorridor(Agent& a, dtCrowdAgent* ag) {
    constexpr int kLookAhead = 16;  // as many polygons as the mesh search would visit
    dtPathCorridor& c = ag->corridor;
    const dtPolyRef* path = c.getPath();
    const int npath = c.getPathCount();
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(mesh.get())->getTile(0);
    const dtPolyRef base = mesh->getPolyRefBase(tile);
    int at = -1;
    for (int i = 0; i < std::min(npath, kLookAhead) && at < 0; ++i) {
      const unsigned int ip = static_cast<unsigned int>(path[i] - base);
      if (path[i] < base || ip >= static_cast<unsigned int>(tile->header->polyCount)) return false;
      if (OverPoly(tile, tile->polys[ip], a.meshPos)) at = i;
    }
    if (at < 0) return false;
    float pos[3] = {a.meshPos.x, a.meshPos.y, a.meshPos.z};
    // Off a level mesh the height is the floor's below; on one, the line between corners is it.
    if (syncDistance < kSyncDistance) query->getPolyHeight(path[at], pos, &pos[1]);
    float target[3];
    dtVcopy(target, c.getTarget());
    std::copy(path + at, path + npath, pathScratch.begin());
    c.reset(pathScratch[0], pos);
    c.setCorridor(target, pathScratch.data(), npath - at);
    return true;
  }

  // The next corner and the path length beyond it, from where the corridor stands.
  void RefreshCorners(Agent& a, dtCrowdAgent* ag) {
    float verts[kMaxCorners * 3];
    unsigned char flags[kMaxCorners];
    dtPolyRef polys[kMaxCorners];
    const int n = ag->corridor.findCorners(verts, flags, polys, kMaxCorners, query.get(), &filter);
    a.legLeft = -1.0f;
    a.sinceLook = 0.0f;
    if (n == 0) {
      a.corner = a.meshPos;
      a.tail = 0.0f;
    } else {
      a.corner = ToVec(verts);
      float tail = 0.0f;
      for (int i = 1; i < n; ++i) tail += dtVdist(&verts[(i - 1) * 3], &verts[i * 3]);
      if (!(flags[n - 1] & DT_STRAIGHTPATH_END))
        tail += dtVdist(&verts[(n - 1) * 3], ag->corridor.getTarget());
      a.tail = tail;
    }
    const float dx = a.corner.x - a.meshPos.x, dz = a.corner.z - a.meshPos.z;
    if (dx * dx + dz * dz > 1e-8f) a.heading = WrapDegrees(std::atan2(dx, dz) * kRad2Deg);
  }

  void BeginAlone(Agent& a, dtCrowdAgent* ag) {
    a.alone = true;
    a.unsynced = false;
    a.sinceSync = 0.0f;
    a.along = std::sqrt(ag->vel[0] * ag->vel[0] + ag->vel[2] * ag->vel[2]);
    if (a.hasPath) RefreshCorners(a, ag);
  }

  // Back into the crowd's step, moving as it was.
  void EndAlone(Agent& a, dtCrowdAgent* ag) {
    Sync(a, ag);
    a.alone = false;
    a.steered = false;
    dtVset(ag->vel, a.velocity.x, 0.0f, a.velocity.z);
    dtVcopy(ag->nvel, ag->vel);
    dtVcopy(ag->dvel, ag->vel);
    ag->ncorners = 0;
    ag->boundary.reset();
    // Walking alone left the crowd's parameters as they were; settle them for where it is now.
    a.finalApproach = a.hasPath && a.remaining < 3.0f * CrowdRadius(a.params);
    const dtCrowdAgentParams cp = CrowdParams(a);
    crowd->updateAgentParameters(a.crowdIndex, &cp);
  }

  // One step straight along the path at the agent's speed: speeding up by its acceleration,
  // braking by it towards the point where it arrives, turning at corners. Between corners it
  // reads and writes only the agent's own record, not the crowd's.
  void StepAlone(Agent& a, float dt) {
    if (!a.hasPath || a.stopped) {
      a.along = 0.0f;
      a.velocity = Vec3{0.0f};
      return;
    }
    const float speed = std::max(a.params.speed, 0.0f);
    const float accel = std::max(a.params.acceleration, 0.0f);
    const float arrive = ArriveDistance(a);
    const float toBrake = a.remaining - arrive;
    // Braking from full speed takes speed^2 / 2a: farther out than that, no root is needed.
    float want = speed;
    if (2.0f * accel * toBrake < speed * speed)
      want = std::max(std::sqrt(2.0f * accel * std::max(toBrake, 0.0f)), kMinApproachShare * speed);
    const float dv = accel * dt;
    a.along = a.along < want ? std::min(a.along + dv, want) : std::max(a.along - dv, want);
    float step = a.along * dt;
    dtCrowdAgent* ag = nullptr;  // fetched only at a corner
    for (int legs = 0; legs < kMaxCorners; ++legs) {
      if (a.legLeft < 0.0f) {
        const float dx = a.corner.x - a.meshPos.x, dz = a.corner.z - a.meshPos.z;
        const float leg = std::sqrt(dx * dx + dz * dz);
        a.legLeft = leg;
        a.legDir = leg > 1e-6f ? Vec3{dx / leg, (a.corner.y - a.meshPos.y) / leg, dz / leg} : Vec3{0.0f};
      }
      const float leg = a.legLeft;
      if (step < leg) {
        a.meshPos += a.legDir * step;
        a.legLeft = leg - step;
        a.unsynced = true;
        a.sinceSync += step;
        a.remaining = a.legLeft + a.tail;
        a.velocity = Vec3{a.legDir.x * a.along, 0.0f, a.legDir.z * a.along};
        break;
      }
      // Past the corner: stand on it, let the corridor catch up and walk the next leg.
      a.meshPos = a.corner;
      a.legLeft = -1.0f;
      a.unsynced = true;
      step -= leg;
      if (a.tail <= 1e-4f) {  // that corner was the destination
        a.remaining = 0.0f;
        break;
      }
      if (!ag) ag = CrowdAgent(a);
      Sync(a, ag);
      RefreshCorners(a, ag);
      a.remaining = a.tail + glm::length(a.corner - a.meshPos);
    }
    const bool arrived = a.remaining <= arrive;
    if (a.sinceSync < syncDistance && !arrived) return;
    if (!ag) ag = CrowdAgent(a);
    Sync(a, ag);
    if (arrived) {
      Arrive(a, ag);
      a.along = 0.0f;
    }
  }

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
  static bool Meet(const Probe& a, const Probe& b) {
    const float factor = a.alone || b.alone ? 1.0f : kLeaveCrowdFactor;
    const float range = std::max(a.range, b.range) * factor;
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float d2 = dx * dx + dz * dz;
    if (d2 >= range * range) return false;
    const float touch = (a.radius + b.radius) * kTouchFactor * factor;
    if (d2 < touch * touch) return true;
    const float ux = b.vx - a.vx, uz = b.vz - a.vz;
    const float closing = dx * ux + dz * uz;
    if (closing >= 0.0f) return false;  // not getting any nearer
    const float u2 = ux * ux + uz * uz;
    const float closest2 = d2 - closing * closing / u2;  // nearest they come, moving on
    return closest2 < touch * touch;
  }

  // Which agents meet another (see Meet). Agents whose avoidance is off never do. A grid of cells
  // one range wide, over the box the agents stand in, finds every agent's neighbours within its
  // range once per step: the meeting test, the light steering and its collision pass all read
  // those lists. Counting the agents into cells keeps each cell's agents side by side, so a
  // search reads three short runs, and it is linear in the agents.
  bool FindMeetings() {
    if (meets.size() < agents.capacity()) meets.resize(agents.capacity());
    probes.clear();
    for (uint32_t i = 1; i < agents.capacity(); ++i) {
      meets[i] = 0;
      if (!agents.IsLiveIndex(i)) continue;
      const Agent& a = agents.At(i);
      if (a.crowdIndex < 0 || a.params.avoidance == NavAvoidance::None) continue;
      probes.push_back({a.meshPos.x, a.meshPos.z, a.velocity.x, a.velocity.z, SeparationRange(a.params),
                        CrowdRadius(a.params), i, a.alone && !a.steered,
                        a.params.avoidance > NavAvoidance::Low});
    }
    const size_t n = probes.size();
    // Room for a crowded room and a grid over a wide one up front, so warm steps never allocate.
    if (nearList.capacity() < n * 16) nearList.reserve(n * 16);
    if (cellStart.capacity() < 4096) cellStart.reserve(4096), cellFill.reserve(4096);
    probeMet.assign(n, 0);
    nearStart.assign(n + 1, 0);
    nearList.clear();
    if (n < 2) return false;

    float minX = probes[0].x, maxX = minX, minZ = probes[0].z, maxZ = minZ;
    for (const Probe& p : probes)
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minZ = std::min(minZ, p.z),
      maxZ = std::max(maxZ, p.z);
    float cell = SeparationRange(NavAgentParams{.radius = CrowdMaxRadius(settings)}) * kLeaveCrowdFactor;
    // A world far wider than its agents' reach gets coarser cells rather than a huge grid.
    constexpr float kMaxCellsPerSide = 256.0f;
    cell = std::max(
        {cell, (maxX - minX) / (kMaxCellsPerSide - 1.0f), (maxZ - minZ) / (kMaxCellsPerSide - 1.0f)});
    const float inv = 1.0f / cell;
    const int w = static_cast<int>((maxX - minX) * inv) + 1, h = static_cast<int>((maxZ - minZ) * inv) + 1;
    cellStart.assign(static_cast<size_t>(w * h + 1), 0);
    probeCell.resize(n);
    for (size_t k = 0; k < n; ++k) {
      const int cx = std::min(static_cast<int>((probes[k].x - minX) * inv), w - 1);
      const int cz = std::min(static_cast<int>((probes[k].z - minZ) * inv), h - 1);
      probeCell[k] = cz * w + cx;
      ++cellStart[probeCell[k] + 1];
    }
    for (int c = 0; c < w * h; ++c) cellStart[c + 1] += cellStart[c];
    cellFill.assign(cellStart.begin(), cellStart.end() - 1);
    cellOrder.resize(n);
    cellX.resize(n);
    cellZ.resize(n);
    float widest = 0.0f;
    for (size_t k = 0; k < n; ++k) {
      const int at = cellFill[probeCell[k]]++;
      cellOrder[at] = static_cast<int>(k);
      cellX[at] = probes[k].x, cellZ[at] = probes[k].z;
      widest = std::max(widest, probes[k].range);
    }
    // Candidates are first sifted by the widest range, from positions laid out cell by cell.
    const float reach = widest * kLeaveCrowdFactor, reach2 = reach * reach;

    for (size_t k = 0; k < n; ++k) {
      const Probe& a = probes[k];
      const int cx = probeCell[k] % w, cz = probeCell[k] / w;
      const int x0 = std::max(cx - 1, 0), x1 = std::min(cx + 1, w - 1);
      for (int z = std::max(cz - 1, 0); z <= std::min(cz + 1, h - 1); ++z) {
        const int from = cellStart[z * w + x0], to = cellStart[z * w + x1 + 1];
        for (int i = from; i < to; ++i) {
          const float dx = cellX[i] - a.x, dz = cellZ[i] - a.z;
          const float d2 = dx * dx + dz * dz;
          if (d2 >= reach2) continue;
          const int j = cellOrder[i];
          if (static_cast<size_t>(j) == k) continue;
          const Probe& b = probes[j];
          const float range = std::max(a.range, b.range) * kLeaveCrowdFactor;
          if (d2 >= range * range) continue;
          nearList.push_back(j);
          if (!probeMet[k] && Meet(a, b)) probeMet[k] = 1;
        }
      }
      nearStart[k + 1] = static_cast<int>(nearList.size());
    }
    bool any = false;
    for (size_t k = 0; k < n; ++k) meets[probes[k].slot] = probeMet[k], any |= probeMet[k] != 0;
    return any;
  }

  // The crowd parts two bodies on one point by their desired velocities, so two that stand
  // there (spawned or warped onto one spot) would never part: one of each such pair the crowd
  // is about to step is moved a centimetre, each its own way, and the crowd's collision pass
  // does the rest. The light steering parts them itself.
  [[gnu::noinline]] void PartAgentsOnTop() {
    ++partCount;
    onTop.clear();
    for (size_t k = 0; k < probes.size(); ++k) {
      if (!probeMet[k] || !probes[k].crowd) continue;
      ForNear(static_cast<int>(k), [&](int j) {
        const float dx = probes[j].x - probes[k].x, dz = probes[j].z - probes[k].z;
        if (static_cast<size_t>(j) > k && probes[j].crowd && dx * dx + dz * dz < kOnTopSquared)
          onTop.push_back(j);
      });
    }
    for (int j : onTop) {
      Agent& a = agents.At(probes[j].slot);
      dtCrowdAgent* ag = CrowdAgent(a);
      if (ag->state != DT_CROWDAGENT_STATE_WALKING) continue;
      if (a.alone) Sync(a, ag);
      // Golden-angle turns: agents piled on one point (and retries) each go a different way.
      const float angle = 2.3999632f * static_cast<float>(probes[j].slot + partCount);
      const float to[3] = {ag->npos[0] + kOnTopPart * std::cos(angle), ag->npos[1],
                           ag->npos[2] + kOnTopPart * std::sin(angle)};
      ag->corridor.movePosition(to, query.get(), &filter);
      dtVcopy(ag->npos, ag->corridor.getPos());
      a.meshPos = ToVec(ag->npos);
      a.legLeft = -1.0f;
    }
  }

  // Calls f(j) for every probe within reach of probe k at the start of the step.
  template <class F>
  void ForNear(int k, F&& f) const {
    for (int i = nearStart[k]; i < nearStart[k + 1]; ++i) f(nearList[i]);
  }

  bool InsidePoly(dtPolyRef ref, const Vec3& p) const {
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(mesh.get())->getTile(0);
    const dtPolyRef base = mesh->getPolyRefBase(tile);
    if (ref < base || ref - base >= static_cast<dtPolyRef>(tile->header->polyCount)) return false;
    return OverPoly(tile, tile->polys[ref - base], p);
  }

  // The speed along its path an agent walking alone would take now (see StepAlone).
  float PathSpeed(const Agent& a) const {
    if (!a.hasPath || a.stopped) return 0.0f;
    const float speed = std::max(a.params.speed, 0.0f);
    const float accel = std::max(a.params.acceleration, 0.0f);
    const float toBrake = std::max(a.remaining - ArriveDistance(a), 0.0f);
    const float want = std::min(speed, std::sqrt(2.0f * accel * toBrake));
    return std::max(want, kMinApproachShare * speed);
  }

  // Agents at the lowest avoidance that meet another are steered here rather than by the crowd:
  // towards their next corner, pushed apart by separation, sidestepping whoever they would pass
  // too close to (each to the side away from where the other will be; head on, each to its own
  // right, so two always pick opposite sides), then overlaps left are pushed apart. They stay on
  // the mesh by telling the corridor where they are whenever they leave their polygon. Returns
  // how many it steered.
  int SteerMeetings(float dt) {
    steerIndex.clear();
    for (size_t k = 0; k < probes.size(); ++k) {
      Agent& a = agents.At(probes[k].slot);
      if (!probeMet[k] || !a.alone) continue;
      steerIndex.push_back(static_cast<int>(k));
    }
    if (steerIndex.empty()) return 0;
    if (probeSteered.size() < probes.size()) probeSteered.resize(probes.size());
    std::fill(probeSteered.begin(), probeSteered.begin() + static_cast<long>(probes.size()), 0);
    for (int k : steerIndex) probeSteered[k] = 1;
    steerMove.resize(probes.size());

    // Velocities from where everyone stood at the start of the step.
    for (int k : steerIndex) {
      const Probe& me = probes[k];
      Agent& a = agents.At(me.slot);
      a.steered = true;
      a.legLeft = -1.0f;
      float vx = 0.0f, vz = 0.0f;
      const float want = PathSpeed(a);
      const float cx = a.corner.x - me.x, cz = a.corner.z - me.z;
      const float toCorner = std::sqrt(cx * cx + cz * cz);
      if (want > 0.0f && toCorner > 1e-4f) {
        const float dirX = cx / toCorner, dirZ = cz / toCorner;
        vx = dirX * want, vz = dirZ * want;
        // On the last stretch there is no separation, so that a goal beside another agent is
        // still reached; sidesteps, as small as the speed there, still part two heading for each
        // other's place.
        const bool separate = a.remaining >= 3.0f * me.radius;
        float sepX = 0.0f, sepZ = 0.0f, avoidX = 0.0f, avoidZ = 0.0f;
        int near = 0;
        ForNear(k, [&](int j) {
          if (j == k) return;
          const Probe& o = probes[j];
          const float range = std::max(me.range, o.range);
          const float dx = o.x - me.x, dz = o.z - me.z;
          const float d2 = dx * dx + dz * dz;
          if (d2 >= range * range || d2 < 1e-12f) return;
          if (separate) {
            const float d = std::sqrt(d2);
            const float w = kSeparationWeight * (1.0f - d2 / (range * range));
            sepX -= dx * (w / d), sepZ -= dz * (w / d);
            ++near;
          }
          const float ux = o.vx - vx, uz = o.vz - vz;
          const float closing = dx * ux + dz * uz;
          if (closing >= 0.0f) return;
          const float t = -closing / (ux * ux + uz * uz);
          if (t > kSidestepHorizon) return;
          const float px = dx + ux * t, pz = dz + uz * t;  // where the other will be, nearest
          const float minSep = (me.radius + o.radius) * kSidestepFactor;
          const float p2 = px * px + pz * pz;
          if (p2 >= minSep * minSep) return;
          const float p = std::sqrt(p2);
          float awayX = dirZ, awayZ = -dirX;  // its right
          if (p > 1e-3f) awayX = -px / p, awayZ = -pz / p;
          const float strength = (1.0f - p / minSep) * (1.0f - t / kSidestepHorizon) * want;
          avoidX += awayX * strength, avoidZ += awayZ * strength;
        });
        if (near > 0) vx += sepX / near, vz += sepZ / near;
        vx += avoidX, vz += avoidZ;
        const float speed = std::max(a.params.speed, 0.0f);
        const float v2 = vx * vx + vz * vz;
        if (v2 > speed * speed) {
          const float f = speed / std::sqrt(v2);
          vx *= f, vz *= f;
        }
      }
      // Speeding up, braking and turning all by the acceleration; a standing agent stays.
      if (want > 0.0f) {
        float dvx = vx - a.velocity.x, dvz = vz - a.velocity.z;
        const float dv = std::sqrt(dvx * dvx + dvz * dvz);
        const float most = std::max(a.params.acceleration, 0.0f) * dt;
        if (dv > most) dvx *= most / dv, dvz *= most / dv;
        vx = a.velocity.x + dvx, vz = a.velocity.z + dvz;
      } else {
        vx = vz = 0.0f;
      }
      a.velocity = Vec3{vx, 0.0f, vz};
      steerMove[k] = Vec2{vx * dt, vz * dt};
    }
    // Where everyone near stands after this step's moves, side by side for the collision pass.
    posX.resize(probes.size());
    posZ.resize(probes.size());
    float fastest = 0.0f;  // the longest move of the step, squared
    for (size_t k = 0; k < probes.size(); ++k) {
      const Vec3& at = agents.At(probes[k].slot).meshPos;
      posX[k] = at.x, posZ[k] = at.z;
      fastest = std::max(fastest, (probes[k].vx * probes[k].vx + probes[k].vz * probes[k].vz) * dt * dt);
    }
    for (int k : steerIndex) {
      posX[k] += steerMove[k].x, posZ[k] += steerMove[k].y;
      fastest = std::max(fastest, steerMove[k].x * steerMove[k].x + steerMove[k].y * steerMove[k].y);
    }
    // Only pairs that could touch after one step's moves (each at most the fastest's) are tested.
    const float slack = 2.0f * (std::sqrt(fastest) + 1e-3f);
    contactStart.resize(steerIndex.size() + 1);
    contactList.clear();
    for (size_t si = 0; si < steerIndex.size(); ++si) {
      const int k = steerIndex[si];
      contactStart[si] = static_cast<int>(contactList.size());
      ForNear(k, [&](int j) {
        const float reach = probes[k].radius + probes[j].radius + slack;
        const float dx = probes[j].x - probes[k].x, dz = probes[j].z - probes[k].z;
        if (dx * dx + dz * dz < reach * reach) contactList.push_back(j);
      });
    }
    contactStart[steerIndex.size()] = static_cast<int>(contactList.size());

    // Bodies left overlapping are pushed apart, each half the way when both are steered here.
    for (int pass = 0; pass < kCollisionPasses && !contactList.empty(); ++pass) {
      bool any = false;
      for (size_t si = 0; si < steerIndex.size(); ++si) {
        const int k = steerIndex[si];
        const float px = posX[k], pz = posZ[k], r = probes[k].radius;
        float mx = 0.0f, mz = 0.0f;
        for (int c = contactStart[si]; c < contactStart[si + 1]; ++c) {
          const int j = contactList[c];
          const float reach = r + probes[j].radius;
          float dx = px - posX[j], dz = pz - posZ[j];
          const float d2 = dx * dx + dz * dz;
          if (d2 >= reach * reach) continue;
          float d = std::sqrt(d2);
          const float gap = reach - d;
          if (d < 1e-4f) dx = k < j ? 1.0f : -1.0f, dz = 0.0f, d = 1.0f;
          const float push = gap * (probeSteered[j] ? 0.5f : 1.0f) / d;
          mx += dx * push, mz += dz * push;
          any = true;
        }
        steerMove[k] = Vec2{mx, mz};
      }
      if (!any) break;
      for (int k : steerIndex) posX[k] += steerMove[k].x, posZ[k] += steerMove[k].y;
    }
    for (int k : steerIndex) {
      Agent& a = agents.At(probes[k].slot);
      a.meshPos.x = posX[k], a.meshPos.z = posZ[k];
    }

    // Onto the mesh, along the path, arrivals and facing.
    const bool level = syncDistance >= kSyncDistance;
    for (int k : steerIndex) {
      const Probe& me = probes[k];
      Agent& a = agents.At(me.slot);
      const float mx = a.meshPos.x - me.x, mz = a.meshPos.z - me.z;
      const float moved = std::sqrt(mx * mx + mz * mz);
      dtCrowdAgent* ag = CrowdAgent(a);
      bool refresh = false;
      if (moved > 0.0f) {
        a.unsynced = true;
        a.sinceSync += moved;
        a.sinceLook += moved;
        if (!level || !InsidePoly(ag->corridor.getFirstPoly(), a.meshPos)) {
          const Vec3 want = a.meshPos;
          Sync(a, ag);  // slides along the mesh edge and moves the corridor on
          // Held back by the edge (a wall, an obstacle's corner): the corners seen from here may
          // differ, so it looks again, though not every step of a walk pressed along a wall.
          // Otherwise the corner it was heading for still leads on.
          if (dtVdist2DSqr(&want.x, &a.meshPos.x) > 1e-6f && a.sinceLook >= kSteerLookAgainHeld)
            refresh = true;
        }
      }
      if (a.hasPath && !a.stopped) {
        const float cx = a.corner.x - a.meshPos.x, cz = a.corner.z - a.meshPos.z;
        const float toCorner = std::sqrt(cx * cx + cz * cz);
        // Near its corner, or strayed far enough for the corners seen to change: look again.
        if (a.tail > 1e-4f && (toCorner <= std::max(moved, 0.05f) || a.sinceLook >= kSteerLookAgain))
          refresh = true;
        if (refresh) {
          Sync(a, ag);
          RefreshCorners(a, ag);
          const float rx = a.corner.x - a.meshPos.x, rz = a.corner.z - a.meshPos.z;
          a.remaining = std::sqrt(rx * rx + rz * rz) + a.tail;
        } else {
          a.remaining = toCorner + a.tail;
        }
        if (a.remaining <= ArriveDistance(a)) {
          Sync(a, ag);
          Arrive(a, ag);
        }
      }
      a.along = std::sqrt(a.velocity.x * a.velocity.x + a.velocity.z * a.velocity.z);
      a.position = a.meshPos - Vec3{0.0f, a.lift, 0.0f};
      if (a.along > kTurnMinSpeed) {
        const float want = std::atan2(a.velocity.x, a.velocity.z) * kRad2Deg;
        const float step = std::max(a.params.angularSpeed, 0.0f) * dt;
        a.yaw = WrapDegrees(a.yaw + std::clamp(ShortestTurn(a.yaw, want), -step, step));
      }
    }
    return static_cast<int>(steerIndex.size());
  }

  std::vector<int> steerIndex;
  std::vector<uint8_t> probeSteered;
  std::vector<Vec2> steerMove;
  std::vector<float> posX, posZ;  // per probe, during the collision pass
  std::vector<int> contactStart;  // per steered agent, where its possible contacts start
  std::vector<int> contactList;
  // Room for every step's lists, so that warm steps never allocate.
  void Reserve(size_t n) {
    for (auto* v : {&cellOrder, &probeCell, &nearStart, &steerIndex, &contactStart, &onTop})
      v->reserve(n + 1);
    posX.reserve(n);
    cellX.reserve(n);
    cellZ.reserve(n);
    posZ.reserve(n);
    contactList.reserve(n * 8);
    for (auto* v : {&meets, &probeMet, &probeSteered}) v->reserve(n);
    probes.reserve(n);
    steerMove.reserve(n);
    crowdSlots.reserve(n);
    aloneCrowdIndices.reserve(n);
  }

  std::array<dtPolyRef, kMaxPathPolys + 1> pathScratch{};
  std::vector<int> cellStart;  // per grid cell, where its agents start in cellOrder
  std::vector<int> cellFill;
  std::vector<int> cellOrder;  // probes, cell by cell
  std::vector<int> probeCell;
  std::vector<float> cellX, cellZ;  // probe positions in cellOrder
  std::vector<int> nearStart;       // per probe, where its neighbours start in nearList
  std::vector<int> nearList;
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

// ---- Bake input -----------------------------------------------------------------------------

void NavBakeInput::AddMesh(std::span<const Vec3> meshVertices, std::span<const uint32_t> meshIndices) {
  const auto base = static_cast<uint32_t>(vertices.size());
  vertices.insert(vertices.end(), meshVertices.begin(), meshVertices.end());
  for (uint32_t i : meshIndices) indices.push_back(base + i);
}

void NavBakeInput::AddBox(Vec3 center, Vec3 halfExtents, Quat rotation) {
  // The face whose outward normal points most upwards is the one walked on.
  int axis = 1;
  float sign = 1.0f;
  float best = -2.0f;
  for (int a = 0; a < 3; ++a) {
    Vec3 n{0.0f};
    n[a] = 1.0f;
    const float up = (rotation * n).y;
    if (up > best) best = up, axis = a, sign = 1.0f;
    if (-up > best) best = -up, axis = a, sign = -1.0f;
  }
  const int u = (axis + 1) % 3;
  const int v = (axis + 2) % 3;
  Vec3 quad[4];
  const float su[4] = {-1, 1, 1, -1};
  const float sv[4] = {-1, -1, 1, 1};
  for (int i = 0; i < 4; ++i) {
    Vec3 local{0.0f};
    local[axis] = sign * halfExtents[axis];
    local[u] = su[i] * halfExtents[u];
    local[v] = sv[i] * halfExtents[v];
    quad[i] = center + rotation * local;
  }
  // Recast reads a triangle as walkable when cross(b - a, c - a) points up.
  if (glm::cross(quad[1] - quad[0], quad[2] - quad[0]).y < 0.0f) std::swap(quad[1], quad[3]);
  const uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
  AddMesh(quad, idx);
}

void NavBakeInput::AddObstacle(Vec3 center, Vec3 halfExtents, Quat rotation) {
  obstacles.push_back({center, halfExtents, rotation});
}

// ---- World ----------------------------------------------------------------------------------

NavWorld::NavWorld() : state_(std::make_unique<State>()) {}
NavWorld::~NavWorld() = default;

// ---- Bake stages ----------------------------------------------------------------------------
// Each stage returns an empty string when it worked, else what went wrong.

namespace {

// The floors as Recast reads them, every obstacle's corners, and the bounds of both.
struct BakeGeometry {
  std::vector<float> verts;
  std::vector<int> tris;
  int vertCount = 0;
  int triCount = 0;
  std::vector<std::array<Vec3, 8>> boxes;
  float bmin[3] = {0, 0, 0};
  float bmax[3] = {0, 0, 0};
};

// What Recast's pipeline builds, stage by stage; each is freed once the next has what it needs.
struct BakeProducts {
  std::unique_ptr<rcHeightfield, HeightfieldDeleter> heightfield;
  std::unique_ptr<rcCompactHeightfield, CompactDeleter> compact;
  std::unique_ptr<rcPolyMesh, PolyMeshDeleter> polyMesh;
  std::unique_ptr<rcPolyMeshDetail, DetailDeleter> detail;
};

struct DetourProducts {
  std::unique_ptr<dtNavMesh, NavMeshDeleter> mesh;
  std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
  std::unique_ptr<dtCrowd, CrowdDeleter> crowd;
};

std::string RecastError(const BakeContext& ctx, const char* step) {
  return std::string(step) + (ctx.firstError.empty() ? std::string() : ": " + ctx.firstError);
}

// Floors count as seen from above: any triangle facing down is turned over. The bounds are the
// floors' footprint and every height a floor or an obstacle reaches.
BakeGeometry GatherInput(const NavBakeInput& input) {
  const NavBakeSettings& s = input.settings;
  BakeGeometry g;
  g.vertCount = static_cast<int>(input.vertices.size());
  g.verts.reserve(input.vertices.size() * 3);
  for (const Vec3& v : input.vertices) g.verts.insert(g.verts.end(), {v.x, v.y, v.z});
  g.tris.assign(input.indices.begin(), input.indices.end());
  g.triCount = static_cast<int>(g.tris.size() / 3);
  for (int t = 0; t < g.triCount; ++t) {
    const Vec3 a = input.vertices[g.tris[t * 3]], b = input.vertices[g.tris[t * 3 + 1]],
               c = input.vertices[g.tris[t * 3 + 2]];
    if (glm::cross(b - a, c - a).y < 0.0f) std::swap(g.tris[t * 3 + 1], g.tris[t * 3 + 2]);
  }
  rcCalcBounds(g.verts.data(), g.vertCount, g.bmin, g.bmax);
  g.boxes.reserve(input.obstacles.size());
  for (const NavObstacleBox& box : input.obstacles) {
    g.boxes.push_back(BoxCorners(box));
    for (const Vec3& c : g.boxes.back())
      g.bmin[1] = std::min(g.bmin[1], c.y), g.bmax[1] = std::max(g.bmax[1], c.y);
  }
  g.bmin[0] -= s.cellSize, g.bmin[2] -= s.cellSize;
  g.bmax[0] += s.cellSize, g.bmax[2] += s.cellSize;
  g.bmin[1] -= s.cellHeight;
  g.bmax[1] += s.agentHeight;
  return g;
}

// The settings in Recast's cells, over the geometry's bounds; refused when the grid would be
// too large for one tile.
std::string MakeConfig(const NavBakeSettings& s, const BakeGeometry& g, rcConfig& cfg) {
  cfg = rcConfig{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
  cfg.maxEdgeLen = static_cast<int>(s.maxEdgeLength / s.cellSize);
  cfg.maxSimplificationError = s.maxEdgeError;
  cfg.minRegionArea = static_cast<int>(rcSqr(s.minRegionSize / s.cellSize));
  cfg.mergeRegionArea = static_cast<int>(rcSqr(s.mergeRegionSize / s.cellSize));
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0.0f : s.cellSize * s.detailSampleDistance;
  cfg.detailSampleMaxError = s.cellHeight * s.detailSampleMaxError;
  rcVcopy(cfg.bmin, g.bmin);
  rcVcopy(cfg.bmax, g.bmax);
  // Counted in double before Recast counts them in int: a span of billions of cells would wrap
  // to a negative count that passes the limit and then asks for a heightfield of exabytes.
  const double cellsX = (double(g.bmax[0]) - g.bmin[0]) / s.cellSize;
  const double cellsZ = (double(g.bmax[2]) - g.bmin[2]) / s.cellSize;
  if (!(cellsX <= kMaxGridCells) || !(cellsZ <= kMaxGridCells))
    return "the floors span " + std::to_string(std::llround(std::min(cellsX, 1e18))) + " x " +
           std::to_string(std::llround(std::min(cellsZ, 1e18))) + " cells, past " +
           std::to_string(kMaxGridCells) + "; use a larger cell size";
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  if ((g.bmax[1] - g.bmin[1]) / s.cellHeight > RC_SPAN_MAX_HEIGHT)
    return "the geometry is too tall for the cell height";
  return {};
}

// Floors as walkable spans, obstacles as solid ones, then ledges and low head room filtered out.
std::string Rasterize(BakeContext& ctx, const rcConfig& cfg, const BakeGeometry& g, BakeProducts& out) {
  out.heightfield.reset(rcAllocHeightfield());
  if (!out.heightfield ||
      !rcCreateHeightfield(&ctx, *out.heightfield, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return RecastError(ctx, "could not create the heightfield");
  rcHeightfield& hf = *out.heightfield;
  std::vector<unsigned char> areas(static_cast<size_t>(g.triCount), RC_NULL_AREA);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, g.verts.data(), g.vertCount, g.tris.data(),
                          g.triCount, areas.data());
  if (!rcRasterizeTriangles(&ctx, g.verts.data(), g.vertCount, g.tris.data(), areas.data(), g.triCount, hf,
                            cfg.walkableClimb))
    return RecastError(ctx, "could not rasterize the floors");

  // Obstacles are solid: their spans cover the floor they stand on and are never walkable.
  static constexpr int kBoxTris[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                       2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
  static constexpr unsigned char kSolid[12] = {RC_NULL_AREA};
  for (const auto& corners : g.boxes) {
    if (!rcRasterizeTriangles(&ctx, &corners[0].x, 8, kBoxTris, kSolid, 12, hf, cfg.walkableClimb))
      return RecastError(ctx, "could not rasterize an obstacle");
  }

  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, hf);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, hf);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, hf);
  return {};
}

// The open spans, every obstacle's footprint carved, eroded by the agent radius and split into
// regions.
std::string CarveAndFilter(BakeContext& ctx, const rcConfig& cfg, const NavBakeSettings& s,
                           const BakeGeometry& g, BakeProducts& out) {
  out.compact.reset(rcAllocCompactHeightfield());
  if (!out.compact ||
      !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *out.heightfield, *out.compact))
    return RecastError(ctx, "could not build the compact heightfield");
  out.heightfield.reset();
  rcCompactHeightfield& chf = *out.compact;

  // A box lower than the climb height merges into the floor as a step; carve its footprint
  // anyway, before erosion so agents keep their radius from it like from any wall.
  for (const auto& corners : g.boxes) {
    float lo = corners[0].y, hi = corners[0].y;
    for (const Vec3& c : corners) lo = std::min(lo, c.y), hi = std::max(hi, c.y);
    const std::vector<float> hull = FootprintHull(corners);
    if (hull.size() >= 9)
      // The box's top rasterizes up to a cell above its true height.
      rcMarkConvexPolyArea(&ctx, hull.data(), static_cast<int>(hull.size() / 3), lo - s.agentMaxClimb,
                           hi + 1.5f * s.cellHeight, RC_NULL_AREA, chf);
  }

  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, chf))
    return RecastError(ctx, "could not erode the walkable area");
  if (!rcBuildDistanceField(&ctx, chf)) return RecastError(ctx, "could not build the distance field");
  if (!rcBuildRegions(&ctx, chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
    return RecastError(ctx, "could not build regions");
  return {};
}

// Contours, polygons (every one flagged walkable) and the height detail.
std::string BuildPolygons(BakeContext& ctx, const rcConfig& cfg, BakeProducts& out) {
  std::unique_ptr<rcContourSet, ContourDeleter> cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, *out.compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
    return RecastError(ctx, "could not build contours");
  if (cset->nconts == 0)
    return "no walkable area is left (floors narrower than the agent, or covered by obstacles)";

  out.polyMesh.reset(rcAllocPolyMesh());
  if (!out.polyMesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *out.polyMesh))
    return RecastError(ctx, "could not build polygons");
  out.detail.reset(rcAllocPolyMeshDetail());
  if (!out.detail || !rcBuildPolyMeshDetail(&ctx, *out.polyMesh, *out.compact, cfg.detailSampleDist,
                                            cfg.detailSampleMaxError, *out.detail))
    return RecastError(ctx, "could not build the height detail");
  rcPolyMesh& pmesh = *out.polyMesh;
  if (pmesh.npolys == 0) return "no walkable polygon came out of the bake";
  if (pmesh.nverts >= 0xffff) return "too many mesh vertices for one tile; use a larger cell size";

  // Recast leaves flags at 0 and the query filter rejects those polygons: mark every one walkable.
  for (int i = 0; i < pmesh.npolys; ++i) {
    pmesh.flags[i] = kWalkFlag;
    pmesh.areas[i] = kGroundArea;
  }
  return {};
}

// Detour's mesh and the query on it.
std::string BuildDetour(const rcConfig& cfg, const NavBakeSettings& s, const BakeProducts& in,
                        DetourProducts& out) {
  const rcPolyMesh& pmesh = *in.polyMesh;
  const rcPolyMeshDetail& dmesh = *in.detail;
  dtNavMeshCreateParams params{};
  params.verts = pmesh.verts;
  params.vertCount = pmesh.nverts;
  params.polys = pmesh.polys;
  params.polyAreas = pmesh.areas;
  params.polyFlags = pmesh.flags;
  params.polyCount = pmesh.npolys;
  params.nvp = pmesh.nvp;
  params.detailMeshes = dmesh.meshes;
  params.detailVerts = dmesh.verts;
  params.detailVertsCount = dmesh.nverts;
  params.detailTris = dmesh.tris;
  params.detailTriCount = dmesh.ntris;
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentMaxClimb;
  rcVcopy(params.bmin, pmesh.bmin);
  rcVcopy(params.bmax, pmesh.bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int dataSize = 0;
  if (!dtCreateNavMeshData(&params, &data, &dataSize)) return "could not pack the navigation mesh";

  out.mesh.reset(dtAllocNavMesh());
  if (!out.mesh) {
    dtFree(data);
    return "out of memory for the navigation mesh";
  }
  if (dtStatusFailed(out.mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
    dtFree(data);
    return "could not initialise the navigation mesh";
  }
  out.query.reset(dtAllocNavMeshQuery());
  if (!out.query || dtStatusFailed(out.query->init(out.mesh.get(), kQueryNodes)))
    return "could not initialise the mesh query";
  return {};
}

// The crowd on the mesh, with its avoidance levels.
std::string SetUpCrowd(const NavBakeSettings& s, DetourProducts& out) {
  out.crowd.reset(dtAllocCrowd());
  // The crowd sizes its neighbour grid's cells at three times the radius it is given, and every
  // neighbour search spans the separation range (six radii): given twice the radius, a search
  // reads 3 x 3 cells instead of 5 x 5. The radius also widens its snap boxes, which is harmless.
  if (!out.crowd || !out.crowd->init(s.maxAgents, 2.0f * CrowdMaxRadius(s), out.mesh.get()))
    return "could not initialise the crowd";

  // Avoidance levels from cheap to thorough; each samples more candidate velocities per agent.
  dtObstacleAvoidanceParams avoid = *out.crowd->getObstacleAvoidanceParams(0);
  const unsigned char levels[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
  for (int i = 0; i < 4; ++i) {
    avoid.velBias = 0.5f;
    avoid.adaptiveDivs = levels[i][0];
    avoid.adaptiveRings = levels[i][1];
    avoid.adaptiveDepth = levels[i][2];
    out.crowd->setObstacleAvoidanceParams(i, &avoid);
  }
  return {};
}

// How far the mesh sits above the floor it came from, per polygon (voxel tops round up), and
// whether the mesh is level enough for agents walking alone to sync seldom.
void MeasureLift(const dtNavMesh& mesh, const dtNavMeshQuery& query, const NavBakeInput& input,
                 const BakeGeometry& g, std::vector<float>& polyLift, float& syncDistance) {
  const NavBakeSettings& s = input.settings;
  const dtMeshTile* tile = mesh.getTile(0);
  const dtPolyRef base = mesh.getPolyRefBase(tile);
  float lowest = tile->header->vertCount > 0 ? tile->verts[1] : 0.0f, highest = lowest;
  for (int i = 0; i < tile->header->vertCount; ++i)
    lowest = std::min(lowest, tile->verts[i * 3 + 1]), highest = std::max(highest, tile->verts[i * 3 + 1]);
  for (int i = 0; i < tile->header->detailVertCount; ++i)
    lowest = std::min(lowest, tile->detailVerts[i * 3 + 1]),
    highest = std::max(highest, tile->detailVerts[i * 3 + 1]);
  syncDistance = highest - lowest <= 2.0f * s.cellHeight ? kSyncDistance : kSyncDistanceUneven;
  polyLift.assign(static_cast<size_t>(tile->header->polyCount), 0.0f);
  const std::vector<int>& tris = g.tris;
  for (int i = 0; i < tile->header->polyCount; ++i) {
    const dtPoly& poly = tile->polys[i];
    float centre[3] = {0, 0, 0};
    for (int k = 0; k < poly.vertCount; ++k) dtVadd(centre, centre, &tile->verts[poly.verts[k] * 3]);
    dtVscale(centre, centre, 1.0f / poly.vertCount);
    float navH = 0.0f;
    if (dtStatusFailed(query.getPolyHeight(base | static_cast<dtPolyRef>(i), centre, &navH))) continue;
    float best = -1.0f;
    for (int t = 0; t < g.triCount; ++t) {
      const std::optional<float> h = HeightOver(input.vertices[tris[t * 3]], input.vertices[tris[t * 3 + 1]],
                                                input.vertices[tris[t * 3 + 2]], centre[0], centre[2]);
      if (!h) continue;
      const float lift = navH - *h;
      if (lift < -0.01f || lift > 2.0f * s.cellHeight + 0.01f) continue;
      if (best < 0.0f || lift < best) best = std::max(lift, 0.0f);
    }
    polyLift[i] = std::max(best, 0.0f);
  }
}

}  // namespace

bool NavWorld::Bake(const NavBakeInput& input) {
  State& st = *state_;
  st.error.clear();
  const NavBakeSettings& s = input.settings;
  std::string bad = CheckInput(input);
  const BakeGeometry geometry = bad.empty() ? GatherInput(input) : BakeGeometry{};
  rcConfig cfg{};
  BakeContext ctx;
  BakeProducts recast;
  DetourProducts detour;
  if (bad.empty()) bad = MakeConfig(s, geometry, cfg);
  if (bad.empty()) bad = Rasterize(ctx, cfg, geometry, recast);
  if (bad.empty()) bad = CarveAndFilter(ctx, cfg, s, geometry, recast);
  if (bad.empty()) bad = BuildPolygons(ctx, cfg, recast);
  if (bad.empty()) bad = BuildDetour(cfg, s, recast, detour);
  if (bad.empty()) bad = SetUpCrowd(s, detour);
  if (!bad.empty()) {
    st.error = "navigation bake failed: " + bad;
    return false;
  }

  // Swap in the new mesh: the old crowd goes first, it points into the old mesh.
  st.agents.ForEachLive([](SlotId, Agent& a) { a.crowdIndex = -1; });
  st.crowd.reset();
  st.query = std::move(detour.query);
  st.mesh = std::move(detour.mesh);
  st.crowd = std::move(detour.crowd);
  st.settings = s;
  MeasureLift(*st.mesh, *st.query, input, geometry, st.polyLift, st.syncDistance);

  baked_ = true;
  st.agents.ForEachLive([&](SlotId, Agent& a) {
    if (a.enabled) st.Place(a, a.position);
  });
  return true;
}

const std::string& NavWorld::lastError() const { return state_->error; }

int NavWorld::polygonCount() const {
  if (!state_->mesh) return 0;
  const dtMeshTile* tile = static_cast<const dtNavMesh*>(state_->mesh.get())->getTile(0);
  return tile && tile->header ? tile->header->polyCount : 0;
}

std::optional<Vec3> NavWorld::SamplePosition(Vec3 point) const {
  float pt[3];
  const dtPolyRef ref = state_->Nearest(point, pt);
  if (!ref) return std::nullopt;
  return ToVec(pt) - Vec3{0.0f, state_->Lift(ref), 0.0f};
}

// ---- Agents ---------------------------------------------------------------------------------

NavAgentId NavWorld::AddAgent(Vec3 position, const NavAgentParams& params) {
  State& st = *state_;
  const NavAgentId id = st.agents.Acquire();
  Agent& a = st.agents.At(id.index);
  a.enabled = true;
  a.params = State::Checked(params, NavAgentParams{});
  a.position = position;
  st.Place(a, position);
  st.avoiders += a.params.avoidance != NavAvoidance::None;
  st.crowdLevel += a.params.avoidance > NavAvoidance::Low;
  st.Reserve(st.agents.capacity());
  return id;
}

void NavWorld::RemoveAgent(NavAgentId id) {
  State& st = *state_;
  Agent* a = st.Get(id);
  if (!a) return;
  st.Unplace(*a);
  st.avoiders -= a->params.avoidance != NavAvoidance::None;
  st.crowdLevel -= a->params.avoidance > NavAvoidance::Low;
  st.agents.Release(id);
}

bool NavWorld::IsValid(NavAgentId id) const { return state_->Get(id) != nullptr; }
int NavWorld::agentCount() const { return static_cast<int>(state_->agents.liveCount()); }

bool NavWorld::SetAgentEnabled(NavAgentId id, bool enabled, Vec3 currentPosition) {
  State& st = *state_;
  Agent* a = st.Get(id);
  if (!a) return false;
  if (!enabled) {
    st.Unplace(*a);
    a->enabled = false;
    return true;
  }
  if (a->enabled && a->crowdIndex >= 0) return true;
  a->enabled = true;
  a->position = currentPosition;
  return st.Place(*a, currentPosition);
}

bool NavWorld::IsAgentEnabled(NavAgentId id) const {
  const Agent* a = state_->Get(id);
  return a && a->enabled;
}

bool NavWorld::IsOnNavMesh(NavAgentId id) const {
  const Agent* a = state_->Get(id);
  return a && a->crowdIndex >= 0;
}

const NavAgentParams* NavWorld::Params(NavAgentId id) const {
  const Agent* a = state_->Get(id);
  return a ? &a->params : nullptr;
}

void NavWorld::SetParams(NavAgentId id, const NavAgentParams& given) {
  State& st = *state_;
  Agent* a = st.Get(id);
  if (!a) return;
  const NavAgentParams params = State::Checked(given, a->params);
  st.avoiders += (params.avoidance != NavAvoidance::None) - (a->params.avoidance != NavAvoidance::None);
  st.crowdLevel += (params.avoidance > NavAvoidance::Low) - (a->params.avoidance > NavAvoidance::Low);
  a->params = params;
  if (a->crowdIndex >= 0) {
    const dtCrowdAgentParams cp = st.CrowdParams(*a);
    st.crowd->updateAgentParameters(a->crowdIndex, &cp);
  }
}

void NavWorld::SetSpeed(NavAgentId id, float speed) {
  if (const NavAgentParams* p = Params(id)) {
    NavAgentParams q = *p;
    q.speed = speed;
    SetParams(id, q);
  }
}

void NavWorld::SetAcceleration(NavAgentId id, float acceleration) {
  if (const NavAgentParams* p = Params(id)) {
    NavAgentParams q = *p;
    q.acceleration = acceleration;
    SetParams(id, q);
  }
}

void NavWorld::SetAngularSpeed(NavAgentId id, float degreesPerSecond) {
  if (Agent* a = state_->Get(id))
    a->params.angularSpeed = State::Checked({.angularSpeed = degreesPerSecond}, a->params).angularSpeed;
}

void NavWorld::SetStoppingDistance(NavAgentId id, float distance) {
  if (Agent* a = state_->Get(id))
    a->params.stoppingDistance = State::Checked({.stoppingDistance = distance}, a->params).stoppingDistance;
}

void NavWorld::SetRadius(NavAgentId id, float radius) {
  if (const NavAgentParams* p = Params(id)) {
    NavAgentParams q = *p;
    q.radius = radius;
    SetParams(id, q);
  }
}

bool NavWorld::SetDestination(NavAgentId id, Vec3 point) {
  State& st = *state_;
  Agent* a = st.Get(id);
  if (!a || a->crowdIndex < 0) return false;
  dtCrowdAgent* ag = st.CrowdAgent(*a);
  if (ag->state != DT_CROWDAGENT_STATE_WALKING) return false;
  if (a->alone) st.Sync(*a, ag);
  float target[3];
  const dtPolyRef targetRef = st.Nearest(point, target);
  if (!targetRef) return false;

  dtPolyRef path[kMaxPathPolys];
  int npath = 0;
  const dtStatus status = st.query->findPath(ag->corridor.getFirstPoly(), targetRef, ag->npos, target,
                                             &st.filter, path, &npath, kMaxPathPolys);
  // A partial path ends somewhere else: the target lies on a part of the mesh not reachable.
  if (dtStatusFailed(status) || npath == 0 || path[npath - 1] != targetRef) return false;

  // Hand the finished path to the crowd as its own path request would on completion.
  ag->corridor.setCorridor(target, path, npath);
  ag->boundary.reset();
  ag->partial = false;
  ag->targetRef = targetRef;
  dtVcopy(ag->targetPos, target);
  ag->targetPathqRef = DT_PATHQ_INVALID;
  ag->targetReplan = false;
  ag->targetReplanTime = 0.0f;
  ag->targetState = DT_CROWDAGENT_TARGET_VALID;
  ag->ncorners = 0;

  a->destination = ToVec(target) - Vec3{0.0f, st.Lift(targetRef), 0.0f};
  a->hasPath = true;
  a->remaining = st.PathLeft(ag, false);
  if (a->remaining <= st.ArriveDistance(*a)) st.Arrive(*a, ag);
  if (a->alone && a->hasPath) st.RefreshCorners(*a, ag);
  st.SteerFinalApproach(*a);
  return true;
}

Vec3 NavWorld::Destination(NavAgentId id) const {
  const Agent* a = state_->Get(id);
  return a ? a->destination : Vec3{0.0f};
}

bool NavWorld::HasPath(NavAgentId id) const {
  const Agent* a = state_->Get(id);
  return a && a->hasPath;
}

float NavWorld::RemainingDistance(NavAgentId id) const {
  const Agent* a = state_->Get(id);
  return a && a->hasPath ? a->remaining : 0.0f;
}

void NavWorld::Stop(NavAgentId id) {
  State& st = *state_;
  Agent* a = st.Get(id);
  if (!a || a->crowdIndex < 0) return;
  dtCrowdAgent* ag = st.CrowdAgent(*a);
  if (a->alone) st.Sync(*a, ag);
  st.Arrive(*a, ag);
  a->along = 0.0f;
}

void NavWorld::SetStopped(NavAgentId id, bool stopped) {
  State& st = *state_;
  Agent* a = st.Get(id);
  if (!a || a->stopped == stopped) return;
  a->stopped = stopped;
  if (a->crowdIndex < 0) return;
  const dtCrowdAgentParams cp = st.CrowdParams(*a);
  st.crowd->updateAgentParameters(a->crowdIndex, &cp);
  if (stopped) {
    st.Halt(st.CrowdAgent(*a));
    a->velocity = Vec3{0.0f};
  }
}

bool NavWorld::IsStopped(NavAgentId id) const {
  const Agent* a = state_->Get(id);
  return a && a->stopped;
}

Vec3 NavWorld::Position(NavAgentId id) const {
  const Agent* a = state_->Get(id);
  return a ? a->position : Vec3{0.0f};
}

bool NavWorld::Pose(NavAgentId id, Vec3& position, float& yaw) const {
  const Agent* a = state_->Get(id);
  if (!a || a->crowdIndex < 0) return false;
  position = a->position;
  yaw = a->yaw;
  return true;
}

Vec3 NavWorld::Velocity(NavAgentId id) const {
  const Agent* a = state_->Get(id);
  return a ? a->velocity : Vec3{0.0f};
}

float NavWorld::Yaw(NavAgentId id) const {
  const Agent* a = state_->Get(id);
  return a ? a->yaw : 0.0f;
}

Vec3 NavWorld::Forward(NavAgentId id) const {
  const float r = Yaw(id) * kDeg2Rad;
  return {std::sin(r), 0.0f, std::cos(r)};
}

void NavWorld::SetYaw(NavAgentId id, float degrees) {
  if (Agent* a = state_->Get(id)) a->yaw = WrapDegrees(degrees);
}

bool NavWorld::Warp(NavAgentId id, Vec3 position) {
  State& st = *state_;
  Agent* a = st.Get(id);
  if (!a || !a->enabled || !st.crowd) return false;
  float pt[3];
  if (!st.Nearest(position, pt)) return false;
  st.Unplace(*a);
  return st.Place(*a, position);
}

void NavWorld::Update(float dt) {
  State& st = *state_;
  if (!st.crowd || !(dt > 0.0f)) return;
  // Who walks alone this step: the crowd's steering is only worth its cost where agents meet,
  // and agents at the lowest avoidance are steered round each other without it.
  const bool anyMeet = st.avoiders > 0 && st.FindMeetings();
  if (anyMeet && st.crowdLevel > 0) [[unlikely]]
    st.PartAgentsOnTop();
  st.crowdSlots.clear();
  for (uint32_t i = 1; i < st.agents.capacity(); ++i) {
    if (!st.agents.IsLiveIndex(i)) continue;
    Agent& a = st.agents.At(i);
    if (a.crowdIndex < 0) continue;
    const bool meets = anyMeet && st.meets[i];
    const bool byCrowd = meets && a.params.avoidance > NavAvoidance::Low;
    if (!a.alone) {
      dtCrowdAgent* ag = st.CrowdAgent(a);
      if (byCrowd || ag->state != DT_CROWDAGENT_STATE_WALKING) {
        st.crowdSlots.push_back(i);
        continue;
      }
      st.BeginAlone(a, ag);
    } else if (byCrowd) {
      st.EndAlone(a, st.CrowdAgent(a));
      st.crowdSlots.push_back(i);
      continue;
    }
    if (meets) continue;  // steered round the others below
    if (a.steered) {
      // Back on its own: walk on from where the steering left it, towards corners seen from there.
      a.steered = false;
      dtCrowdAgent* ag = st.CrowdAgent(a);
      st.Sync(a, ag);
      if (a.hasPath) st.RefreshCorners(a, ag);
    }
    st.StepAlone(a, dt);
    a.position = a.meshPos - Vec3{0.0f, a.lift, 0.0f};
    // Straight legs: the facing turns towards the leg's heading, no trigonometry per step.
    if (a.yaw != a.heading && a.along > kTurnMinSpeed) {
      const float turn = ShortestTurn(a.yaw, a.heading);
      const float step = std::max(a.params.angularSpeed, 0.0f) * dt;
      a.yaw = std::fabs(turn) <= step ? a.heading : WrapDegrees(a.yaw + std::copysign(step, turn));
      if (std::fabs(ShortestTurn(a.yaw, a.heading)) < 1e-4f) a.yaw = a.heading;
    }
  }
  const int inCrowd = static_cast<int>(st.crowdSlots.size());
  if (inCrowd > 0) {
    // Every agent walking alone is left out of the crowd's step, and out of every crowd agent's
    // neighbours (none is near enough); the crowd still has it walking on the mesh.
    st.aloneCrowdIndices.clear();
    for (uint32_t i = 1; i < st.agents.capacity(); ++i) {
      if (!st.agents.IsLiveIndex(i)) continue;
      const Agent& a = st.agents.At(i);
      if (a.crowdIndex >= 0 && a.alone) st.aloneCrowdIndices.push_back(a.crowdIndex);
    }
    for (int idx : st.aloneCrowdIndices) st.crowd->getEditableAgent(idx)->active = false;
    st.crowd->update(dt, nullptr);
    for (int idx : st.aloneCrowdIndices) st.crowd->getEditableAgent(idx)->active = true;
  }
  st.crowdSteered = inCrowd + (anyMeet ? st.SteerMeetings(dt) : 0);

  for (uint32_t i : st.crowdSlots) {
    Agent& a = st.agents.At(i);
    dtCrowdAgent* ag = st.CrowdAgent(a);
    if (a.hasPath && ag->targetState == DT_CROWDAGENT_TARGET_FAILED) {
      a.hasPath = false;
      a.remaining = 0.0f;
      st.SteerFinalApproach(a);
    }
    if (a.hasPath && !a.stopped) {
      a.remaining = st.PathLeft(ag, true);
      if (a.remaining <= st.ArriveDistance(a)) st.Arrive(a, ag);
      st.SteerFinalApproach(a);
    }
    a.velocity = ToVec(ag->vel);
    a.meshPos = ToVec(ag->npos);
    a.lift = st.Lift(ag->corridor.getFirstPoly());
    a.position = a.meshPos - Vec3{0.0f, a.lift, 0.0f};
    const float speed = std::sqrt(a.velocity.x * a.velocity.x + a.velocity.z * a.velocity.z);
    if (speed > kTurnMinSpeed) {
      const float want = std::atan2(a.velocity.x, a.velocity.z) * kRad2Deg;
      const float step = std::max(a.params.angularSpeed, 0.0f) * dt;
      a.yaw = WrapDegrees(a.yaw + std::clamp(ShortestTurn(a.yaw, want), -step, step));
    }
  }
}

bool NavWorld::IsSteeredByCrowd(NavAgentId id) const {
  const Agent* a = state_->Get(id);
  return a && a->crowdIndex >= 0 && (!a->alone || a->steered);
}

int NavWorld::crowdSteeredCount() const { return state_->crowdSteered; }

}  // namespace engine

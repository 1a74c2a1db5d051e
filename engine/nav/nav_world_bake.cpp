#include "engine/nav/nav_world_state.hpp"

namespace engine {
namespace {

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
  st.agents.ForEachLive([](NavAgentId, Agent& a) { a.crowdIndex = -1; });
  st.crowd.reset();
  st.query = std::move(detour.query);
  st.mesh = std::move(detour.mesh);
  st.crowd = std::move(detour.crowd);
  st.settings = s;
  MeasureLift(*st.mesh, *st.query, input, geometry, st.polyLift, st.syncDistance);

  baked_ = true;
  st.agents.ForEachLive([&](NavAgentId, Agent& a) {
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

bool NavWorld::FirstTurn(Vec3 from, Vec3 to, float beyond, Vec3& turn) const {
  const State& st = *state_;
  float start[3], end[3];
  const dtPolyRef startRef = st.Nearest(from, start);
  const dtPolyRef endRef = st.Nearest(to, end);
  if (!startRef || !endRef) return false;
  dtPolyRef path[kMaxPathPolys];
  int npath = 0;
  if (dtStatusFailed(
          st.query->findPath(startRef, endRef, start, end, &st.filter, path, &npath, kMaxPathPolys)) ||
      npath == 0)
    return false;
  // A partial path ends at the polygon nearest the target: the way leads as close as it goes.
  if (path[npath - 1] != endRef) st.query->closestPointOnPoly(path[npath - 1], end, end, nullptr);
  float corners[kMaxCorners * 3];
  unsigned char flags[kMaxCorners];
  dtPolyRef refs[kMaxCorners];
  int count = 0;
  if (dtStatusFailed(
          st.query->findStraightPath(start, end, path, npath, corners, flags, refs, &count, kMaxCorners)) ||
      count == 0)
    return false;
  // The first corner is where the walk starts.
  for (int i = 1; i < count; ++i) {
    const Vec3 corner = ToVec(&corners[3 * i]) - Vec3{0.0f, st.Lift(refs[i] ? refs[i] : endRef), 0.0f};
    const float dx = corner.x - from.x, dz = corner.z - from.z;
    if (i == count - 1 || dx * dx + dz * dz > beyond * beyond) {
      turn = corner;
      return true;
    }
  }
  turn = ToVec(end) - Vec3{0.0f, st.Lift(endRef), 0.0f};
  return true;
}

// ---- Agents ---------------------------------------------------------------------------------

}  // namespace engine

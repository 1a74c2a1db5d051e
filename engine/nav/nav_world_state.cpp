#include "engine/nav/nav_world_state.hpp"

namespace engine {

NavAgentParams NavWorld::State::Checked(NavAgentParams p, const NavAgentParams& was) {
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

float NavWorld::State::Lift(dtPolyRef ref) const {
  if (!ref) return 0.0f;
  const unsigned int ip = mesh->decodePolyIdPoly(ref);
  return ip < polyLift.size() ? polyLift[ip] : 0.0f;
}

dtPolyRef NavWorld::State::Nearest(Vec3 p, float* out) const {
  if (!query) return 0;
  dtPolyRef ref = 0;
  const float* ext = &settings.snapHalfExtents.x;
  if (dtStatusFailed(query->findNearestPoly(&p.x, ext, &filter, &ref, out))) return 0;
  return ref;
}

dtCrowdAgent* NavWorld::State::CrowdAgent(const Agent& a) const {
  return a.crowdIndex >= 0 ? crowd->getEditableAgent(a.crowdIndex) : nullptr;
}

float NavWorld::State::CrowdRadius(const NavAgentParams& p) const {
  return std::clamp(p.radius, 0.01f, CrowdMaxRadius(settings));
}

dtCrowdAgentParams NavWorld::State::CrowdParams(const Agent& a) const {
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

void NavWorld::State::Halt(dtCrowdAgent* ag) {
  dtVset(ag->vel, 0, 0, 0);
  dtVset(ag->nvel, 0, 0, 0);
  dtVset(ag->dvel, 0, 0, 0);
}

bool NavWorld::State::Place(Agent& a, Vec3 position) {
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

void NavWorld::State::Unplace(Agent& a) {
  if (a.crowdIndex >= 0) crowd->removeAgent(a.crowdIndex);
  a.crowdIndex = -1;
  a.alone = false;
  a.unsynced = false;
  a.hasPath = false;
  a.remaining = 0.0f;
  a.velocity = Vec3{0.0f};
}

float NavWorld::State::PathLeft(dtCrowdAgent* ag, bool trustCrowdCorners) {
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

void NavWorld::State::SteerFinalApproach(Agent& a) {
  const bool on = a.hasPath && a.remaining < 3.0f * CrowdRadius(a.params);
  if (a.finalApproach == on) return;
  a.finalApproach = on;
  const dtCrowdAgentParams cp = CrowdParams(a);
  crowd->updateAgentParameters(a.crowdIndex, &cp);
}

void NavWorld::State::Arrive(Agent& a, dtCrowdAgent* ag) {
  crowd->resetMoveTarget(a.crowdIndex);
  ag->corridor.reset(ag->corridor.getFirstPoly(), ag->npos);
  Halt(ag);
  a.hasPath = false;
  a.remaining = 0.0f;
  a.velocity = Vec3{0.0f};
  SteerFinalApproach(a);
}

void NavWorld::State::Sync(Agent& a, dtCrowdAgent* ag) {
  a.sinceSync = 0.0f;
  if (!a.unsynced) return;
  a.unsynced = false;
  a.legLeft = -1.0f;
  if (!MoveAlongCorridor(a, ag)) ag->corridor.movePosition(&a.meshPos.x, query.get(), &filter);
  dtVcopy(ag->npos, ag->corridor.getPos());
  a.meshPos = ToVec(ag->npos);
  a.lift = Lift(ag->corridor.getFirstPoly());
}

bool NavWorld::State::OverPoly(const dtMeshTile* tile, const dtPoly& poly, const Vec3& p) const {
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

bool NavWorld::State::MoveAlongCorridor(Agent& a, dtCrowdAgent* ag) {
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

void NavWorld::State::RefreshCorners(Agent& a, dtCrowdAgent* ag) {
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
    if (!(flags[n - 1] & DT_STRAIGHTPATH_END)) tail += dtVdist(&verts[(n - 1) * 3], ag->corridor.getTarget());
    a.tail = tail;
  }
  const float dx = a.corner.x - a.meshPos.x, dz = a.corner.z - a.meshPos.z;
  if (dx * dx + dz * dz > 1e-8f) a.heading = WrapDegrees(std::atan2(dx, dz) * kRad2Deg);
}

void NavWorld::State::BeginAlone(Agent& a, dtCrowdAgent* ag) {
  a.alone = true;
  a.unsynced = false;
  a.sinceSync = 0.0f;
  a.along = std::sqrt(ag->vel[0] * ag->vel[0] + ag->vel[2] * ag->vel[2]);
  if (a.hasPath) RefreshCorners(a, ag);
}

void NavWorld::State::EndAlone(Agent& a, dtCrowdAgent* ag) {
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

void NavWorld::State::StepAlone(Agent& a, float dt) {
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

bool NavWorld::State::Meet(const Probe& a, const Probe& b) {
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

bool NavWorld::State::FindMeetings() {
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

  float widest = 0.0f;
  for (const Probe& p : probes) widest = std::max(widest, p.range);
  const float reach = widest * kLeaveCrowdFactor;
  if (CandidatesStale(reach)) BuildCandidates(reach);

  // Each probe's candidates hold everyone within its reach now (see BuildCandidates): only the
  // exact range and the meeting are tested here, in one short run per probe.
  // The range test is sifted without branches too; the meeting test then reads the few left.
  const int* const from = candidateStart.data();
  const int* const list = candidateList.data();
  nearList.resize(static_cast<size_t>(from[n]));
  int* const near = nearList.data();
  int q = 0;
  for (size_t k = 0; k < n; ++k) {
    const Probe& a = probes[k];
    const int first = q;
    for (int c = from[k]; c < from[k + 1]; ++c) {
      const int j = list[c];
      const Probe& b = probes[j];
      const float range = std::max(a.range, b.range) * kLeaveCrowdFactor;
      const float dx = b.x - a.x, dz = b.z - a.z;
      near[q] = j;
      q += static_cast<int>(dx * dx + dz * dz < range * range);
    }
    bool met = false;
    for (int c = first; c < q && !met; ++c) met = Meet(a, probes[near[c]]);
    probeMet[k] = met;
    nearStart[k + 1] = q;
  }
  nearList.resize(static_cast<size_t>(q));
  bool any = false;
  for (size_t k = 0; k < n; ++k) meets[probes[k].slot] = probeMet[k], any |= probeMet[k] != 0;
  return any;
}

bool NavWorld::State::CandidatesStale(float reach) const {
  const size_t n = probes.size();
  if (candidateSlots.size() != n || reach != candidateReach) return true;
  // Two probes within reach now were within reach plus the margin when the lists were built,
  // unless one of them has since moved more than half the margin.
  const float most = kCandidateMargin * 0.5f, most2 = most * most;
  float moved2 = 0.0f;
  bool sameProbes = true;
  for (size_t k = 0; k < n; ++k) {
    const float dx = probes[k].x - candidateX[k], dz = probes[k].z - candidateZ[k];
    moved2 = std::max(moved2, dx * dx + dz * dz);
    sameProbes &= probes[k].slot == candidateSlots[k];
  }
  return !sameProbes || moved2 > most2;
}

void NavWorld::State::BuildCandidates(float reach) {
  const size_t n = probes.size();
  candidateReach = reach;
  candidateSlots.resize(n);
  candidateX.resize(n);
  candidateZ.resize(n);
  for (size_t k = 0; k < n; ++k)
    candidateSlots[k] = probes[k].slot, candidateX[k] = probes[k].x, candidateZ[k] = probes[k].z;
  const float wide = reach + kCandidateMargin, wide2 = wide * wide;

  float minX = probes[0].x, maxX = minX, minZ = probes[0].z, maxZ = minZ;
  for (const Probe& p : probes)
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minZ = std::min(minZ, p.z),
    maxZ = std::max(maxZ, p.z);
  // A world far wider than its agents' reach gets coarser cells rather than a huge grid.
  constexpr float kMaxCellsPerSide = 256.0f;
  const float cell =
      std::max({wide, (maxX - minX) / (kMaxCellsPerSide - 1.0f), (maxZ - minZ) / (kMaxCellsPerSide - 1.0f)});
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
  for (size_t k = 0; k < n; ++k) {
    const int at = cellFill[probeCell[k]]++;
    cellOrder[at] = static_cast<int>(k);
    cellX[at] = probes[k].x, cellZ[at] = probes[k].z;
  }

  // Whether a candidate is within reach is a coin toss the branch predictor loses a third of the
  // time, so candidates are sifted without branches: each is written to the list and kept by
  // moving on past it only when near.
  candidateStart.resize(n + 1);
  if (candidateList.size() < n * 32) candidateList.resize(n * 32);
  int m = 0;
  for (size_t k = 0; k < n; ++k) {
    candidateStart[k] = m;
    const Probe& a = probes[k];
    const int cx = probeCell[k] % w, cz = probeCell[k] / w;
    const int x0 = std::max(cx - 1, 0), x1 = std::min(cx + 1, w - 1);
    for (int z = std::max(cz - 1, 0); z <= std::min(cz + 1, h - 1); ++z) {
      const int begin = cellStart[z * w + x0], end = cellStart[z * w + x1 + 1];
      // Room for every agent of the three cells, whether kept or not (a crowd packed tighter
      // than the list's first size grows it, once).
      if (static_cast<size_t>(m + end - begin) > candidateList.size())
        candidateList.resize((m + end - begin) * 2);
      int* const kept = candidateList.data();
      for (int i = begin; i < end; ++i) {
        const float dx = cellX[i] - a.x, dz = cellZ[i] - a.z;
        const int j = cellOrder[i];
        kept[m] = j;
        m += static_cast<int>(dx * dx + dz * dz < wide2) & static_cast<int>(static_cast<size_t>(j) != k);
      }
    }
  }
  candidateStart[n] = m;
}

[[gnu::noinline]] void NavWorld::State::PartAgentsOnTop() {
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

bool NavWorld::State::InsidePoly(dtPolyRef ref, const Vec3& p) const {
  const dtMeshTile* tile = static_cast<const dtNavMesh*>(mesh.get())->getTile(0);
  const dtPolyRef base = mesh->getPolyRefBase(tile);
  if (ref < base || ref - base >= static_cast<dtPolyRef>(tile->header->polyCount)) return false;
  return OverPoly(tile, tile->polys[ref - base], p);
}

float NavWorld::State::PathSpeed(const Agent& a) const {
  if (!a.hasPath || a.stopped) return 0.0f;
  const float speed = std::max(a.params.speed, 0.0f);
  const float accel = std::max(a.params.acceleration, 0.0f);
  const float toBrake = std::max(a.remaining - ArriveDistance(a), 0.0f);
  const float want = std::min(speed, std::sqrt(2.0f * accel * toBrake));
  return std::max(want, kMinApproachShare * speed);
}

int NavWorld::State::SteerMeetings(float dt) {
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
        if (dtVdist2DSqr(&want.x, &a.meshPos.x) > 1e-6f && a.sinceLook >= kSteerLookAgainHeld) refresh = true;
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
      const float want = MotionYaw(a, a.velocity.x, a.velocity.z, a.along);
      const float step = std::max(a.params.angularSpeed, 0.0f) * dt;
      a.yaw = WrapDegrees(a.yaw + std::clamp(ShortestTurn(a.yaw, want), -step, step));
    }
  }
  return static_cast<int>(steerIndex.size());
}

void NavWorld::State::Reserve(size_t n) {
  for (auto* v : {&cellOrder, &probeCell, &nearStart, &steerIndex, &contactStart, &onTop}) v->reserve(n + 1);
  posX.reserve(n);
  cellX.reserve(n);
  for (auto* v : {&candidateX, &candidateZ}) v->reserve(n);
  candidateSlots.reserve(n);
  candidateStart.reserve(n + 1);
  candidateList.reserve(n * 32);
  cellZ.reserve(n);
  posZ.reserve(n);
  contactList.reserve(n * 8);
  for (auto* v : {&meets, &probeMet, &probeSteered}) v->reserve(n);
  probes.reserve(n);
  steerMove.reserve(n);
  crowdSlots.reserve(n);
  aloneCrowdIndices.reserve(n);
}

}  // namespace engine

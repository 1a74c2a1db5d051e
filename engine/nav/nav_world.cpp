/*
 * Moves agents over a navigation mesh on top of the Detour crowd, using the crowd's own steering
 * just where it is needed. Public calls resolve an id to an agent slot and do nothing or return
 * defaults when it is stale; a negative `crowdIndex` marks an agent that is not on the mesh.
 * SetDestination plans the whole path at once and plants it in the crowd agent. Update then sorts
 * the agents into those walking alone, those steered round others by SteerMeetings and those left
 * to the crowd, and refreshes the position, velocity and yaw that the queries read.
 */
#include "engine/nav/nav_world.hpp"

#include "engine/nav/nav_world_state.hpp"

namespace engine {

// ---- World ----------------------------------------------------------------------------------

NavWorld::NavWorld() : state_(std::make_unique<State>()) {}
// Defined here because the unique_ptr needs the complete State to delete it.
NavWorld::~NavWorld() = default;

// The id is valid even when Place finds no spot on the mesh; IsOnNavMesh tells the two cases
// apart.
NavAgentId NavWorld::AddAgent(Vec3 position, const NavAgentParams& params) {
  State& st = *state_;
  const NavAgentId id = st.agents.Acquire();
  Agent& a = st.agents.At(id.index);
  a.enabled = true;
  a.params = State::Checked(params, NavAgentParams{});
  a.position = position;
  st.Place(a, position);
  // `avoiders` counts agents with any avoidance, `crowdLevel` those above Low. Update skips the
  // search for meetings when the first is 0, so both must follow every change of `avoidance`.
  st.avoiders += a.params.avoidance != NavAvoidance::None;
  st.crowdLevel += a.params.avoidance > NavAvoidance::Low;
  st.Reserve(st.agents.capacity());
  return id;
}

void NavWorld::RemoveAgent(NavAgentId id) {
  State& st = *state_;
  Agent* a = st.Get(id);
  if (!a) return;
  // The counts are taken back from the agent's params, so this has to happen before Release gives
  // up the slot.
  st.Unplace(*a);
  st.avoiders -= a->params.avoidance != NavAvoidance::None;
  st.crowdLevel -= a->params.avoidance > NavAvoidance::Low;
  st.agents.Release(id);
}

bool NavWorld::IsValid(NavAgentId id) const { return state_->Get(id) != nullptr; }
int NavWorld::agentCount() const { return static_cast<int>(state_->agents.liveCount()); }

// Disabling takes the agent off the mesh but keeps its id, params and place in the avoidance
// counts. Enabling one already on the mesh ignores `currentPosition`; one that is enabled but off
// the mesh tries Place again.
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
  // Adds the difference between new and old, so it must run before `a->params` is overwritten.
  // Going from None to Low adds 1 to `avoiders` and 0 to `crowdLevel`.
  st.avoiders += (params.avoidance != NavAvoidance::None) - (a->params.avoidance != NavAvoidance::None);
  st.crowdLevel += (params.avoidance > NavAvoidance::Low) - (a->params.avoidance > NavAvoidance::Low);
  a->params = params;
  if (a->crowdIndex >= 0) {
    const dtCrowdAgentParams cp = st.CrowdParams(*a);
    st.crowd->updateAgentParameters(a->crowdIndex, &cp);
  }
}

// Goes through SetParams so that the crowd's copy of the parameters is renewed too.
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

// Written straight to the agent, with no push to the crowd: Update reads the turning speed from
// here at each step.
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

// Every false return comes before the corridor and destination are written, so a refused target
// leaves the previous ones standing.
bool NavWorld::SetDestination(NavAgentId id, Vec3 point) {
  State& st = *state_;
  Agent* a = st.Get(id);
  if (!a || a->crowdIndex < 0) return false;
  dtCrowdAgent* ag = st.CrowdAgent(*a);
  if (ag->state != DT_CROWDAGENT_STATE_WALKING) return false;
  // The search below starts from the crowd agent's polygon and position, which must first catch up
  // with an agent walking alone.
  if (a->alone) st.Sync(*a, ag);
  float target[3];
  const dtPolyRef targetRef = st.Nearest(point, target);
  if (!targetRef) return false;

  // A route with more polygons than fit here is cut short of the target, so the check on its last
  // polygon refuses it as well.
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
  // No request is left waiting in the crowd's path queue, and the valid state below marks the
  // planning as done.
  ag->targetPathqRef = DT_PATHQ_INVALID;
  ag->targetReplan = false;
  ag->targetReplanTime = 0.0f;
  ag->targetState = DT_CROWDAGENT_TARGET_VALID;
  // Forgets the corners of the previous path.
  ag->ncorners = 0;

  // Takes off the mesh's lift, as Update does for positions, so the two compare at the same
  // height: a mesh point at 0.2 with a lift of 0.2 is reported at 0.
  a->destination = ToVec(target) - Vec3{0.0f, st.Lift(targetRef), 0.0f};
  a->hasPath = true;
  a->remaining = st.PathLeft(ag, false);
  // The agent may already be close enough. Arrive can then end the path at once, hence the second
  // look at `hasPath`, and the call still returns true.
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

// Ends the walk through the same Arrive as reaching the destination does; SetStopped, by contrast,
// leaves `hasPath` and the destination alone.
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
  // Set before CrowdParams, which builds the crowd's parameters from the agent. Off the mesh the
  // flag is just remembered.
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

// Leaves `position` and `yaw` untouched when it returns false.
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

// Yaw 0 faces +Z and yaw 90 faces +X.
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
  // Tested before Unplace, so a warp to a point with no mesh near it leaves the agent where it
  // was.
  if (!st.Nearest(position, pt)) return false;
  st.Unplace(*a);
  return st.Place(*a, position);
}

void NavWorld::Update(float dt) {
  State& st = *state_;
  // Written as a negated comparison so that a NaN step is turned away along with zero and negative
  // ones.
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
    // `meets` is consulted only if FindMeetings reported a meeting in this step; otherwise its
    // entries do not count.
    const bool meets = anyMeet && st.meets[i];
    const bool byCrowd = meets && a.params.avoidance > NavAvoidance::Low;
    if (!a.alone) {
      dtCrowdAgent* ag = st.CrowdAgent(a);
      // An agent the crowd does not report as walking stays with the crowd even when nobody is
      // near.
      if (byCrowd || ag->state != DT_CROWDAGENT_STATE_WALKING) {
        st.crowdSlots.push_back(i);
        continue;
      }
      // Falls through, so an agent that has just left the crowd still gets its move in this step.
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
      // With yaw 10, heading 50, 120 degrees per second and dt 0.1, the turn is 40 and the step
      // 12, giving 22. A turn no larger than the step lands exactly on the heading.
      a.yaw = std::fabs(turn) <= step ? a.heading : WrapDegrees(a.yaw + std::copysign(step, turn));
      // Clears a rounding remainder, so the exact comparison above can skip the turning from the
      // next step on.
      if (std::fabs(ShortestTurn(a.yaw, a.heading)) < 1e-4f) a.yaw = a.heading;
    }
  }
  const int inCrowd = static_cast<int>(st.crowdSlots.size());
  if (inCrowd > 0) {
    // Every agent walking alone is left out of the crowd's step, and out of every crowd agent's
    // neighbours (none is near enough); the crowd still has it walking on the mesh.
    st.aloneCrowdIndices.clear();
    // Gathered after the first loop, because BeginAlone and EndAlone change who is alone while it
    // runs.
    for (uint32_t i = 1; i < st.agents.capacity(); ++i) {
      if (!st.agents.IsLiveIndex(i)) continue;
      const Agent& a = st.agents.At(i);
      if (a.crowdIndex >= 0 && a.alone) st.aloneCrowdIndices.push_back(a.crowdIndex);
    }
    for (int idx : st.aloneCrowdIndices) st.crowd->getEditableAgent(idx)->active = false;
    st.crowd->update(dt, nullptr);
    // Must follow the update directly: the crowd takes an inactive slot as free for a new agent.
    for (int idx : st.aloneCrowdIndices) st.crowd->getEditableAgent(idx)->active = true;
  }
  st.crowdSteered = inCrowd + (anyMeet ? st.SteerMeetings(dt) : 0);

  for (uint32_t i : st.crowdSlots) {
    Agent& a = st.agents.At(i);
    dtCrowdAgent* ag = st.CrowdAgent(a);
    // The crowd has given up on the target, so the path is dropped here too and HasPath stops
    // reporting it.
    if (a.hasPath && ag->targetState == DT_CROWDAGENT_TARGET_FAILED) {
      a.hasPath = false;
      a.remaining = 0.0f;
      st.SteerFinalApproach(a);
    }
    // A stopped agent keeps its last `remaining` and cannot arrive.
    if (a.hasPath && !a.stopped) {
      a.remaining = st.PathLeft(ag, true);
      if (a.remaining <= st.ArriveDistance(a)) st.Arrive(a, ag);
      st.SteerFinalApproach(a);
    }
    // Read after Arrive, so the velocity reported is the one the crowd agent holds once arrival is
    // dealt with.
    a.velocity = ToVec(ag->vel);
    a.meshPos = ToVec(ag->npos);
    a.lift = st.Lift(ag->corridor.getFirstPoly());
    a.position = a.meshPos - Vec3{0.0f, a.lift, 0.0f};
    const float speed = std::sqrt(a.velocity.x * a.velocity.x + a.velocity.z * a.velocity.z);
    // Judged on horizontal speed alone; below the threshold the agent keeps its facing, since a
    // tiny velocity gives no steady direction.
    if (speed > kTurnMinSpeed) {
      const float want = MotionYaw(a, a.velocity.x, a.velocity.z, speed);
      const float step = std::max(a.params.angularSpeed, 0.0f) * dt;
      a.yaw = WrapDegrees(a.yaw + std::clamp(ShortestTurn(a.yaw, want), -step, step));
    }
  }
}

// Also true for an agent that SteerMeetings moves, although the crowd's own update leaves it out.
bool NavWorld::IsSteeredByCrowd(NavAgentId id) const {
  const Agent* a = state_->Get(id);
  return a && a->crowdIndex >= 0 && (!a->alone || a->steered);
}

int NavWorld::crowdSteeredCount() const { return state_->crowdSteered; }

}  // namespace engine

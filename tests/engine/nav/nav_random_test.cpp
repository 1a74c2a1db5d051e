// Seeded random sequences of everything a game does to its agents while they walk: adding and
// removing, changing every parameter, destinations of every kind, warps, stops, disabling and
// re-baking. After every step the contracts must hold for every agent, whichever way it is
// steered at the time.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/nav/nav_registration.hpp"
#include "engine/nav/nav_world.hpp"
#include "engine/nav/navigation_system.hpp"
#include "tests/engine/physics/component_world.hpp"
#include "tests/support/random_world.hpp"

namespace engine {
namespace {

using testing_support::SeededRng;

// Drives the navigation with seeded random actions, first on a bare NavWorld and then through
// components in a game world, and judges each frame by rules instead of fixed positions. Both
// runners draw actions, advance a frame, question the agents and collect faults as text; their
// tests expect an empty list. In the first, the Tracked entries hold what the answers are compared
// with, so they must be updated along with the calls. In the second, Meddler hooks also act in
// mid-frame through a global pointer, within a budget. The last test is not random: it sends
// agents into each other in a narrow corridor.
constexpr float kDt = 1.0f / 60.0f;

float Flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

float Uniform(SeededRng& rng, float lo, float hi) {
  // The shift leaves 24 bits, which a float holds exactly, and dividing by 2^24 makes a fraction
  // below 1. With lo = -9.5 and hi = 9.5, a draw of 8388608 is one half and gives 0.
  return lo + (hi - lo) * static_cast<float>(rng.Next() >> 40) / static_cast<float>(1u << 24);
}

// A 20 x 20 room with a crate in the middle and a wall with a one-agent gap.
NavBakeInput Room(bool crateMoved) {
  NavBakeInput in;
  // Centre and half extents: the floor's top lies at -0.5 + 0.5 = 0, the height the random points
  // on the floor use.
  in.AddBox({0, -0.5f, 0}, {10, 0.5f, 10});
  in.AddObstacle(crateMoved ? Vec3{3, 1, 3} : Vec3{0, 1, 0}, {1.5f, 1, 1.5f});
  // The wall at z = -5 from x = -10 to 10, but for a gap round x = 5 a little wider than an agent.
  in.AddObstacle({-3.0f, 1, -5}, {7.5f, 1, 0.2f});  // x in [-10.5, 4.5]
  in.AddObstacle({8.2f, 1, -5}, {2.5f, 1, 0.2f});   // x in [5.7, 10.7]
  return in;
}

// Looks from above and ignores height and rotation, which suffices because Room adds no turned
// obstacle. The comparisons are strict, so touching a face does not count as inside.
bool InObstacle(const NavBakeInput& in, Vec3 p) {
  for (const NavObstacleBox& b : in.obstacles)
    if (std::fabs(p.x - b.center.x) < b.halfExtents.x && std::fabs(p.z - b.center.z) < b.halfExtents.z)
      return true;
  return false;
}

// The test's own record of one agent. It is kept beside the world because the checks need history:
// what the agent had before the update, and which calls were made on it.
struct Tracked {
  NavAgentId id;
  bool enabled = true;
  float lastMoveFrame = 0;  // frames since it last moved while it had a path
  Vec3 last{0.0f};
  bool hadPath = false;
  bool expectArrival = false;  // the path ended with no call that drops it
  float topSpeed = 0.0f;       // the highest speed it was given lately
  int overlapFrames = 0;
};

// Returns the broken contracts as text, empty when all held. All choices come from one generator,
// so adding, dropping or reordering a draw changes the rest of the sequence for that seed.
std::vector<std::string> RunNavSequence(uint64_t seed, int frames, int maxAgents) {
  SeededRng rng{seed};
  std::vector<std::string> faults;
  auto fault = [&](int frame, const std::string& what) {
    // Stops at 20 entries, so a fault that repeats each frame does not bury the first ones.
    if (faults.size() < 20) faults.push_back("frame " + std::to_string(frame) + ": " + what);
  };
  NavWorld nav;
  bool moved = false;
  NavBakeInput room = Room(moved);
  if (!nav.Bake(room)) return {"bake: " + nav.lastError()};
  std::vector<Tracked> agents;
  std::vector<NavAgentId> gone;

  auto randomPoint = [&]() -> Vec3 {
    switch (rng.Below(10)) {
      case 0:
        return {Uniform(rng, -14, 14), Uniform(rng, -1, 1), Uniform(rng, -14, 14)};  // maybe off the mesh
      case 1:
        return {std::numeric_limits<float>::quiet_NaN(), 0, 0};
      case 2:
        // Exactly on another agent, so that bodies can start out stacked. With no agents yet it
        // falls back to the origin, where the unmoved crate stands.
        return agents.empty() ? Vec3{0.0f} : nav.Position(agents[rng.Below(agents.size())].id);
      case 3:
        // The gap runs from x = 4.5 to 5.7 and the wall is 0.4 thick round z = -5, so these points
        // lie in the gap or just before and behind it.
        return {Uniform(rng, 4.6f, 5.6f), 0, Uniform(rng, -6, -4)};  // in the gap
      default:
        return {Uniform(rng, -9.5f, 9.5f), 0, Uniform(rng, -9.5f, 9.5f)};
    }
  };
  auto randomParams = [&]() {
    NavAgentParams p;
    p.speed = Uniform(rng, 0.5f, 6.0f);
    p.acceleration = Uniform(rng, 2.0f, 20.0f);
    p.angularSpeed = Uniform(rng, 60.0f, 720.0f);
    p.stoppingDistance = rng.Chance(50) ? 0.0f : Uniform(rng, 0.0f, 2.0f);
    p.radius = Uniform(rng, 0.1f, 0.6f);
    p.avoidance = static_cast<NavAvoidance>(rng.Below(5));
    // Replaces some of the even draws with Low, so the light steering comes up more often than the
    // other levels.
    if (rng.Chance(40)) p.avoidance = NavAvoidance::Low;
    return p;
  };

  for (int frame = 0; frame < frames; ++frame) {
    // A few actions per frame.
    const int actions = static_cast<int>(rng.Below(3));
    for (int n = 0; n < actions; ++n) {
      const size_t what = rng.Below(100);
      // Picked afresh for each action, because adding to or removing from the vector can leave an
      // older pointer dangling or on another agent.
      Tracked* t = agents.empty() ? nullptr : &agents[rng.Below(agents.size())];
      // The limits are cumulative: 0 to 7 adds, 8 to 10 removes, and 82 to 99 does nothing. When
      // the room is full a low roll falls through to the next branch, so a 5 with maxAgents
      // present removes one instead.
      if (what < 8 && static_cast<int>(agents.size()) < maxAgents) {
        Tracked a;
        a.id = nav.AddAgent(randomPoint(), randomParams());
        // Params is read straight away, so AddAgent must give a live id even when the point was
        // NaN or far off the mesh.
        a.topSpeed = nav.Params(a.id)->speed;
        agents.push_back(a);
      } else if (what < 11 && t) {
        nav.RemoveAgent(t->id);
        // The id must be saved before the last entry is copied over this one; afterwards it would
        // name an agent that still lives.
        gone.push_back(t->id);
        *t = agents.back();
        agents.pop_back();
      } else if (what < 50 && t) {
        const Vec3 p = randomPoint();
        const bool ok = nav.SetDestination(t->id, p);
        if (ok && !Finite(p)) fault(frame, "a NaN destination was accepted");
        // A destination within reach counts as arrived at once and leaves no path, so there is no
        // later ending to expect. A refused one leaves the old expectation standing, as the agent
        // walks on.
        if (ok) t->expectArrival = nav.HasPath(t->id);
      } else if (what < 60 && t) {
        const NavAgentParams* old = nav.Params(t->id);
        NavAgentParams p = *old;
        switch (rng.Below(5)) {
          case 0:
            p.avoidance = static_cast<NavAvoidance>(rng.Below(5));
            break;
          case 1:
            p.speed = Uniform(rng, 0.5f, 6.0f);
            break;
          case 2:
            p.radius = Uniform(rng, 0.1f, 0.6f);
            break;
          case 3:
            p.stoppingDistance = Uniform(rng, 0.0f, 2.0f);
            break;
          default:
            p = randomParams();
        }
        nav.SetParams(t->id, p);
        // Raised at once but never lowered here: an agent whose speed is cut from 6 to 2 still
        // needs time to brake.
        t->topSpeed = std::max(t->topSpeed, p.speed);
      } else if (what < 65 && t) {
        nav.Warp(t->id, randomPoint());
        // Cleared even if the warp is refused; that merely skips one arrival check.
        t->expectArrival = false;
      } else if (what < 69 && t) {
        nav.Stop(t->id);
        t->expectArrival = false;
      } else if (what < 75 && t) {
        // Holding an agent keeps its path, so expectArrival stays as it is, unlike after Stop.
        nav.SetStopped(t->id, !nav.IsStopped(t->id));
      } else if (what < 79 && t) {
        t->enabled = !t->enabled;
        nav.SetAgentEnabled(t->id, t->enabled, randomPoint());
        t->expectArrival = false;
      } else if (what < 80) {
        if (rng.Chance(50)) moved = !moved;
        // The obstacle check below reads room, so it has to change together with the mesh.
        room = Room(moved);
        if (!nav.Bake(room)) fault(frame, "re-bake failed: " + nav.lastError());
        // A new mesh drops the old paths, so their ending is no arrival.
        for (Tracked& a : agents) a.expectArrival = false;
      } else if (what < 82 && t) {
        nav.SetYaw(t->id, Uniform(rng, -720, 720));
      }
    }
    // Taken after the actions and right before the update, so a path missing afterwards was ended
    // by the update itself.
    for (Tracked& a : agents) a.hadPath = nav.HasPath(a.id);
    nav.Update(kDt);

    for (size_t i = 0; i < agents.size(); ++i) {
      Tracked& a = agents[i];
      std::ostringstream who;
      who << "agent " << a.id.index << "." << a.id.generation;
      if (!nav.IsValid(a.id)) {
        fault(frame, who.str() + " lost");
        continue;
      }
      const NavAgentParams& p = *nav.Params(a.id);
      const float remaining = nav.RemainingDistance(a.id);
      // Written as a negated >= so that NaN fails too; a plain < 0 would let it pass.
      if (!(remaining >= 0.0f) || !std::isfinite(remaining))
        fault(frame, who.str() + " remaining " + std::to_string(remaining));
      if (!nav.HasPath(a.id) && remaining != 0.0f) fault(frame, who.str() + " no path but remaining > 0");
      if (!std::isfinite(nav.Yaw(a.id))) fault(frame, who.str() + " yaw not finite");
      // Disabled agents and those not placed on the mesh stop here: they have to answer with sane
      // numbers, but have no place to check.
      if (!nav.IsOnNavMesh(a.id)) continue;
      const Vec3 pos = nav.Position(a.id);
      const Vec3 vel = nav.Velocity(a.id);
      if (!Finite(pos) || !Finite(vel)) {
        fault(frame, who.str() + " position or velocity not finite");
        continue;
      }
      const std::optional<Vec3> on = nav.SamplePosition(pos);
      // Being on the mesh means that the nearest mesh point is the agent's own position, within 5
      // cm sideways and 10 cm in height.
      if (!on || Flat(*on, pos) > 0.05f || std::fabs(on->y - pos.y) > 0.1f)
        fault(frame, who.str() + " off the mesh at " + std::to_string(pos.x) + ", " + std::to_string(pos.z));
      if (InObstacle(room, pos)) fault(frame, who.str() + " inside an obstacle");
      const float speed = std::hypot(vel.x, vel.z);
      if (speed > a.topSpeed + 0.05f)
        fault(frame, who.str() + " speed " + std::to_string(speed) + " over " + std::to_string(a.topSpeed));
      if (nav.IsStopped(a.id) && speed > 1e-4f) fault(frame, who.str() + " moves while stopped");
      if (a.hadPath && !nav.HasPath(a.id) && a.expectArrival) {
        // Arrived: at its destination within its stopping distance, standing still.
        const float off = Flat(pos, nav.Destination(a.id));
        // The slack is wide: with a stopping distance of 1.5 an agent may end up to 2.4 away.
        if (off > std::max(p.stoppingDistance, NavWorld::kArriveTolerance) + 0.9f)
          fault(frame, who.str() + " arrived " + std::to_string(off) + " from its destination");
        if (speed > 1e-4f) fault(frame, who.str() + " arrived but moving");
      }
      if (!nav.HasPath(a.id)) a.expectArrival = false;
      // Lets the allowance sink at 0.3 of the acceleration, down to the present speed. At
      // acceleration 20 that is 0.1 a frame, so a cut from 6 to 2 is tolerated for about 40
      // frames.
      a.topSpeed = std::max(p.speed, a.topSpeed - 0.3f * std::max(p.acceleration, 0.0f) * kDt);
      // Stuck: a path, not stopped, and not moving at all for 10 s.
      if (nav.HasPath(a.id) && !nav.IsStopped(a.id) && Flat(pos, a.last) < 1e-5f) {
        // Testing for equality reports a long stall once, not on each further frame. At 60 frames
        // a second, 600 frames are the 10 s.
        if (++a.lastMoveFrame == 600) fault(frame, who.str() + " has a path but has not moved for 10 s");
      } else {
        a.lastMoveFrame = 0;
      }
      a.last = pos;
    }
    // Bodies of agents that steer round each other do not stay overlapped by much.
    for (size_t i = 0; i < agents.size(); ++i) {
      Tracked& a = agents[i];
      if (!nav.IsOnNavMesh(a.id) || nav.Params(a.id)->avoidance == NavAvoidance::None) continue;
      bool deep = false;
      for (size_t j = 0; j < agents.size(); ++j) {
        const Tracked& b = agents[j];
        if (i == j || !nav.IsOnNavMesh(b.id) || nav.Params(b.id)->avoidance == NavAvoidance::None) continue;
        // Radii count for at most 0.4 here: 0.6 and 0.3 give 0.4 + 0.3 = 0.7, so the pair is too
        // deep when the centres are closer than 0.35.
        const float ra = std::min(nav.Params(a.id)->radius, 0.4f),
                    rb = std::min(nav.Params(b.id)->radius, 0.4f);
        // A crowd agent does not see the agents the light steering moves; those give way to it
        // alone, which a wall can stop.
        const bool light = nav.Params(a.id)->avoidance == NavAvoidance::Low;
        if (light != (nav.Params(b.id)->avoidance == NavAvoidance::Low)) continue;
        if (Flat(nav.Position(a.id), nav.Position(b.id)) < 0.5f * (ra + rb)) deep = true;
      }
      // Counts frames in a row, since agents may be put on one point and need time to part. One
      // frame clear of all others starts it again.
      a.overlapFrames = deep ? a.overlapFrames + 1 : 0;
      if (a.overlapFrames == 120)
        fault(frame, "agent " + std::to_string(a.id.index) + " half inside another for 2 s");
    }
    // Stale ids read as gone.
    for (NavAgentId id : gone) {
      // A removed agent's slot may hold a newer one by now, so this also checks that an old id
      // does not reach the new owner.
      if (nav.IsValid(id) || nav.SetDestination(id, {0, 0, 0}) || nav.Params(id) || nav.HasPath(id))
        fault(frame, "a removed id still answers");
    }
    // Drops the oldest 16 once there are 33, leaving 17, which bounds the work per frame.
    if (gone.size() > 32) gone.erase(gone.begin(), gone.begin() + 16);
  }
  return faults;
}

// Seed 6 piled two crowd agents on one point; rerun a failing seed alone by putting it first.
TEST(NavRandom, SeededSequencesKeepEveryContract) {
  for (uint64_t seed : {6u, 133u, 1u}) {
    const std::vector<std::string> faults = RunNavSequence(seed, 1500, 24);
    EXPECT_TRUE(faults.empty()) << testing_support::SeedFaults(seed, faults);
  }
}

}  // namespace
}  // namespace engine

// ---- Through the components ---------------------------------------------------------------

namespace engine {
namespace {

struct Meddling;
// Hooks take no arguments, so the meddlers find the run through this. They do not test it for
// null: it must be set before the first meddler can act.
Meddling* gMeddling = nullptr;

// The run's state, reached from the hooks of the meddlers.
struct Meddling {
  test::ComponentWorld* w = nullptr;
  SeededRng rng{0};
  int budget = 0;  // actions left for hooks this frame
  bool crateMoved = false;
  GameObject* crate = nullptr;

  NavigationSystem& nav() { return w->world.Service<NavigationSystem>(); }
  std::vector<NavMeshAgent*> Agents() {
    std::vector<NavMeshAgent*> out;
    // Inactive agents are included, or one that was switched off could never be picked to be
    // switched on again.
    w->world.FindAll(out, /*includeInactive=*/true);
    return out;
  }
  Vec3 Point() {
    switch (rng.Below(8)) {
      case 0:
        return {std::numeric_limits<float>::quiet_NaN(), 0, 1};
      case 1:
        return {Uniform(rng, -30, 30), 0, Uniform(rng, -30, 30)};
      default:
        return {Uniform(rng, -9, 9), 0, Uniform(rng, -9, 9)};
    }
  }
  void NewAgent();
  // Does one random thing to one random agent. It can run inside a hook, even while another object
  // is being disabled or destroyed, so it gathers the agents anew and keeps no pointer afterwards.
  void Action() {
    std::vector<NavMeshAgent*> all = Agents();
    NavMeshAgent* a = rng.AnyOf(all);
    const size_t what = rng.Below(100);
    if (what < 6) {
      NewAgent();
    } else if (!a) {
      return;
    } else if (what < 10) {
      w->world.Destroy(a->gameObject());
    } else if (what < 12) {
      // Removes just the agent component; the object and any meddlers on it live on and keep
      // acting.
      w->world.Destroy(*a);
    } else if (what < 18) {
      a->gameObject().SetActive(!a->gameObject().activeSelf());
    } else if (what < 24) {
      a->SetEnabled(!a->enabled());
    } else if (what < 55) {
      a->SetDestination(Point());
    } else if (what < 62) {
      switch (rng.Below(5)) {
        case 0:
          a->speed = Uniform(rng, 0.5f, 6.0f);
          break;
        case 1:
          a->radius = Uniform(rng, 0.1f, 0.7f);
          break;
        case 2:
          a->avoidance = static_cast<NavAvoidance>(rng.Below(5));
          break;
        case 3:
          a->stoppingDistance = Uniform(rng, 0.0f, 2.0f);
          break;
        default:
          a->acceleration = Uniform(rng, 2.0f, 20.0f);
      }
    } else if (what < 66) {
      a->Warp(Point());
    } else if (what < 70) {
      a->ResetPath();
    } else if (what < 75) {
      a->SetIsStopped(!a->isStopped());
    } else if (what < 77) {
      crateMoved = !crateMoved;
      crate->transform().SetPosition(crateMoved ? Vec3{4, 1, 4} : Vec3{0, 1, 0});
      // Moving the crate changes what the mesh should be baked from, so the system is told to bake
      // again.
      nav().MarkDirty();
    } else if (what < 80) {
      // A disabled agent's transform is the game's to move.
      if (!a->isActiveAndEnabled()) a->transform().SetPosition(Point());
    } else if (what < 82) {
      a->transform().SetEulerAngles({0, Uniform(rng, -180, 180), 0});
    }
  }
  // Paid before the action runs. An action may disable or destroy an object whose own hooks act in
  // turn, and the shrinking budget is what ends such a chain.
  bool Spend() {
    if (budget <= 0) return false;
    --budget;
    return true;
  }
};

class Meddler : public Component {
 public:
  void OnUpdate() override {
    // The roll comes first, so a hook that does not act costs nothing from the budget.
    if (gMeddling->rng.Chance(3) && gMeddling->Spend()) gMeddling->Action();
  }
  void OnLateUpdate() override {
    if (gMeddling->rng.Chance(2) && gMeddling->Spend()) gMeddling->Action();
  }
  void OnDisable() override {
    if (gMeddling->rng.Chance(20) && gMeddling->Spend()) gMeddling->Action();
  }
  void OnDestroy() override {
    if (gMeddling->rng.Chance(20) && gMeddling->Spend()) gMeddling->Action();
  }
};

void Meddling::NewAgent() {
  GameObject& o = w->Object("Agent", {Uniform(rng, -9, 9), 0, Uniform(rng, -9, 9)});
  // The meddler first, so its hooks run before the agent's on the same object.
  if (rng.Chance(50)) o.AddComponent<Meddler>();
  NavMeshAgent& a = o.AddComponent<NavMeshAgent>();
  a.avoidance = static_cast<NavAvoidance>(rng.Below(5));
  a.radius = Uniform(rng, 0.2f, 0.6f);
  // Rolled separately, so an object has a meddler before the agent, after it, on both sides or
  // none.
  if (rng.Chance(50)) o.AddComponent<Meddler>();
}

// Plays one seed through the components. After each step it checks the agents, then compares the
// counts held by the system, the world and the components.
std::vector<std::string> RunComponentSequence(uint64_t seed, int frames) {
  test::ComponentWorld w;
  RegisterNavTypes();
  Meddling m;
  m.w = &w;
  m.rng = SeededRng{seed};
  gMeddling = &m;
  w.Floor(20);
  m.crate = &w.Object("Crate", {0, 1, 0});
  w.Box(*m.crate, {2, 2, 2});
  for (int i = 0; i < 12; ++i) m.NewAgent();
  std::vector<std::string> faults;
  auto fault = [&](int frame, const std::string& what) {
    if (faults.size() < 20) faults.push_back("frame " + std::to_string(frame) + ": " + what);
  };
  for (int frame = 0; frame < frames; ++frame) {
    m.budget = 4;
    // This action happens between steps and is not paid from the budget; the hooks it sets off
    // are.
    if (m.rng.Chance(30)) m.Action();
    w.Step();
    NavWorld& nw = m.nav().navWorld();
    int live = 0, withId = 0;
    for (NavMeshAgent* a : m.Agents()) {
      live += a->isActiveAndEnabled();
      // Disabled agents are counted too if their id is still valid, so this can be higher than
      // live.
      withId += nw.IsValid(a->agentId());
      const float left = a->remainingDistance();
      if (!(left >= 0.0f) || !std::isfinite(left)) fault(frame, "remaining " + std::to_string(left));
      if (!a->isOnNavMesh()) continue;
      const Vec3 p = a->transform().position();
      if (!Finite(p)) {
        fault(frame, "position not finite");
        continue;
      }
      const std::optional<Vec3> on = nw.SamplePosition(p);
      if (!on || Flat(*on, p) > 0.05f) fault(frame, "off the mesh");
      if (!Finite(a->velocity())) fault(frame, "velocity not finite");
    }
    // Left out while the system is marked dirty, as after the crate has moved.
    if (m.nav().isDirty() == false && m.nav().agentCount() != live)
      fault(frame, "the system moves " + std::to_string(m.nav().agentCount()) + " agents, " +
                       std::to_string(live) + " are enabled");
    // Finds agents left behind: a component that went without removing its agent leaves the world
    // with more agents than valid ids.
    if (nw.agentCount() != withId)
      fault(frame, "the world holds " + std::to_string(nw.agentCount()) + " agents, components name " +
                       std::to_string(withId));
  }
  gMeddling = nullptr;
  return faults;
}

// Seed 12 enabled an agent inside an obstacle and read its transform before the next phase.
TEST(NavRandom, SeededComponentSequencesKeepEveryContract) {
  for (uint64_t seed : {12u, 1u, 2u, 3u, 4u, 5u}) {
    const std::vector<std::string> faults = RunComponentSequence(seed, 600);
    EXPECT_TRUE(faults.empty()) << testing_support::SeedFaults(seed, faults);
  }
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Agents sent through a corridor one agent wide from both ends cannot pass each other; whichever
// way they are steered, they must stay in it, on the floor, with finite positions.
TEST(NavRandom, AgentsMeetingInACorridorOneWideStayInIt) {
  // Starts at 0 and includes High, so each avoidance level gets a fresh world.
  for (int level = 0; level <= static_cast<int>(NavAvoidance::High); ++level) {
    NavWorld nav;
    NavBakeInput in;
    in.AddBox({0, -0.5f, 0}, {10, 0.5f, 0.6f});  // 1.2 wide: 0.4 left for centres
    ASSERT_TRUE(nav.Bake(in)) << nav.lastError();
    NavAgentParams p;
    p.avoidance = static_cast<NavAvoidance>(level);
    std::vector<NavAgentId> ids;
    // Three from each end, 1 apart, each bound for the start of its opposite: for i = 2 one walks
    // from -6 to 6 and the other from 6 to -6. Arrival is not asked for, as they cannot pass.
    for (int i = 0; i < 3; ++i) {
      ids.push_back(nav.AddAgent({-8.0f + i, 0, 0}, p));
      ASSERT_TRUE(nav.SetDestination(ids.back(), {8.0f - i, 0, 0}));
      ids.push_back(nav.AddAgent({8.0f - i, 0, 0}, p));
      ASSERT_TRUE(nav.SetDestination(ids.back(), {-8.0f + i, 0, 0}));
    }
    for (int frame = 0; frame < 600; ++frame) {
      nav.Update(kDt);
      for (NavAgentId id : ids) {
        const Vec3 at = nav.Position(id);
        ASSERT_TRUE(Finite(at)) << level;
        // Centres may stray 0.6 - 0.4 = 0.2 from the middle, plus 0.05 of slack; lengthwise it is
        // 10 - 0.4 + 0.05 = 9.65.
        ASSERT_LE(std::fabs(at.z), 0.25f) << "level " << level << " at frame " << frame;
        ASSERT_LE(std::fabs(at.x), 9.65f) << "level " << level << " at frame " << frame;
        ASSERT_NEAR(at.y, 0.0f, 0.05f) << "level " << level << " at frame " << frame;
        ASSERT_GE(nav.RemainingDistance(id), 0.0f);
      }
    }
  }
}

}  // namespace
}  // namespace engine

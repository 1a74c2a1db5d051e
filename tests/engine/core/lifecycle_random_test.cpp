// Random lifecycles: from a seed, a small tree of objects goes through a few thousand random
// operations (activate, deactivate, destroy, clone anywhere including under itself, reparent,
// add and remove components, start and stop routines) while the components' own hooks re-enter
// the world (destroying, disabling, activating, cloning from inside hooks). After every operation
// and every frame the lifecycle rules are checked:
//   - the active state of every object equals its definition (self and every ancestor active);
//   - a component is live (enabled hook delivered, no disable since) exactly when its object is
//     active in the hierarchy and it is enabled (components destroyed this frame excepted);
//   - create, start and destroy hooks come once each, in that order, enable and disable alternate;
//   - no hook and no routine reaches a component after its destroy hook;
//   - each routine resumes at most once per routine phase, and only while its host is active.
// A failure names the seed and the operation; rerun one seed by putting it first in the table.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/field_codec.hpp"
#include "engine/core/world.hpp"
#include "tests/support/random_world.hpp"

using namespace engine;
using testing_support::AllComponents;
using testing_support::AllObjects;
using testing_support::ObjectKey;
using testing_support::SeededRng;
using testing_support::SeedFaults;

namespace {

// What a probe does from inside its hooks.
enum class Reentry : int {
  None,
  DestroySomethingOnDisable,
  DestroySomethingOnDestroy,
  DeactivateSelfOnEnable,
  ReactivateSelfOnDisable,
  CloneOnEnable,
  CloneOnDestroy,
  DisableSiblingOnDisable,
  RoutineOnEnable,
  Count
};

struct Record {
  int creates = 0, enables = 0, disables = 0, starts = 0, destroys = 0;
  uint64_t lastUpdateFrame = 0;
  bool queued = false;  // destroyed alone this frame
};

struct RoutineRecord {
  ObjectId host;
  uint64_t lastWakeFrame = 0;
};

class Probe;

// The run's state, reached from the hooks (clones are made by the registry's factory).
struct Harness {
  World* world = nullptr;
  SeededRng rng{0};
  std::unordered_map<uint64_t, Record> records;
  std::unordered_map<uint64_t, RoutineRecord> routines;
  uint64_t nextRoutine = 1;
  int reentryBudget = 0;  // re-entrant actions left before the next operation
  int depth = 0;
  struct Started {
    Ref<Probe> host;
    RoutineHandle handle;
  };
  std::vector<Started> handles;
  std::vector<std::string> faults;
  std::string where;

  Record& Of(const Component& c) { return records[ObjectKey(c.objectId())]; }
  void Fault(const std::string& what) {
    if (faults.size() < 20) faults.push_back(where + ": " + what);
  }

  GameObject* AnyObject() { return rng.AnyOf(AllObjects(*world)); }
  Component* AnyComponent() { return rng.AnyOf(AllComponents(*world)); }

  // One random change to the world; hooks call it too while the budget lasts.
  void RandomAction();
  Probe& AddProbe(GameObject& g);
  void Check();
  GameObject& Clone(const GameObject& original, Transform* parent);
  void DestroyComponent(Component& c) {
    records[ObjectKey(c.objectId())].queued = true;
    world->Destroy(c);
  }
  void StartRoutine(Probe& p);
};

Harness* gHarness = nullptr;

class Probe : public Component {
 public:
  int reentry = 0;
  bool flag = true;

  Reentry Kind() const { return static_cast<Reentry>(reentry); }
  bool Gone(const char* hook) {
    Record& r = gHarness->Of(*this);
    if (r.destroys) gHarness->Fault(std::string(hook) + " after the destroy hook on " + gameObject().Path());
    return r.destroys != 0;
  }
  void Reenter() {
    Harness& h = *gHarness;
    if (h.reentryBudget <= 0 || h.depth > 3) return;
    --h.reentryBudget;
    ++h.depth;
    h.RandomAction();
    --h.depth;
  }
  bool Budget() {
    Harness& h = *gHarness;
    if (h.reentryBudget <= 0 || h.depth > 3) return false;
    --h.reentryBudget;
    return true;
  }

  void OnCreate() override {
    if (Gone("create")) return;
    Record& r = gHarness->Of(*this);
    if (r.creates++) gHarness->Fault("second create hook on " + gameObject().Path());
  }
  void OnEnable() override {
    if (Gone("enable")) return;
    Record& r = gHarness->Of(*this);
    if (!r.creates) gHarness->Fault("enable before create on " + gameObject().Path());
    if (r.enables != r.disables) gHarness->Fault("enable twice without a disable on " + gameObject().Path());
    ++r.enables;
    if (!gameObject().activeInHierarchy() || !enabled())
      gHarness->Fault("enable hook while not active and enabled");
    switch (Kind()) {
      case Reentry::DeactivateSelfOnEnable:
        if (Budget()) gameObject().SetActive(false);
        break;
      case Reentry::CloneOnEnable:
        if (Budget()) {
          if (GameObject* o = gHarness->AnyObject()) gHarness->Clone(*o, &o->transform());
        }
        break;
      case Reentry::RoutineOnEnable:
        if (Budget()) gHarness->StartRoutine(*this);
        break;
      default:
        break;
    }
  }
  void OnStart() override {
    if (Gone("start")) return;
    Record& r = gHarness->Of(*this);
    if (r.starts++) gHarness->Fault("second start hook on " + gameObject().Path());
    if (!isActiveAndEnabled()) gHarness->Fault("start hook while not live on " + gameObject().Path());
  }
  void OnUpdate() override {
    if (Gone("update")) return;
    Record& r = gHarness->Of(*this);
    const uint64_t frame = world().time.frameCount;
    if (r.lastUpdateFrame == frame) gHarness->Fault("two frame ticks in one frame on " + gameObject().Path());
    r.lastUpdateFrame = frame;
    if (!r.starts) gHarness->Fault("frame tick before the start hook on " + gameObject().Path());
    if (r.enables != r.disables + 1) gHarness->Fault("frame tick while not live on " + gameObject().Path());
    if (gHarness->rng.Chance(2)) Reenter();
  }
  void OnDisable() override {
    if (Gone("disable")) return;
    Record& r = gHarness->Of(*this);
    if (r.enables != r.disables + 1) gHarness->Fault("disable without an enable on " + gameObject().Path());
    ++r.disables;
    switch (Kind()) {
      case Reentry::DestroySomethingOnDisable:
        if (Budget()) {
          if (gHarness->rng.Chance(50)) {
            if (Component* c = gHarness->AnyComponent()) gHarness->DestroyComponent(*c);
          } else if (GameObject* o = gHarness->AnyObject()) {
            world().Destroy(*o);
          }
        }
        break;
      case Reentry::ReactivateSelfOnDisable:
        if (Budget()) gameObject().SetActive(true);
        break;
      case Reentry::DisableSiblingOnDisable:
        if (Budget())
          for (auto& c : gameObject().components())
            if (c.get() != this) {
              c->SetEnabled(!c->enabled());
              break;
            }
        break;
      default:
        break;
    }
  }
  void OnDestroy() override {
    Record& r = gHarness->Of(*this);
    if (r.destroys++) gHarness->Fault("second destroy hook on " + gameObject().Path());
    if (!r.creates) gHarness->Fault("destroy hook without a create hook on " + gameObject().Path());
    if (r.enables != r.disables) gHarness->Fault("destroyed while live on " + gameObject().Path());
    switch (Kind()) {
      case Reentry::DestroySomethingOnDestroy:
        if (Budget()) {
          if (Component* c = gHarness->AnyComponent()) gHarness->DestroyComponent(*c);
        }
        break;
      case Reentry::CloneOnDestroy:
        if (Budget()) {
          if (GameObject* o = gHarness->AnyObject())
            gHarness->Clone(*o, gHarness->rng.Chance(50) ? &gameObject().transform() : nullptr);
        }
        break;
      default:
        Reenter();
        break;
    }
  }

  Routine Loop(uint64_t serial, bool onCondition) {
    const ObjectId self = objectId();
    for (;;) {
      if (onCondition)
        co_await WaitUntil{[this] { return flag; }};
      else
        co_await NextFrame{};
      Harness& h = *gHarness;
      auto& rr = h.routines[serial];
      const uint64_t frame = h.world->time.frameCount;
      if (!ObjectTable::Resolve(self)) {
        h.Fault("routine resumed after its host was freed");
        co_return;
      }
      if (h.records[ObjectKey(self)].destroys) h.Fault("routine resumed after its host's destroy hook");
      if (rr.lastWakeFrame == frame) h.Fault("routine resumed twice in one phase on " + gameObject().Path());
      rr.lastWakeFrame = frame;
      if (!gameObject().activeInHierarchy())
        h.Fault("routine resumed while its host is inactive on " + gameObject().Path());
      if (h.rng.Chance(3)) {
        if (h.rng.Chance(50))
          flag = !flag;
        else
          Reenter();
      }
    }
  }
};

GameObject& Harness::Clone(const GameObject& original, Transform* parent) {
  return world->Instantiate(original, parent);
}

void Harness::StartRoutine(Probe& p) {
  const uint64_t serial = nextRoutine++;
  routines[serial] = {p.objectId(), 0};
  handles.push_back({&p, p.StartRoutine(p.Loop(serial, rng.Chance(50)))});
}

Probe& Harness::AddProbe(GameObject& g) {
  Probe& p = g.AddComponent<Probe>();
  p.reentry = static_cast<int>(rng.Below(static_cast<size_t>(Reentry::Count)));
  return p;
}

void Harness::RandomAction() {
  switch (rng.Below(13)) {
    case 0:
    case 1:
      if (GameObject* o = AnyObject()) o->SetActive(!o->activeSelf());
      break;
    case 2:
      if (GameObject* o = AnyObject()) world->Destroy(*o);
      break;
    case 3:
      if (Component* c = AnyComponent()) DestroyComponent(*c);
      break;
    case 4: {
      // Clones under a random parent, the original itself and its descendants included.
      GameObject* o = AnyObject();
      if (!o || world->objectCount() > 120) break;
      GameObject* parent = rng.Chance(20) ? nullptr : AnyObject();
      Clone(*o, parent ? &parent->transform() : nullptr);
      break;
    }
    case 5: {
      if (world->objectCount() > 120) break;
      GameObject* parent = rng.Chance(30) ? nullptr : AnyObject();
      GameObject& g =
          world->CreateUnplaced("N" + std::to_string(nextRoutine++), parent ? &parent->transform() : nullptr);
      if (rng.Chance(20)) g.SetActive(false);
      for (size_t i = rng.Below(3); i-- > 0;) AddProbe(g);
      world->Place(g);
      break;
    }
    case 6:
      if (GameObject* o = AnyObject()) AddProbe(*o);
      break;
    case 7:
      if (Component* c = AnyComponent()) c->SetEnabled(!c->enabled());
      break;
    case 8:
      if (auto* p = dynamic_cast<Probe*>(AnyComponent())) StartRoutine(*p);
      break;
    case 9:
      if (!handles.empty()) {
        Started& s = handles[rng.Below(handles.size())];
        if (Probe* p = s.host.Get()) p->StopRoutine(s.handle);
      }
      break;
    case 10:
      if (!handles.empty()) {
        // Stop and start again at once, as a cooldown ring refilled does.
        Started& s = handles[rng.Below(handles.size())];
        if (Probe* p = s.host.Get()) {
          p->StopRoutine(s.handle);
          const uint64_t serial = nextRoutine++;
          routines[serial] = {p->objectId(), 0};
          s.handle = p->StartRoutine(p->Loop(serial, rng.Chance(50)));
        }
      }
      break;
    case 11: {
      GameObject* o = AnyObject();
      GameObject* parent = rng.Chance(25) ? nullptr : AnyObject();
      // Under its own descendant is a broken contract (the assert test has it), not a move.
      if (o && parent && parent->transform().IsChildOf(o->transform())) break;
      if (o) o->transform().SetParent(parent ? &parent->transform() : nullptr, rng.Chance(50));
      break;
    }
    case 12:
      if (auto* p = dynamic_cast<Probe*>(AnyComponent()))
        p->reentry = static_cast<int>(rng.Below(static_cast<size_t>(Reentry::Count)));
      break;
  }
}

void Harness::Check() {
  for (GameObject* g : AllObjects(*world)) {
    const Transform* parent = g->transform().parent();
    const bool expected = g->activeSelf() && (!parent || parent->gameObject().activeInHierarchy());
    if (g->activeInHierarchy() != expected)
      Fault("active state of " + g->Path() + " differs from its definition");
    for (auto& c : g->components()) {
      auto* p = dynamic_cast<Probe*>(c.get());
      if (!p) continue;
      const Record& r = Of(*p);
      if (r.destroys) Fault("a destroyed component is still in " + g->Path());
      const bool live = p->isActiveAndEnabled();
      if ((r.enables - r.disables) != (live ? 1 : 0))
        Fault("enable and disable hooks out of step with the state of " + g->Path());
      if (live && !(g->activeInHierarchy() && p->enabled()))
        Fault("live while inactive or disabled on " + g->Path());
      if (g->activeInHierarchy() && !r.creates && !r.queued)
        Fault("active but never created on " + g->Path());
      // A component destroyed this frame keeps its state until the frame ends.
      if (!r.queued && g->activeInHierarchy() && p->enabled() && !live)
        Fault("active and enabled but not live on " + g->Path());
    }
  }
}

// Runs one seed; returns the faults found (empty when all is well).
std::vector<std::string> RunSeed(uint64_t seed, int operations) {
  Harness h;
  h.rng.state = seed;
  gHarness = &h;
  {
    World world;
    h.world = &world;
    // A small starting tree: two roots with a few children each.
    for (int r = 0; r < 2; ++r) {
      GameObject& root = world.CreateUnplaced("Root" + std::to_string(r));
      h.AddProbe(root);
      for (int c = 0; c < 3; ++c) {
        GameObject& child = world.CreateUnplaced("C" + std::to_string(c), &root.transform());
        h.AddProbe(child);
        if (c == 1) h.AddProbe(world.CreateUnplaced("Leaf", &child.transform()));
      }
      world.Place(root);
    }
    for (int op = 0; op < operations && h.faults.empty(); ++op) {
      h.where = "operation " + std::to_string(op);
      h.reentryBudget = 6;
      h.depth = 0;
      if (h.rng.Chance(15))
        world.Step();
      else
        h.RandomAction();
      h.reentryBudget = 0;
      h.Check();
      // An empty world has nothing left to test: start over with a fresh object.
      if (world.roots().empty()) h.AddProbe(world.CreateObject("Fresh"));
    }
    // The end: everything destroyed gets exactly one destroy hook.
    h.where = "teardown";
    h.reentryBudget = 0;
    for (Transform* r : std::vector<Transform*>(world.roots())) world.Destroy(r->gameObject());
    world.Step();
    if (world.objectCount() != 0)
      h.Fault(std::to_string(world.objectCount()) + " objects left after destroying every root");
    for (auto& [key, r] : h.records)
      if (r.creates && r.destroys != 1)
        h.Fault("a created component ended with " + std::to_string(r.destroys) + " destroy hooks");
  }
  gHarness = nullptr;
  return h.faults;
}

}  // namespace

TEST(LifecycleRandom, RandomOperationsKeepTheLifecycleRules) {
  RegisterComponent<Probe>("LifecycleProbe").Field("reentry", &Probe::reentry).Field("flag", &Probe::flag);
  const uint64_t seeds[] = {1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233};
  for (uint64_t seed : seeds) {
    const std::vector<std::string> faults = RunSeed(seed, 3000);
    EXPECT_TRUE(faults.empty()) << SeedFaults(seed, faults);
  }
}

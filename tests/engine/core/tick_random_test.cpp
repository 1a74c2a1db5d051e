// Random frames against the tick walks. From a seed, a small scene of components of every hook
// shape (update only, late only, both, neither, the update inherited from a base in between,
// overrides made private, plain pointers attached without their type known) runs a few hundred
// frames while the hooks themselves re-enter the world from inside the walks and the tween phase:
// destroying, disabling and enabling, toggling objects, adding and attaching components,
// cloning, flushing the destroys at once and swapping the scene, and starting, killing and
// completing linked, following and value tweens. Checked throughout:
//   - a hook runs only on a live, started component that has not had its destroy hook, at most
//     once per walk;
//   - a component live and started when a walk begins, and not disabled or freed before it ends,
//     gets exactly one call in that walk of each hook its type overrides (however it was made);
//   - a value tween's setter reaches only a component it is linked to and that still exists; a
//     transform tween completes only while its target, followed object and link all exist
//     (the sanitizers catch a tween writing to a freed object).
// A failure names the seed, the frame and the phase; rerun one seed by putting it first.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/field_codec.hpp"
#include "engine/core/world.hpp"
#include "engine/tween/tween.hpp"
#include "tests/support/random_world.hpp"

using namespace engine;
using testing_support::AllComponents;
using testing_support::AllObjects;
using testing_support::ObjectKey;
using testing_support::SeededRng;
using testing_support::SeedFaults;

namespace {

struct Record {
  uint8_t overrides = 0;  // the TickHooks its type overrides
  int creates = 0, enables = 0, disables = 0, starts = 0, destroys = 0;
  uint64_t updateFrame = 0, lateFrame = 0;
  int updates = 0, lates = 0;  // calls in updateFrame / lateFrame
};

// A component live and started as a walk begins, with its enable count then.
struct Expected {
  ObjectId id;
  int enables;
  int disables;
};

class TickBase;

struct Harness {
  World* world = nullptr;
  SeededRng rng{0};
  std::unordered_map<uint64_t, Record> records;
  std::vector<TweenHandle> tweens;
  std::vector<Expected> expected;
  std::vector<std::string> faults;
  std::string where;
  int budget = 0;  // re-entrant actions left in this frame
  int depth = 0;
  int made = 0;

  void Fault(const std::string& what) {
    if (faults.size() < 20) faults.push_back(where + ": " + what);
  }
  Record& Of(const Component& c) { return records[ObjectKey(c.objectId())]; }

  GameObject* AnyObject() { return rng.AnyOf(AllObjects(*world)); }
  std::vector<Component*> Components() const { return AllComponents(*world); }
  Component* AnyComponent() { return rng.AnyOf(Components()); }
  TickBase* AnyProbe();

  void AddRandomComponent(GameObject& g);
  void RandomAction();
  // From inside a hook or callback, while the frame's budget lasts. Touches nothing of the
  // caller afterwards: the caller may be freed by it.
  void MaybeReenter(int percent) {
    if (budget <= 0 || depth > 2 || !rng.Chance(percent)) return;
    --budget;
    ++depth;
    RandomAction();
    --depth;
  }

  // The walk's expectations: taken as it begins, checked as it ends.
  void Expect(uint8_t hook);
  void CheckWalk(uint8_t hook);
};

Harness* gH = nullptr;

// Records the non-tick hooks; the shapes below differ only in the tick hooks they override.
class TickBase : public Component {
 public:
  float value = 0;  // written by value tweens linked to this component

 protected:
  explicit TickBase(uint8_t overrides) : overrides_(overrides) {}

  // Checks and counts one tick call, then perhaps re-enters (the last thing the hook does).
  void Ran(uint8_t hook) {
    Harness& h = *gH;
    Record& r = h.Of(*this);
    const char* name = hook == kTickUpdate ? "update" : "late update";
    if (r.destroys) h.Fault(std::string(name) + " after the destroy hook on " + gameObject().Path());
    if (!isActiveAndEnabled() || !enabled() || !gameObject().activeInHierarchy())
      h.Fault(std::string(name) + " while not live on " + gameObject().Path());
    if (!hasStarted() || r.starts != 1) h.Fault(std::string(name) + " before the start hook");
    const uint64_t frame = world().time.frameCount;
    uint64_t& last = hook == kTickUpdate ? r.updateFrame : r.lateFrame;
    int& calls = hook == kTickUpdate ? r.updates : r.lates;
    if (last != frame) {
      last = frame;
      calls = 0;
    }
    if (++calls > 1) h.Fault(std::string(name) + " twice in one frame on " + gameObject().Path());
    h.MaybeReenter(6);
  }

 public:
  void OnCreate() override {
    Record& r = gH->Of(*this);
    r.overrides = overrides_;
    if (r.creates++) gH->Fault("second create hook");
  }
  void OnEnable() override { ++gH->Of(*this).enables; }
  void OnStart() override { ++gH->Of(*this).starts; }
  void OnDisable() override { ++gH->Of(*this).disables; }
  void OnDestroy() override {
    Record& r = gH->Of(*this);
    if (r.destroys++) gH->Fault("second destroy hook");
  }

 private:
  uint8_t overrides_;
};

struct Neither : TickBase {
  Neither() : TickBase(0) {}
};
struct UpdateOnly : TickBase {
  UpdateOnly() : TickBase(kTickUpdate) {}
  void OnUpdate() override { Ran(kTickUpdate); }
};
struct LateOnly : TickBase {
  LateOnly() : TickBase(kTickLateUpdate) {}
  void OnLateUpdate() override { Ran(kTickLateUpdate); }
};
struct Both : TickBase {
  Both() : TickBase(kTickBoth) {}
  void OnUpdate() override { Ran(kTickUpdate); }
  void OnLateUpdate() override { Ran(kTickLateUpdate); }
};
// The update comes from a base between the registered type and TickBase.
struct UpdatingBase : TickBase {
  explicit UpdatingBase(uint8_t overrides) : TickBase(overrides) {}
  void OnUpdate() override { Ran(kTickUpdate); }
};
struct InheritsUpdate : UpdatingBase {
  InheritsUpdate() : UpdatingBase(kTickUpdate) {}
};
struct InheritsUpdateAddsLate : UpdatingBase {
  InheritsUpdateAddsLate() : UpdatingBase(kTickBoth) {}
  void OnLateUpdate() override { Ran(kTickLateUpdate); }
};
class PrivateBoth : public TickBase {
 public:
  PrivateBoth() : TickBase(kTickBoth) {}

 private:
  void OnUpdate() override { Ran(kTickUpdate); }
  void OnLateUpdate() override { Ran(kTickLateUpdate); }
};

TickBase* Harness::AnyProbe() {
  std::vector<TickBase*> all;
  for (Component* c : Components())
    if (auto* p = dynamic_cast<TickBase*>(c)) all.push_back(p);
  return all.empty() ? nullptr : all[rng.Below(all.size())];
}

void Harness::AddRandomComponent(GameObject& g) {
  // Plain pointers: attached without the type known to the attach.
  const bool plain = rng.Chance(20);
  switch (rng.Below(7)) {
    case 0:
      plain ? (void)g.Attach(std::make_unique<Neither>()) : (void)g.AddComponent<Neither>();
      break;
    case 1:
      plain ? (void)g.Attach(std::make_unique<UpdateOnly>()) : (void)g.AddComponent<UpdateOnly>();
      break;
    case 2:
      plain ? (void)g.Attach(std::make_unique<LateOnly>()) : (void)g.AddComponent<LateOnly>();
      break;
    case 3:
      plain ? (void)g.Attach(std::make_unique<Both>()) : (void)g.AddComponent<Both>();
      break;
    case 4:
      plain ? (void)g.Attach(std::make_unique<InheritsUpdate>()) : (void)g.AddComponent<InheritsUpdate>();
      break;
    case 5:
      plain ? (void)g.Attach(std::make_unique<InheritsUpdateAddsLate>())
            : (void)g.AddComponent<InheritsUpdateAddsLate>();
      break;
    case 6:
      plain ? (void)g.Attach(std::make_unique<PrivateBoth>()) : (void)g.AddComponent<PrivateBoth>();
      break;
  }
}

void Harness::RandomAction() {
  const bool roomy = world->objectCount() < 60;
  // Weights per action below: enough creation to keep a few dozen objects about.
  static constexpr int kWeights[] = {3, 0, 1, 1, 3, 4, 2, 4, 1, 1, 2, 2, 3, 1, 1, 1, 2};
  int pick = static_cast<int>(rng.Below(32));
  size_t which = 0;
  while (pick >= kWeights[which]) pick -= kWeights[which++];
  switch (which) {
    case 0:
    case 1:
      if (GameObject* o = AnyObject()) o->SetActive(!o->activeSelf());
      break;
    case 2:
      if (GameObject* o = AnyObject()) world->Destroy(*o);
      break;
    case 3:
      if (Component* c = AnyComponent()) world->Destroy(*c);
      break;
    case 4:
      if (Component* c = AnyComponent()) c->SetEnabled(!c->enabled());
      break;
    case 5:
      if (GameObject* o = AnyObject(); o && Components().size() < 200) AddRandomComponent(*o);
      break;
    case 6:
      if (GameObject* o = AnyObject(); o && roomy) {
        GameObject* parent = rng.Chance(30) ? nullptr : AnyObject();
        world->Instantiate(*o, parent ? &parent->transform() : nullptr);
      }
      break;
    case 7:
      if (roomy) {
        GameObject* parent = rng.Chance(40) ? nullptr : AnyObject();
        GameObject& g =
            world->CreateObject("N" + std::to_string(made++), parent ? &parent->transform() : nullptr);
        g.surviveSceneLoads = rng.Chance(30);
        for (size_t i = 1 + rng.Below(3); i-- > 0;) AddRandomComponent(g);
      }
      break;
    case 8:
      // A scene swap: everything not kept goes at once, from wherever this runs.
      if (rng.Chance(50)) {
        world->UnloadScene();
        world->ProcessDestroys();
      }
      break;
    case 9:
      world->ProcessDestroys();
      break;
    case 10: {
      GameObject* o = AnyObject();
      if (!o) break;
      TweenHandle h = Tweens::Move(o->transform(), {static_cast<float>(rng.Below(5)), 0, 0},
                                   0.05f * static_cast<float>(rng.Below(8)));
      ObjectId link{};
      if (rng.Chance(60)) {
        Object* l = rng.Chance(50) ? static_cast<Object*>(AnyComponent()) : AnyObject();
        if (l) {
          h.SetLink(*l);
          link = l->objectId();
        }
      }
      const ObjectId target = o->objectId();
      h.OnComplete([this, target, link] {
        if (!ObjectTable::Resolve(target)) Fault("a move completed after its target was freed");
        if (link && !ObjectTable::Resolve(link)) Fault("a move completed after its link was freed");
        MaybeReenter(30);
      });
      tweens.push_back(h);
      break;
    }
    case 11: {
      GameObject* o = AnyObject();
      GameObject* chased = AnyObject();
      if (!o || !chased) break;
      TweenHandle h = Tweens::MoveTowardsTarget(o->transform(), chased->transform(),
                                                0.05f * static_cast<float>(1 + rng.Below(6)));
      if (GameObject* l = rng.Chance(40) ? AnyObject() : nullptr) h.SetLink(*l);
      const ObjectId target = o->objectId(), followed = chased->objectId();
      h.OnComplete([this, target, followed] {
        if (!ObjectTable::Resolve(target) || !ObjectTable::Resolve(followed))
          Fault("a follow completed after its target or the followed was freed");
        MaybeReenter(30);
      });
      tweens.push_back(h);
      break;
    }
    case 12: {
      // A value tween writing into a component: its owner (the fast path's target) and, or
      // else, its link. The setter must never reach it once it is freed.
      TickBase* p = AnyProbe();
      if (!p) break;
      Tween init;
      init.kind = TweenKind::Value;
      init.duration = 0.05f * static_cast<float>(1 + rng.Below(8));
      init.line.to.x = 1;
      const bool owned = rng.Chance(50);
      if (owned) init.target = p->objectId();
      const ObjectId id = p->objectId();
      auto link = std::make_shared<ObjectId>();
      TweenHandle h = world->Service<TweenSystem>().Start(init, {}, [this, p, id, link](float v) {
        if (*link && !ObjectTable::Resolve(*link)) Fault("a value setter ran after its link was freed");
        if (ObjectTable::Resolve(id) != p) {
          Fault("a value setter ran after the component it writes to was freed");
          return;
        }
        p->value = v;
        MaybeReenter(3);
      });
      // Unowned, the link is all that keeps the setter off a freed component; owned, a link
      // to anything may end it sooner.
      Object* l = !owned           ? p
                  : rng.Chance(25) ? static_cast<Object*>(p)
                  : rng.Chance(70) ? AnyObject()
                                   : nullptr;
      if (l) {
        h.SetLink(*l);
        *link = l->objectId();
      }
      tweens.push_back(h);
      break;
    }
    case 13:
      if (!tweens.empty()) tweens[rng.Below(tweens.size())].Kill(rng.Chance(50));
      break;
    case 14:
      if (GameObject* o = AnyObject()) Tweens::KillTweensOf(*o, rng.Chance(50));
      break;
    case 15:
      if (Component* c = AnyComponent()) Tweens::KillTweensOf(*c, rng.Chance(50));
      break;
    case 16: {
      GameObject* o = AnyObject();
      GameObject* parent = rng.Chance(25) ? nullptr : AnyObject();
      // Under its own descendant is a broken contract (the assert test has it), not a move.
      if (o && parent && parent->transform().IsChildOf(o->transform())) break;
      if (o) o->transform().SetParent(parent ? &parent->transform() : nullptr, rng.Chance(50));
      break;
    }
  }
  if (tweens.size() > 64) tweens.erase(tweens.begin(), tweens.begin() + 32);
}

void Harness::Expect(uint8_t hook) {
  expected.clear();
  for (Component* c : Components()) {
    auto it = records.find(ObjectKey(c->objectId()));
    if (it == records.end() || !(it->second.overrides & hook)) continue;
    if (c->isActiveAndEnabled() && c->hasStarted())
      expected.push_back({c->objectId(), it->second.enables, it->second.disables});
  }
}

void Harness::CheckWalk(uint8_t hook) {
  const uint64_t frame = world->time.frameCount;
  for (const Expected& e : expected) {
    if (!ObjectTable::Resolve(e.id)) continue;  // freed by a scene swap or a flush mid-walk
    const Record& r = records[ObjectKey(e.id)];
    if (r.enables != e.enables || r.disables != e.disables) continue;  // disabled meanwhile
    const bool ran = hook == kTickUpdate ? (r.updateFrame == frame && r.updates == 1)
                                         : (r.lateFrame == frame && r.lates == 1);
    if (!ran)
      Fault(std::string(hook == kTickUpdate ? "update" : "late update") + " missed on a live component of " +
            static_cast<Component*>(ObjectTable::Resolve(e.id))->gameObject().Path());
  }
  expected.clear();
}

// Services placed around the walks: just before the frame ticks (physics phase), right after
// them and just before the late ticks (either end of the tween phase), right after the late
// ticks (navigation phase).
template <FramePhase Phase, int Rank>
struct Watch : WorldService {
  using WorldService::WorldService;
  uint32_t Phases() const override { return PhaseBit(Phase); }
  int Order() const override { return Rank; }
  void OnPhase(FramePhase) override {
    Harness& h = *gH;
    if (Phase == FramePhase::Physics) {
      h.Expect(kTickUpdate);
    } else if (Phase == FramePhase::Tweens && Rank < 0) {
      h.CheckWalk(kTickUpdate);
    } else if (Phase == FramePhase::Tweens) {
      h.Expect(kTickLateUpdate);
    } else {
      h.CheckWalk(kTickLateUpdate);
    }
  }
};

std::vector<std::string> RunSeed(uint64_t seed, int frames) {
  Harness h;
  h.rng.state = seed;
  gH = &h;
  {
    World world;
    h.world = &world;
    world.Service<TweenSystem>();
    world.Service<Watch<FramePhase::Physics, 0>>();
    world.Service<Watch<FramePhase::Tweens, INT_MIN>>();
    world.Service<Watch<FramePhase::Tweens, INT_MAX>>();
    world.Service<Watch<FramePhase::Navigation, 0>>();
    for (int r = 0; r < 3; ++r) {
      GameObject& root = world.CreateObject("Root" + std::to_string(r));
      root.surviveSceneLoads = r == 0;
      for (int c = 0; c < 4; ++c) {
        GameObject& child = world.CreateObject("C" + std::to_string(c), &root.transform());
        for (int k = 0; k < 3; ++k) h.AddRandomComponent(child);
      }
    }
    for (int frame = 0; frame < frames && h.faults.empty(); ++frame) {
      h.where = "frame " + std::to_string(frame);
      h.budget = 0;
      for (size_t i = h.rng.Below(3); i-- > 0;) h.RandomAction();
      h.budget = 10;
      world.Step();
      if (world.roots().empty()) {
        GameObject& g = world.CreateObject("Fresh");
        for (int k = 0; k < 3; ++k) h.AddRandomComponent(g);
      }
    }
    h.where = "teardown";
    h.budget = 0;
    for (Transform* r : std::vector<Transform*>(world.roots())) world.Destroy(r->gameObject());
    world.Step();
    for (auto& [key, r] : h.records)
      if (r.creates && r.destroys != 1)
        h.Fault("a created component ended with " + std::to_string(r.destroys) + " destroy hooks");
  }
  gH = nullptr;
  return h.faults;
}

}  // namespace

TEST(TickRandom, EveryLiveComponentGetsEachOfItsTicksOncePerFrameWhateverTheHooksDo) {
  RegisterComponent<Neither>("TickRandomNeither");
  RegisterComponent<UpdateOnly>("TickRandomUpdateOnly");
  RegisterComponent<LateOnly>("TickRandomLateOnly");
  RegisterComponent<Both>("TickRandomBoth");
  RegisterComponent<InheritsUpdate>("TickRandomInheritsUpdate");
  RegisterComponent<InheritsUpdateAddsLate>("TickRandomInheritsUpdateAddsLate");
  RegisterComponent<PrivateBoth>("TickRandomPrivateBoth");
  const uint64_t seeds[] = {1, 7, 42, 99, 1234, 65537};
  for (uint64_t seed : seeds) {
    const std::vector<std::string> faults = RunSeed(seed, 400);
    EXPECT_TRUE(faults.empty()) << SeedFaults(seed, faults);
  }
}

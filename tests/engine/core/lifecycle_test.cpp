#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/field_codec.hpp"
#include "engine/core/world.hpp"

using namespace engine;

namespace {

// Records every hook into a shared log as "name:hook".
struct Recorder : Component {
  Recorder(std::vector<std::string>& l, std::string t) : log(&l), tag(std::move(t)) {}
  std::vector<std::string>* log;
  std::string tag;
  void Note(const char* hook) { log->push_back(tag + ":" + hook); }
  void OnCreate() override { Note("create"); }
  void OnEnable() override { Note("enable"); }
  void OnStart() override { Note("start"); }
  void OnUpdate() override { Note("update"); }
  void OnLateUpdate() override { Note("late"); }
  void OnDisable() override { Note("disable"); }
  void OnDestroy() override { Note("destroy"); }
  void OnFocusChanged(bool f) override { Note(f ? "focus" : "blur"); }
  void OnQuit() override { Note("quit"); }
};

Recorder& AddRecorder(GameObject& go, std::vector<std::string>& log, std::string tag) {
  return go.AddComponent<Recorder>(log, std::move(tag));
}

}  // namespace

TEST(Lifecycle, CreationBeforeStartBeforeFirstTick) {
  World world;
  std::vector<std::string> log;
  GameObject& go = world.CreateUnplaced("A");
  AddRecorder(go, log, "a");
  world.Place(go);
  EXPECT_EQ(log, (std::vector<std::string>{"a:create", "a:enable"}));
  world.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"a:create", "a:enable", "a:start", "a:update", "a:late"}));
}

TEST(Lifecycle, LoadedSceneCreatesInHierarchyOrderAfterAllObjectsExist) {
  World world;
  std::vector<std::string> log;
  GameObject& root = world.CreateUnplaced("Root");
  GameObject& child = world.CreateUnplaced("Child", &root.transform());
  GameObject& sibling = world.CreateUnplaced("Sibling", &root.transform());
  AddRecorder(sibling, log, "sibling");
  AddRecorder(child, log, "child");
  AddRecorder(root, log, "root");
  world.Place(root);
  EXPECT_EQ(log, (std::vector<std::string>{"root:create", "root:enable", "child:create", "child:enable",
                                           "sibling:create", "sibling:enable"}));
}

TEST(Lifecycle, InactiveObjectIsCreatedAtFirstActivation) {
  World world;
  std::vector<std::string> log;
  GameObject& go = world.CreateUnplaced("A");
  go.SetActive(false);
  AddRecorder(go, log, "a");
  world.Place(go);
  world.Step(3);
  EXPECT_TRUE(log.empty());
  go.SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"a:create", "a:enable"}));
  world.Step();
  EXPECT_EQ(log.back(), "a:late");
  EXPECT_EQ(log[2], "a:start");
}

TEST(Lifecycle, DisabledComponentIsCreatedButNotStartedUntilEnabled) {
  World world;
  std::vector<std::string> log;
  GameObject& go = world.CreateUnplaced("A");
  Recorder& r = AddRecorder(go, log, "a");
  r.SetEnabled(false);
  world.Place(go);
  world.Step(2);
  EXPECT_EQ(log, (std::vector<std::string>{"a:create"}));
  r.SetEnabled(true);
  world.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"a:create", "a:enable", "a:start", "a:update", "a:late"}));
}

TEST(Lifecycle, DeactivatingParentDisablesChildrenAndReactivationDoesNotRecreate) {
  World world;
  std::vector<std::string> log;
  GameObject& root = world.CreateObject("Root");
  GameObject& child = world.CreateObject("Child", &root.transform());
  AddRecorder(child, log, "c");
  world.Step();
  log.clear();
  root.SetActive(false);
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_TRUE(child.activeSelf());
  world.Step();
  root.SetActive(true);
  world.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"c:disable", "c:enable", "c:update", "c:late"}));
}

TEST(Lifecycle, DestroyIsDeferredToEndOfFrameAndHandlesReadNone) {
  World world;
  std::vector<std::string> log;
  GameObject& go = world.CreateObject("A");
  Recorder& r = AddRecorder(go, log, "a");
  Ref<GameObject> goRef = &go;
  Ref<Recorder> compRef = &r;
  Ref<Component> baseRef = &r;
  world.Step();
  world.Destroy(go);
  EXPECT_TRUE(goRef);  // still there until the frame ends
  world.Step();
  EXPECT_FALSE(goRef);
  EXPECT_FALSE(compRef);
  EXPECT_FALSE(baseRef);
  EXPECT_EQ(goRef.Get(), nullptr);
  EXPECT_EQ(world.Find("A"), nullptr);
  EXPECT_EQ(log.back(), "a:destroy");
}

TEST(Lifecycle, StaleHandleStaysNoneWhenMemoryIsReused) {
  World world;
  Ref<GameObject> stale;
  {
    GameObject& go = world.CreateObject("A");
    stale = &go;
    world.Destroy(go);
    world.Step();
  }
  for (int i = 0; i < 32; ++i) world.CreateObject("B");  // reuse slots and likely addresses
  EXPECT_FALSE(stale);
}

TEST(Lifecycle, FrameTicksFollowCreationOrder) {
  World world;
  std::vector<std::string> log;
  GameObject& b = world.CreateObject("B");
  AddRecorder(b, log, "b");
  GameObject& a = world.CreateObject("A");
  AddRecorder(a, log, "a");
  world.Step();
  log.clear();
  world.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"b:update", "a:update", "b:late", "a:late"}));
}

namespace ticks {
std::vector<std::string>* gLog = nullptr;
struct Quiet : Component {};
struct Updates : Component {
  void OnUpdate() override { gLog->push_back("updates:update"); }
};
struct InheritsUpdate : Updates {};  // its hook comes from a base between it and Component
struct LateOnly : Component {
  void OnLateUpdate() override { gLog->push_back("late-only:late"); }
};
class Hidden : public Component {
  void OnUpdate() override { gLog->push_back("hidden:update"); }  // out of the walk's sight
};
static_assert(TickHooksOf<Quiet>() == 0);
static_assert(TickHooksOf<Updates>() == kTickUpdate);
static_assert(TickHooksOf<InheritsUpdate>() == kTickUpdate);
static_assert(TickHooksOf<LateOnly>() == kTickLateUpdate);
static_assert(TickHooksOf<Hidden>() & kTickUpdate);
}  // namespace ticks

// The tick walks skip hooks a type leaves empty; every way of making a component keeps the ones
// it overrides: added by type, made by the registered factory (clones, scene files) and attached
// as a plain pointer (its type unknown: walked for both).
TEST(Lifecycle, FrameTicksReachEveryOverrideHoweverTheComponentWasMade) {
  using namespace ticks;
  std::vector<std::string> log;
  gLog = &log;
  RegisterComponent<InheritsUpdate>("TickInheritsUpdate");
  RegisterComponent<LateOnly>("TickLateOnly");
  World world;
  GameObject& a = world.CreateObject("A");
  a.AddComponent<Quiet>();
  a.AddComponent<InheritsUpdate>();
  a.AddComponent<LateOnly>();
  a.Attach(std::unique_ptr<Component>(new Hidden()));
  world.Instantiate(a);
  world.Step();
  log.clear();
  world.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"updates:update", "hidden:update", "updates:update",
                                           "late-only:late", "late-only:late"}))
      << "the clone copies the registered components only";
  gLog = nullptr;
}

namespace switching {
// Switches the others from its update hook, once, when armed.
struct Switcher : Component {
  Component* toDisable = nullptr;
  std::vector<Component*> toEnable;
  Component* toDestroy = nullptr;
  bool armed = false;
  void OnUpdate() override {
    if (!armed) return;
    armed = false;
    toDisable->SetEnabled(false);
    for (Component* c : toEnable) c->SetEnabled(true);
    world().Destroy(*toDestroy);
  }
};
}  // namespace switching

// The walks learn at once what a hook switches further along them: a component disabled from an
// earlier hook misses the rest of the frame, one enabled again (started before) ticks at once,
// one enabled for the first time waits for its start, and one destroyed ticks until the end of
// the frame takes it.
TEST(Lifecycle, AHookSwitchingComponentsAheadInTheWalkIsSeenInTheSameFrame) {
  std::vector<std::string> log;
  World world;
  GameObject& o = world.CreateObject("O");
  auto& switcher = o.AddComponent<switching::Switcher>();
  Recorder& disabled = AddRecorder(o, log, "disabled");
  Recorder& reenabled = AddRecorder(o, log, "reenabled");
  Recorder& fresh = AddRecorder(o, log, "fresh");
  Recorder& destroyed = AddRecorder(o, log, "destroyed");
  fresh.SetEnabled(false);
  world.Step();
  reenabled.SetEnabled(false);
  switcher.toDisable = &disabled;
  switcher.toEnable = {&reenabled, &fresh};
  switcher.toDestroy = &destroyed;
  switcher.armed = true;
  log.clear();
  world.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"disabled:disable", "reenabled:enable", "fresh:enable",
                                           "reenabled:update", "destroyed:update", "reenabled:late",
                                           "destroyed:late", "destroyed:disable", "destroyed:destroy"}));
  log.clear();
  world.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"fresh:start", "reenabled:update", "fresh:update",
                                           "reenabled:late", "fresh:late"}));
}

TEST(Lifecycle, FocusAndQuitReachActiveComponentsOnly) {
  World world;
  std::vector<std::string> log;
  GameObject& on = world.CreateObject("On");
  AddRecorder(on, log, "on");
  GameObject& off = world.CreateObject("Off");
  AddRecorder(off, log, "off");
  off.SetActive(false);
  world.Step();
  log.clear();
  world.PostFocus(false);
  world.RequestQuit();
  world.Step();
  EXPECT_EQ(log[0], "on:blur");
  EXPECT_EQ(log[1], "on:quit");
  EXPECT_TRUE(world.quitRequested());
  for (auto& s : log) EXPECT_EQ(s.rfind("off", 0), std::string::npos) << s;
}

TEST(Lifecycle, SceneSearchFindsActiveComponentsInHierarchyOrder) {
  World world;
  std::vector<std::string> log;
  GameObject& root = world.CreateObject("Root");
  GameObject& a = world.CreateObject("A", &root.transform());
  GameObject& hidden = world.CreateObject("Hidden", &root.transform());
  GameObject& b = world.CreateObject("B");
  AddRecorder(b, log, "b");
  AddRecorder(a, log, "a");
  AddRecorder(hidden, log, "h");
  hidden.SetActive(false);
  std::vector<Recorder*> found;
  world.FindAll(found);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0]->tag, "a");
  EXPECT_EQ(found[1]->tag, "b");
  found.clear();
  world.FindAll(found, true);
  EXPECT_EQ(found.size(), 3u);
}

TEST(Lifecycle, ComponentLookupsWalkChildrenAndParents) {
  World world;
  std::vector<std::string> log;
  GameObject& root = world.CreateObject("Root");
  GameObject& mid = world.CreateObject("Mid", &root.transform());
  GameObject& leaf = world.CreateObject("Leaf", &mid.transform());
  Recorder& r = AddRecorder(root, log, "root");
  Recorder& l = AddRecorder(leaf, log, "leaf");
  EXPECT_EQ(leaf.GetComponentInParent<Recorder>(), &l);  // self first
  EXPECT_EQ(mid.GetComponentInParent<Recorder>(), &r);
  EXPECT_EQ(mid.GetComponentInChildren<Recorder>(), &l);
  leaf.SetActive(false);
  EXPECT_EQ(mid.GetComponentInChildren<Recorder>(), nullptr);
  EXPECT_EQ(mid.GetComponentInChildren<Recorder>(true), &l);
}

TEST(Lifecycle, TransformWorldPoseFollowsParent) {
  World world;
  GameObject& parent = world.CreateObject("P");
  GameObject& child = world.CreateObject("C", &parent.transform());
  parent.transform().SetPosition({1, 0, 0});
  parent.transform().SetEulerAngles({0, 90, 0});
  child.transform().SetLocalPosition({0, 0, 1});
  const Vec3 p = child.transform().position();
  EXPECT_NEAR(p.x, 2, 1e-5);  // +Z turned by +90 about Y points at +X
  EXPECT_NEAR(p.z, 0, 1e-5);
  child.transform().SetParent(nullptr, true);
  EXPECT_NEAR(child.transform().position().x, 2, 1e-5);
  EXPECT_NEAR(child.transform().eulerAngles().y, 90, 1e-3);
}

namespace {
// Reads its world pose as it is freed, as a navigation agent does when it leaves its crowd.
struct PoseReader : Component {
  explicit PoseReader(Vec3& out) : seen(&out) {}
  ~PoseReader() override { *seen = transform().position(); }
  Vec3* seen;
};
}  // namespace

TEST(Lifecycle, TeardownFreesChildrenBeforeParentsMadeAfterThem) {
  // An object made first and later parented under a newer one (a customer seated on a chair)
  // must not outlive its parent while the world is torn down; the sanitizer build catches it.
  Vec3 seen{0.0f};
  {
    World world;
    GameObject& customer = world.CreateObject("Customer");
    customer.AddComponent<PoseReader>(seen);
    GameObject& chair = world.CreateObject("Chair");
    chair.transform().SetPosition({3, 0, 0});
    customer.transform().SetParent(&chair.transform(), false);
  }
  EXPECT_NEAR(seen.x, 3.0f, 1e-5f);
}

namespace {
// Counts its own hooks; a hook reaching it after its destroy hook is a fault.
struct Counted : Component {
  int creates = 0, enables = 0, disables = 0, destroys = 0, lateHooks = 0;
  int* destroysOut = nullptr;  // outlives the component
  void OnCreate() override { ++creates; }
  void OnEnable() override {
    ++enables;
    if (destroys) ++lateHooks;
  }
  void OnDisable() override {
    ++disables;
    if (destroys) ++lateHooks;
  }
  void OnDestroy() override {
    ++destroys;
    if (destroysOut) ++*destroysOut;
  }
};

// Destroys another component from its disable or destroy hook.
struct DestroysFromHook : Component {
  Component* victim = nullptr;
  bool fromDisable = false;
  void Hit() {
    if (victim) world().Destroy(*victim);
    victim = nullptr;
  }
  void OnDisable() override {
    if (fromDisable) Hit();
  }
  void OnDestroy() override {
    if (!fromDisable) Hit();
  }
};
}  // namespace

TEST(LifecycleReentry, HookDestroyingAnotherComponentOfTheSubtreeBeingDestroyed) {
  // The destroy loop used to read the victim's owner after the victim had gone with its object
  // (the sanitizer build reports it); the victim must get its destroy hook exactly once.
  struct Case {
    const char* name;
    bool fromDisable;
    bool victimOnChild;
  };
  const Case cases[] = {
      {"destroy hook, sibling", false, false},
      {"destroy hook, child's component", false, true},
      {"disable hook, sibling", true, false},
      {"disable hook, child's component", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    GameObject& root = world.CreateObject("Root");
    GameObject& child = world.CreateObject("Child", &root.transform());
    auto& killer = root.AddComponent<DestroysFromHook>();
    Counted& victim = (c.victimOnChild ? child : root).AddComponent<Counted>();
    killer.victim = &victim;
    killer.fromDisable = c.fromDisable;
    Ref<Counted> victimRef = &victim;
    int destroysSeen = 0;
    victim.destroysOut = &destroysSeen;
    world.Step();
    world.Destroy(root);
    world.Step(2);
    EXPECT_FALSE(victimRef);
    EXPECT_EQ(world.objectCount(), 0u);
    EXPECT_EQ(destroysSeen, 1);
  }
}

namespace {
// Sets its object active again from its own disable hook, once.
struct Reactivates : Component {
  GameObject* target = nullptr;
  bool armed = true;
  void OnDisable() override {
    if (!armed) return;
    armed = false;
    target->SetActive(true);
  }
};

struct Runner : Counted {
  int wakes = 0;
  RoutineHandle handle;
  Routine Loop() {
    for (;;) {
      co_await NextFrame{};
      ++wakes;
    }
  }
  void OnEnable() override {
    Counted::OnEnable();
    if (!IsRoutineRunning(handle)) handle = StartRoutine(Loop());
  }
};
}  // namespace

TEST(LifecycleReentry, ReactivatedFromADisableHookEndsActiveWithEverythingRunning) {
  // The pass that deactivates the object must not go on disabling the components a nested pass
  // has just enabled again, nor stop their routines.
  struct Case {
    const char* name;
    bool hookOnParent;  // the hook sits on the parent, which re-activates itself
  };
  const Case cases[] = {{"hook on the object itself", false}, {"hook on the deactivated parent", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    GameObject& parent = world.CreateObject("Parent");
    GameObject& object = world.CreateObject("Object", &parent.transform());
    GameObject& switched = c.hookOnParent ? parent : object;
    auto& hook = switched.AddComponent<Reactivates>();
    hook.target = &switched;
    Runner& second = object.AddComponent<Runner>();
    world.Step();
    switched.SetActive(false);
    EXPECT_TRUE(object.activeInHierarchy());
    EXPECT_TRUE(hook.isActiveAndEnabled());
    EXPECT_TRUE(second.isActiveAndEnabled());
    EXPECT_EQ(second.enables - second.disables, 1);
    EXPECT_TRUE(second.IsRoutineRunning(second.handle));
    const int wakes = second.wakes;
    world.Step(3);
    EXPECT_EQ(second.wakes, wakes + 3);
  }
}

TEST(LifecycleReentry, DestroyFreesChildrenBeforeParentsWhateverTheHooksMoved) {
  // A component reading its pose as it is freed walks its parents: they must still be there,
  // also when a destroy hook has just moved the object under another dying one.
  struct MovesOnDestroy : Component {
    Transform* to = nullptr;
    void OnDestroy() override {
      if (to) transform().SetParent(to, false);
    }
  };
  Vec3 seen{0.0f};
  World world;
  GameObject& chair = world.CreateObject("Chair");
  chair.transform().SetPosition({3, 0, 0});
  GameObject& seat = world.CreateObject("Seat", &chair.transform());
  GameObject& customer = world.CreateObject("Customer");
  customer.AddComponent<PoseReader>(seen);
  customer.transform().SetParent(&chair.transform(), false);
  // The seat's destroy hook moves the seat under the customer, a sibling freed in the same pass.
  seat.AddComponent<MovesOnDestroy>().to = &customer.transform();
  world.Destroy(chair);
  world.Step();
  EXPECT_EQ(world.objectCount(), 0u);
  EXPECT_NEAR(seen.x, 3.0f, 1e-5f);
}

// A destroy hook that queues a component whose own object is queued later in the same batch: the
// component must be freed once, with its object, and never read after that.
TEST(LifecycleReentry, DestroyHookQueuesAComponentOfAnObjectDestroyedLaterInTheBatch) {
  struct Marker : Component {
    int* destroyed = nullptr;
    void OnDestroy() override { ++*destroyed; }
  };
  struct Hook : Component {
    Ref<Component> other;
    void OnDestroy() override {
      if (other) world().Destroy(*other);
    }
  };
  for (const bool hookFirst : {true, false}) {
    SCOPED_TRACE(hookFirst ? "hook's object queued first" : "marker's object queued first");
    World world;
    int destroyed = 0;
    GameObject& a = world.CreateObject("A");
    Hook& hook = a.AddComponent<Hook>();
    GameObject& b = world.CreateObject("B");
    Marker& marker = b.AddComponent<Marker>();
    marker.destroyed = &destroyed;
    hook.other = &marker;
    Ref<GameObject> aRef(&a), bRef(&b);
    if (hookFirst) {
      world.Destroy(a);
      world.Destroy(b);
    } else {
      world.Destroy(b);
      world.Destroy(a);
    }
    world.Step();
    EXPECT_FALSE(aRef);
    EXPECT_FALSE(bRef);
    EXPECT_EQ(destroyed, 1);
  }
}

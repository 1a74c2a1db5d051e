// Random routines: from a seed, hosts start routines of every kind (frames, game and real timers,
// conditions both ways, awaiting another routine, starting a child and awaiting it, throwing) and
// delayed asynchronous methods, while the driver and the routines themselves stop and restart
// routines, destroy, disable, deactivate and clone hosts, swap the destroys in at once (as a scene
// load from a routine does) and flip the conditions. After every frame:
//   - each routine resumes at most once per frame, never after its host's destroy hook or while
//     its host is inactive, and a routine awaiting another wakes only once that one has ended;
//   - a kept handle reads as running exactly while its routine's frame lives;
//   - no method resumes after its host's destroy hook;
// and once the world is gone every coroutine frame is gone with it (the sanitizers watch memory).
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/field_codec.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "tests/support/random_world.hpp"

using namespace engine;
using testing_support::AllComponents;
using testing_support::AllObjects;
using testing_support::ObjectKey;
using testing_support::SeededRng;
using testing_support::SeedFaults;

namespace {

struct RoutineRecord {
  ObjectId host;
  RoutineHandle handle;
  uint64_t lastWake = 0;
  bool alive = false;  // its frame exists
};

class Host;

struct Harness {
  World* world = nullptr;
  SeededRng rng{0};
  std::unordered_map<uint64_t, int> destroys;  // destroy hooks per component
  std::vector<RoutineRecord> routines;         // by serial
  int framesAlive = 0;
  int budget = 0;
  bool gate = false;
  std::vector<std::string> faults;
  std::string where;

  void Fault(const std::string& what) {
    if (faults.size() < 20) faults.push_back(where + ": " + what);
  }
  uint64_t frame() const { return world->time.frameCount; }
  Host* AnyHost();
  size_t AnySerial() { return rng.Below(routines.size()); }
  size_t Start(Host& h, int depth);
  void Action(int depth);
  void Check();
};

Harness* gHarness = nullptr;

// Lives in every coroutine frame: marks its routine ended as the frame goes.
struct Life {
  size_t serial;  // SIZE_MAX for a method
  explicit Life(size_t s) : serial(s) {
    ++gHarness->framesAlive;
    if (serial != SIZE_MAX) gHarness->routines[serial].alive = true;
  }
  ~Life() {
    --gHarness->framesAlive;
    if (serial != SIZE_MAX) gHarness->routines[serial].alive = false;
  }
  Life(const Life&) = delete;
  Life& operator=(const Life&) = delete;
};

class Host : public Component {
 public:
  int kind = 0;  // what its hooks do

  // Checked at every resumption, before the routine touches anything of its host.
  void Woke(size_t serial, Ref<Host> self) {
    Harness& h = *gHarness;
    RoutineRecord& r = h.routines[serial];
    if (!self.Get()) {
      h.Fault("routine resumed after its host was freed");
      return;
    }
    if (h.destroys[ObjectKey(self->objectId())]) h.Fault("routine resumed after its host's destroy hook");
    if (!self->gameObject().activeInHierarchy()) h.Fault("routine resumed while its host is inactive");
    if (r.lastWake == h.frame()) h.Fault("routine resumed twice in one frame");
    r.lastWake = h.frame();
  }

  Routine Run(size_t serial, int shape, int depth) {
    Life life(serial);
    Harness& h = *gHarness;
    const Ref<Host> self = this;
    for (int round = 0; round < 10; ++round) {
      bool suspended = true;  // a wait for a routine already ended goes straight on
      switch (shape) {
        case 0:
          co_await NextFrame{};
          break;
        case 1:
          co_await WaitForSeconds{0.01 * static_cast<double>(h.rng.Below(4))};
          break;
        case 2:
          co_await WaitForSecondsRealtime{0.02};
          break;
        case 3:
          co_await WaitUntil{[] { return gHarness->gate; }};
          break;
        case 4:
          co_await WaitWhile{[] { return gHarness->gate; }};
          break;
        case 5: {
          const size_t other = h.AnySerial();
          const RoutineHandle awaited = h.routines[other].handle;
          suspended = !WaitRoutine{awaited}.await_ready();
          co_await WaitRoutine{awaited};
          if (awaited && h.routines[other].alive && h.routines[other].handle == awaited)
            h.Fault("woke while the awaited routine runs");
          break;
        }
        case 6: {
          if (depth > 2) {
            co_await NextFrame{};
            break;
          }
          const size_t child = h.Start(*this, depth + 1);
          const RoutineHandle awaited = h.routines[child].handle;
          suspended = !WaitRoutine{awaited}.await_ready();
          co_await WaitRoutine{awaited};
          if (h.routines[child].alive) h.Fault("woke while its child runs");
          break;
        }
        default:
          co_await NextFrame{};
          if (round == 2) throw std::runtime_error("thrown on purpose");
          break;
      }
      if (!suspended) continue;
      Woke(serial, self);
      if (h.budget > 0 && h.rng.Chance(30)) {
        --h.budget;
        h.Action(depth + 1);
        // The host may be gone: it is not touched again before the next wake.
        if (!self.Get()) co_await NextFrame{};
      }
      // A wait condition with a side effect: it stops its own routine now and then.
      if (shape == 3 && h.rng.Chance(10)) {
        const RoutineHandle mine = h.routines[serial].handle;
        co_await WaitUntil{[mine, this] {
          RoutineHandle copy = mine;
          StopRoutine(copy);
          return true;
        }};
        h.Fault("resumed after its condition stopped it");
      }
    }
  }

  Async Later(int ms) {
    co_await HostedBy{*this};
    Life life(SIZE_MAX);
    const ObjectId id = objectId();
    co_await Delay{ms};
    if (gHarness->destroys[ObjectKey(id)]) gHarness->Fault("method resumed after its host's destroy hook");
    if (gHarness->budget > 0) {
      --gHarness->budget;
      gHarness->Action(3);
    }
  }

  void OnEnable() override {
    if (kind == 1) gHarness->Start(*this, 3);
  }
  void OnDisable() override {
    if (kind == 2 && gHarness->budget > 0) {
      --gHarness->budget;
      gHarness->Action(3);
    }
    if (kind == 3) gHarness->Start(*this, 3);  // dropped: inactive or dying
  }
  void OnDestroy() override {
    ++gHarness->destroys[ObjectKey(objectId())];
    if (kind == 4) gHarness->Start(*this, 3);  // dropped: dying
    if (kind == 5) Later(10);                  // cancelled with its host
  }
};

Host* Harness::AnyHost() {
  std::vector<Host*> hosts;
  for (Component* c : AllComponents(*world))
    if (auto* h = dynamic_cast<Host*>(c)) hosts.push_back(h);
  return rng.AnyOf(hosts);
}

size_t Harness::Start(Host& h, int depth) {
  const size_t serial = routines.size();
  routines.push_back({h.objectId(), {}, 0, false});
  const int shape = static_cast<int>(rng.Below(8));
  const RoutineHandle handle = h.StartRoutine(h.Run(serial, shape, depth));
  // Dropped (host inactive or dying), or ended before its first wait: its frame is gone.
  if (routines[serial].alive) routines[serial].handle = handle;
  if (!handle && routines[serial].alive) Fault("a dropped routine's frame lives on");
  return serial;
}

void Harness::Action(int depth) {
  Host* host = AnyHost();
  if (!host) return;
  switch (rng.Below(16)) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
      Start(*host, depth);
      break;
    case 6:
      if (!routines.empty()) {
        RoutineRecord& r = routines[AnySerial()];
        if (auto* h = static_cast<Host*>(ObjectTable::Resolve(r.host))) h->StopRoutine(r.handle);
      }
      break;
    case 7:
      if (!routines.empty()) {  // restart under the same host
        const size_t s = AnySerial();
        if (auto* h = static_cast<Host*>(ObjectTable::Resolve(routines[s].host))) {
          h->StopRoutine(routines[s].handle);
          Start(*h, depth);
        }
      }
      break;
    case 8:
      world->Destroy(host->gameObject());
      break;
    case 9:
      world->Destroy(*host);
      break;
    case 10:
      host->SetEnabled(!host->enabled());
      break;
    case 11:
      host->gameObject().SetActive(!host->gameObject().activeSelf());
      break;
    case 12:
      if (world->objectCount() < 40) world->Instantiate(host->gameObject());
      break;
    case 13:
      host->Later(static_cast<int>(rng.Below(40)));
      break;
    case 14:
      gate = !gate;
      break;
    default:
      if (depth > 0) world->ProcessDestroys();  // a scene swap from inside a routine or hook
      break;
  }
}

void Harness::Check() {
  for (size_t s = 0; s < routines.size(); ++s) {
    const RoutineRecord& r = routines[s];
    if (!r.handle) continue;
    const bool running = world->scheduler().IsRunning(r.handle);
    if (running != r.alive)
      Fault("routine " + std::to_string(s) + "'s handle reads " + (running ? "running" : "ended") +
            " but its frame " + (r.alive ? "lives" : "is gone"));
  }
}

std::vector<std::string> RunSeed(uint64_t seed, int frames) {
  Harness h;
  h.rng.state = seed;
  gHarness = &h;
  {
    World world;
    h.world = &world;
    auto add = [&](GameObject& g) { g.AddComponent<Host>().kind = static_cast<int>(h.rng.Below(7)); };
    for (int r = 0; r < 3; ++r) {
      GameObject& root = world.CreateObject("Root" + std::to_string(r));
      add(root);
      GameObject& child = world.CreateObject("Child", &root.transform());
      add(child);
      add(child);
    }
    for (int f = 0; f < frames && h.faults.empty(); ++f) {
      h.where = "frame " + std::to_string(f);
      h.budget = 0;
      for (int i = 0; i < 3; ++i) h.Action(0);
      h.budget = 8;
      world.Step();
      h.budget = 0;
      h.Check();
      if (world.objectCount() < 8) add(world.CreateObject("Fresh"));
    }
    h.where = "teardown";
  }
  if (h.framesAlive != 0) h.Fault(std::to_string(h.framesAlive) + " coroutine frames outlived their world");
  gHarness = nullptr;
  return h.faults;
}

}  // namespace

TEST(RoutineRandom, RandomRoutinesKeepTheSchedulingRules) {
  RegisterComponent<Host>("RoutineRandomHost").Field("kind", &Host::kind);
  SetLoggingEnabled(false);  // the thrown routines are logged by design

  const uint64_t seeds[] = {1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233};
  for (uint64_t seed : seeds) {
    const std::vector<std::string> faults = RunSeed(seed, 400);
    EXPECT_TRUE(faults.empty()) << SeedFaults(seed, faults);
  }
  SetLoggingEnabled(true);
}

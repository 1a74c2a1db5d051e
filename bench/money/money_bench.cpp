// Steady play of the money stacks: a payment flies bills into a grid stack (or a pile), the player
// walks in and out, the stack is collected. Reports the cost of one such cycle, the frames it takes,
// and what it creates once warm: scene clones (must be 0, the pool already holds every bill play
// needs) and heap allocations.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/allocation_counter.hpp"
#include "engine/core/world.hpp"
#include "engine/fx/audio_source.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_registration.hpp"
#include "engine/scene/asset_database.hpp"
#include "game/core/frame/register_core_types.hpp"
#include "game/core/fx/sfx_manager.hpp"
#include "game/core/pools/object_pooler.hpp"
#include "game/core/pools/particles_manager.hpp"
#include "game/core/ui/ui_manager.hpp"
#include "game/money/money_pile.hpp"
#include "game/money/money_stacker_basic.hpp"
#include "game/money/register_money_types.hpp"
#include "game/money/resource_manager.hpp"
#include "game/player/player.hpp"
#include "game/player/register_player_types.hpp"
#include "game/register_game_types.hpp"

namespace {

// Far outside both triggers, so a player standing here collects nothing.
constexpr engine::Vec3 kAway{30, 0, 30};

// A world put together by hand instead of loaded from a scene, with one stack, one pile and one
// player. The raw pointers refer to components the world owns, so they are good only as long as
// `world` lives. Each cycle starts with the player at kAway and puts it back there.
struct Salon {
  std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
  game::ResourceManager* bank = nullptr;
  game::Player* player = nullptr;
  game::MoneyStackerBasic* stack = nullptr;
  game::MoneyPile* pile = nullptr;

  Salon() {
    // Every benchmark run builds its own Salon, but the types are registered once per process.
    static bool registered = false;
    if (!registered) {
      registered = true;
      engine::AssetDatabase::SetRoot(SALON_ASSETS_DIR);
      game::RegisterGameTypes();
      engine::RegisterPhysicsTypes();
      game::RegisterCoreTypes();
      game::RegisterPlayerTypes();
      game::RegisterMoneyTypes();
    }
    engine::World& w = *world;
    auto& ui = w.CreateObject("Canvas").AddComponent<game::UiManager>();
    ui.moneyText = &w.CreateObject("MoneyText", &ui.transform()).AddComponent<engine::Text>();
    w.CreateObject("ObjectPooler").AddComponent<game::ObjectPooler>();
    w.CreateObject("ParticlesManager").AddComponent<game::ParticlesManager>();
    auto& sfx = w.CreateObject("SFX").AddComponent<game::SFXManager>();
    auto& source = w.CreateObject("PickUp3", &sfx.transform()).AddComponent<engine::AudioSource>();
    source.clip = "pickUp_3";
    source.playOnAwake = false;
    sfx.pickUp_3 = &source;
    bank = &w.CreateObject("ResourceManager").AddComponent<game::ResourceManager>();

    engine::GameObject& p = w.CreateObject("Player");
    p.transform().SetPosition(kAway);
    p.AddComponent<engine::CharacterController>().center = {0, 1, 0};
    player = &p.AddComponent<game::Player>();
    engine::GameObject& point = w.CreateObject("MoneySpawnPoint", &p.transform());
    point.transform().SetLocalPosition({0, 1.5f, 0});
    player->moneySpawnPoint = &point;

    engine::GameObject& s = w.CreateObject("Stack");
    // The box reaches from -1.5 to 1.5 in x and from -2.5 to 0.5 in z, so the spot StackCycle
    // uses, z -0.5, is inside it.
    auto& trigger = s.AddComponent<engine::BoxCollider>();
    trigger.isTrigger = true;
    trigger.size = {3, 1, 3};
    trigger.center = {0, 0.5f, -1};
    stack = &s.AddComponent<game::MoneyStackerBasic>();
    stack->money = 0;
    stack->stats.sizeX = 2;
    stack->stats.sizeZ = 3;
    stack->stats.itemSpacing = {0.6f, 0.1f, 0.4f};
    stack->stats.receiveDuration = 0.3f;
    stack->stats.receiveInterval = 0.05f;
    stack->stats.jumpPower = 1.5f;
    stack->startPoint = &s;

    engine::GameObject& pg = w.CreateObject("Pile");
    // Kept inactive until its stats, points and parent are set, so the pile does not go live half
    // built.
    pg.SetActive(false);
    pg.transform().SetPosition({0, 0, 8});
    auto& sphere = pg.AddComponent<engine::SphereCollider>();
    sphere.isTrigger = true;
    sphere.radius = 1.5f;
    pile = &pg.AddComponent<game::MoneyPile>();
    pile->money = 0;
    pile->stats = {0.4f, 0.3f, 0.3f, 0.05f, 1.0f, 2.0f, 4.0f, 0.5f};
    engine::GameObject& points = w.CreateObject("Points", &pg.transform());
    // Two rows of four: i = 5 gives column 1 and row 1, so the point sits at x 0.2, z 0.3.
    for (int i = 0; i < 8; ++i)
      w.CreateObject("P", &points.transform())
          .transform()
          .SetLocalPosition({0.2f * (i % 4), 0.05f, 0.3f * (i / 4)});
    pile->moneyParent = &points;
    pg.SetActive(true);
    w.Step(2);
  }

  // One payment of 6 bills, the player walking over the stack and off again.
  long StackCycle() {
    const uint64_t start = world->time.frameCount;
    stack->ReceiveMoney({4, 1, 0}, 6, 40);
    // Waits for the bills before the player comes. Going by the stats set above, six bills take
    // about 5 x 0.05 + 0.3 = 0.55 s, a little less than this.
    world->Advance(0.625);
    player->transform().SetPosition({0, 0, -0.5f});
    // The move is a jump, so a frame must run while the player stands inside; without it the world
    // would never see the visit. The step after the next move does the same for leaving.
    world->Step();
    player->transform().SetPosition(kAway);
    world->Step();
    return static_cast<long>(world->time.frameCount - start);
  }
  // The same into the pile, whose collection bursts the bills and lasts spread + 0.5 s.
  long PileCycle() {
    const uint64_t start = world->time.frameCount;
    pile->ReceiveMoney({4, 1, 8}, 6, 40);
    world->Advance(0.625);
    // 1.2 from the pile's centre, within its trigger radius of 1.5 but off the middle.
    player->transform().SetPosition({1.2f, 0, 8});
    world->Step();
    player->transform().SetPosition(kAway);
    // The player is already away while the collection plays out, so the next payment does not
    // start on top of it.
    world->Advance(1.0);
    return static_cast<long>(world->time.frameCount - start);
  }
};

// The cycle is a template argument, so stack and pile share the same warm-up, loop and counters.
template <long (Salon::*Cycle)()>
void RunCycles(benchmark::State& state) {
  Salon salon;
  (salon.*Cycle)();  // warm-up: pools, tween and routine slots, physics bodies at working size
  (salon.*Cycle)();
  // Both counts are read after the warm-up, so what the setup and the first two cycles create is
  // left out.
  const uint64_t clonesBefore = salon.world->instantiateCount();
  const size_t allocationsBefore = bench::AllocationCount();
  long frames = 0, cycles = 0;
  for (auto _ : state) {
    frames += (salon.*Cycle)();
    ++cycles;
  }
  state.counters["frames/cycle"] = static_cast<double>(frames) / static_cast<double>(cycles);
  // A total, not an average: a single late clone shows as 1 here, where spread over 1000 cycles it
  // would be 0.001.
  state.counters["clones"] = static_cast<double>(salon.world->instantiateCount() - clonesBefore);
  state.counters["allocs/cycle"] =
      static_cast<double>(bench::AllocationCount() - allocationsBefore) / static_cast<double>(cycles);
  // Shows that money really reached the bank; low counts would mean little if nothing had been
  // collected.
  state.counters["balance"] = salon.bank->stats.money;
}

void BM_StackPaymentAndCollection(benchmark::State& state) { RunCycles<&Salon::StackCycle>(state); }
void BM_PilePaymentAndCollection(benchmark::State& state) { RunCycles<&Salon::PileCycle>(state); }

// The fixed count makes the totals, clones and balance, comparable from one run to the next, as
// the library would otherwise choose the number of iterations by time.
BENCHMARK(BM_StackPaymentAndCollection)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PilePaymentAndCollection)->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

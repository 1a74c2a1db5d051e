// Sixty customers walking six queue tiles (each line's leader point circling, so every member
// keeps chasing the one ahead) and twelve chairs in mid-service (worker clips playing, chairs
// reading their debug keys): one headless world frame per iteration. A second case runs only the
// salon's own frame ticks (tiles and chairs), without the engine's phases.
// Target: at most 0.2 ms per frame and no heap allocation once warm. The measured frames lie
// inside one service, so no service starts or ends in them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/support/allocation_counter.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/world.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/physics/collider.hpp"
#include "engine/scene/asset_database.hpp"
#include "game/carry/pickupable_ai.hpp"
#include "game/carry/stacker.hpp"
#include "game/money/money_stacker.hpp"
#include "game/player/player.hpp"
#include "game/register_game_types.hpp"
#include "game/salon/ai.hpp"
#include "game/salon/ai_tile.hpp"
#include "game/salon/ai_tile_target.hpp"
#include "game/salon/anim_event.hpp"
#include "game/salon/skami.hpp"

namespace {

using namespace engine;

class CountingStack : public game::MoneyStacker {
 public:
  int pays = 0;
  void ReceiveMoney(Vec3, int, int) override { ++pays; }
  void Collect() override {}
};

game::AI& Customer(World& w, Vec3 at) {
  GameObject& o = w.CreateObject("Customer");
  o.transform().SetPosition(at);
  auto& c = o.AddComponent<CapsuleCollider>();
  c.isTrigger = true;
  c.center = {0, 1, 0};
  c.radius = 0.45f;
  o.AddComponent<NavMeshAgent>().radius = 0.4f;
  auto& p = o.AddComponent<game::PickupableAi>();
  p.type = game::Pickupable::Type::humanoid;
  p.overrideStats = true;
  p.runTimeAnimController = "customer_carried";
  auto& ai = o.AddComponent<game::AI>();
  o.AddComponent<game::AiTileTarget>();
  GameObject& skin = w.CreateObject("Skin", &o.transform());
  skin.AddComponent<Animator>().SetController("customer");
  return ai;
}

struct Salon {
  World world;
  std::vector<game::AiTile*> tiles;
  std::vector<game::Skami*> chairs;
  CountingStack* money = nullptr;
  int frame = 0;

  Salon() {
    GameObject& floor = world.CreateObject("Floor");
    floor.navigationStatic = true;
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>().size = {60, 1, 60};
    money = &world.CreateObject("Money").AddComponent<CountingStack>();

    GameObject& playerObj = world.CreateObject("Player");
    playerObj.transform().SetPosition({0, 0, -25});
    auto& player = playerObj.AddComponent<game::Player>();
    auto& stack = world.CreateObject("Stack", &playerObj.transform()).AddComponent<game::Stacker>();
    stack.overrideStats = true;
    stack.stats.maxHeight = 20;
    player.stacker = &stack;

    for (int t = 0; t < 6; ++t) {
      GameObject& lead = world.CreateObject("Lead");
      lead.transform().SetPosition(LeadAt(t, 0));
      auto& tile = world.CreateObject("Tile").AddComponent<game::AiTile>();
      tile.follow = &lead;
      tile.spacing = 1.2f;
      tiles.push_back(&tile);
    }
    for (int i = 0; i < 12; ++i) {
      GameObject& root = world.CreateObject("Chair");
      root.transform().SetPosition({-22.0f + 4.0f * i, 0, 20});
      GameObject& mesh = world.CreateObject("Mesh", &root.transform());
      GameObject& seat = world.CreateObject("Seat", &mesh.transform());
      auto& chair = root.AddComponent<game::Skami>();
      chair.washerSkam = i % 3 == 0;
      chair.haircutSkam = i % 3 == 1;
      chair.manikurshka = i % 3 == 2;
      chair.dropPoint = &seat;
      chair.mesh = &mesh;
      chair.jumpTime = 0.3f;
      chair.jumpPower = 1;
      chair.rotateTime = 0.3f;
      chair.meshScale = 0.9f;
      chair.meshScaleTime = 0.1f;
      GameObject& worker = world.CreateObject("Worker", &root.transform());
      auto& anim = worker.AddComponent<Animator>();
      anim.SetController("worker");
      chair.workerAnimator = &anim;
      auto& events = worker.AddComponent<game::AnimEvent>();
      events.ownerSkami = &chair;
      events.moneyStacker = money;
      chairs.push_back(&chair);
    }
    world.Step(2);
    for (int t = 0; t < 6; ++t)
      for (int m = 0; m < 10; ++m) {
        game::AI& ai = Customer(world, LeadAt(t, 0) + Vec3(0, 0, -1.5f * (m + 1)));
        tiles[t]->AddToQueue(*ai.GetComponent<game::AiTileTarget>());
      }
    for (game::Skami* chair : chairs) {
      game::AI& ai = Customer(world, {0, 0, -24});
      world.Step();
      auto* carried = ai.GetComponent<game::PickupableAi>();
      carried->Pickup(stack.transform(), Vec3(0.0f));  // off the floor: collider and agent off
      stack.pickups.emplace_back(carried);
      chair->GetCustomer();
    }
  }

  // Each line's leader walks a circle of radius 3 around its own centre, a lap every 8 s.
  static Vec3 LeadAt(int tile, int frame) {
    const float a = static_cast<float>(frame) / 80.0f * 6.2831853f / 8.0f + static_cast<float>(tile);
    const Vec3 centre{-15.0f + 6.0f * static_cast<float>(tile), 0, 0};
    return centre + Vec3(3.0f * std::cos(a), 0, 3.0f * std::sin(a));
  }
  void MoveLeaders() {
    ++frame;
    for (size_t t = 0; t < tiles.size(); ++t)
      tiles[t]->follow->transform().SetPosition(LeadAt(static_cast<int>(t), frame));
  }
  bool AllServing() const {
    for (game::Skami* c : chairs)
      if (!c->hasCustomer) return false;
    return money->pays >= 12;
  }
};

// Every worker has started within a second of the seating (the haircut chairs spin for 0.3 s,
// no pop-ups, no items); the shortest clip, the 3 s manicure, has not ended 2 s later.
constexpr int kFrames = 160;

void WarmUp(Salon& s, benchmark::State& state) {
  for (int i = 0; i < 160 && !s.AllServing(); ++i) {
    s.MoveLeaders();
    s.world.Step();
  }
  if (!s.AllServing()) state.SkipWithError("the chairs never all started serving");
  for (int i = 0; i < 20; ++i) {
    s.MoveLeaders();
    s.world.Step();
  }
}

void ServiceFrame(benchmark::State& state) {
  engine::AssetDatabase::SetRoot(SALON_ASSETS);
  game::RegisterGameTypes();
  Salon s;
  WarmUp(s, state);
  const size_t before = bench::AllocationCount();
  for (auto _ : state) {
    s.MoveLeaders();
    s.world.Step();
  }
  state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(bench::AllocationCount() - before),
                                                      benchmark::Counter::kAvgIterations);
  int seated = 0;
  for (game::Skami* c : s.chairs) seated += c->hasCustomer;
  state.counters["chairs serving"] = seated;
}
BENCHMARK(ServiceFrame)->Iterations(kFrames)->Repetitions(5)->Unit(benchmark::kMillisecond);

void SalonTicksOnly(benchmark::State& state) {
  engine::AssetDatabase::SetRoot(SALON_ASSETS);
  game::RegisterGameTypes();
  Salon s;
  WarmUp(s, state);
  const size_t before = bench::AllocationCount();
  for (auto _ : state) {
    s.MoveLeaders();
    for (game::AiTile* t : s.tiles) t->OnUpdate();
    for (game::Skami* c : s.chairs) c->OnUpdate();
  }
  state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(bench::AllocationCount() - before),
                                                      benchmark::Counter::kAvgIterations);
}
BENCHMARK(SalonTicksOnly)->Iterations(kFrames)->Repetitions(5)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.hpp"

using namespace engine;

namespace {

std::string gLog;

// One type per (name, rank): the world keys its services by type.
template <char Name, int Rank, uint32_t PhaseMask = PhaseBit(FramePhase::Input)>
struct Ranked final : WorldService {
  using WorldService::WorldService;
  uint32_t Phases() const override { return PhaseMask; }
  int Order() const override { return Rank; }
  void OnPhase(FramePhase) override { gLog += Name; }
};

using A = Ranked<'a', -5>;
using B = Ranked<'b', 0>;
using C = Ranked<'c', 7>;
using D = Ranked<'d', 0>;  // ties with B

using Make = std::function<void(World&)>;
const std::array<Make, 3> kMakers = {[](World& w) { w.Service<A>(); }, [](World& w) { w.Service<B>(); },
                                     [](World& w) { w.Service<C>(); }};

TEST(ServiceOrder, APhaseRunsByRankWhateverTheCreationOrder) {
  std::array<int, 3> order = {0, 1, 2};
  do {
    World world;
    for (int i : order) kMakers[i](world);
    gLog.clear();
    world.Step();
    EXPECT_EQ(gLog, "abc") << "made in order " << order[0] << order[1] << order[2];
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST(ServiceOrder, EqualRanksKeepCreationOrder) {
  struct Case {
    std::vector<char> make;
    std::string runs;
  };
  const Case cases[] = {{{'b', 'd'}, "bd"}, {{'d', 'b'}, "db"}, {{'c', 'd', 'a', 'b'}, "adbc"}};
  for (const Case& c : cases) {
    World world;
    for (char m : c.make) {
      if (m == 'a') world.Service<A>();
      if (m == 'b') world.Service<B>();
      if (m == 'c') world.Service<C>();
      if (m == 'd') world.Service<D>();
    }
    gLog.clear();
    world.Step();
    EXPECT_EQ(gLog, c.runs);
  }
}

// Makes another service from inside its own turn in the phase.
template <class Made>
struct Maker final : WorldService {
  using WorldService::WorldService;
  uint32_t Phases() const override { return PhaseBit(FramePhase::Input); }
  void OnPhase(FramePhase) override {
    gLog += 'm';
    world().Service<Made>();
  }
};

TEST(ServiceOrder, AServiceMadeMidPhaseRunsThisFrameOnlyIfItsTurnIsStillAhead) {
  struct Case {
    std::function<void(World&)> make;
    std::string first, second;
  };
  const Case cases[] = {
      // Ranked after the maker (rank 0): joins this frame's walk.
      {[](World& w) { w.Service<Maker<C>>(); }, "mc", "mc"},
      // Ranked before it: already passed; from the next frame on it runs first, and the maker
      // is not run twice.
      {[](World& w) { w.Service<Maker<A>>(); }, "m", "am"},
      // Ties go after the maker, as if made after it.
      {[](World& w) { w.Service<Maker<B>>(); }, "mb", "mb"},
  };
  for (const Case& c : cases) {
    World world;
    c.make(world);
    gLog.clear();
    world.Step();
    EXPECT_EQ(gLog, c.first);
    gLog.clear();
    world.Step();
    EXPECT_EQ(gLog, c.second);
  }
}

TEST(ServiceOrder, RanksApplyInsideEachPhaseOfAServiceInSeveral) {
  using Both = Ranked<'x', 5, PhaseBit(FramePhase::Input) | PhaseBit(FramePhase::EndOfFrame)>;
  using LateEnd = Ranked<'y', 9, PhaseBit(FramePhase::EndOfFrame)>;
  using EarlyEnd = Ranked<'z', 1, PhaseBit(FramePhase::EndOfFrame)>;
  World world;
  world.Service<LateEnd>();
  world.Service<Both>();
  world.Service<EarlyEnd>();
  world.Service<A>();
  gLog.clear();
  world.Step();
  EXPECT_EQ(gLog,
            "ax"
            "zxy");
}

}  // namespace

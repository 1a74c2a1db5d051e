#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "engine/core/slot_pool.hpp"

using namespace engine;

TEST(SlotPool, ZeroIsNoneAndNeverHandedOut) {
  SlotIds ids;
  EXPECT_FALSE(ids.IsLive({}));
  EXPECT_FALSE(ids.IsLive({0, 1}));
  const SlotId a = ids.Acquire();
  EXPECT_TRUE(a);
  EXPECT_EQ(a.index, 1u);
  EXPECT_NE(a.generation, 0u);
  EXPECT_FALSE(ids.IsLive({a.index, 0}));  // a forged zero generation is never live
  EXPECT_FALSE(ids.Release({}));
}

TEST(SlotPool, ReleasedIdsGoStaleWhenTheSlotIsReused) {
  SlotIds ids;
  const SlotId a = ids.Acquire();
  ASSERT_TRUE(ids.Release(a));
  EXPECT_FALSE(ids.Release(a));  // twice is refused, the free list holds the slot once
  const SlotId b = ids.Acquire();
  EXPECT_EQ(b.index, a.index);
  EXPECT_FALSE(ids.IsLive(a));
  EXPECT_TRUE(ids.IsLive(b));
  EXPECT_EQ(ids.liveCount(), 1u);
  EXPECT_NE(ids.Acquire().index, b.index);
}

TEST(SlotPool, GenerationWrapSkipsZero) {
  EXPECT_EQ(NextSlotGeneration(1), 2u);
  EXPECT_EQ(NextSlotGeneration(UINT32_MAX), 1u);
}

TEST(SlotPool, ReleaseAllStalesEveryIdAndFreesValues) {
  SlotPool<std::shared_ptr<int>> pool;
  auto held = std::make_shared<int>(7);
  const SlotId a = pool.Acquire(held);
  const SlotId b = pool.Acquire(std::make_shared<int>(8));
  EXPECT_EQ(held.use_count(), 2);
  pool.ReleaseAll();
  EXPECT_EQ(held.use_count(), 1);  // the pool let go of its copy
  EXPECT_EQ(pool.Get(a), nullptr);
  EXPECT_EQ(pool.Get(b), nullptr);
  EXPECT_EQ(pool.liveCount(), 0u);
  const SlotId c = pool.Acquire(std::make_shared<int>(9));
  EXPECT_FALSE(pool.IsLive(a));
  EXPECT_FALSE(pool.IsLive(b));
  ASSERT_NE(pool.Get(c), nullptr);
  EXPECT_EQ(**pool.Get(c), 9);
}

// A seeded random run against a plain model: every id the model says is live resolves to its
// value, every id it says is gone resolves to nothing, whatever the reuse order.
TEST(SlotPool, RandomOperationsMatchAModel) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    std::mt19937 rng(seed);
    SlotPool<int> pool;
    struct Known {
      SlotId id;
      int value;
      bool live;
    };
    std::vector<Known> known;
    for (int op = 0; op < 4000; ++op) {
      const bool acquire = known.empty() || rng() % 3 != 0;
      if (acquire) {
        const int value = static_cast<int>(rng() % 1000);
        known.push_back({pool.Acquire(value), value, true});
      } else {
        Known& k = known[rng() % known.size()];
        EXPECT_EQ(pool.Release(k.id), k.live) << "seed " << seed << " op " << op;
        k.live = false;
      }
    }
    size_t live = 0;
    for (const Known& k : known) {
      const int* v = pool.Get(k.id);
      if (k.live) {
        ++live;
        ASSERT_NE(v, nullptr) << "seed " << seed;
        EXPECT_EQ(*v, k.value);
      } else {
        EXPECT_EQ(v, nullptr) << "seed " << seed;
      }
    }
    EXPECT_EQ(pool.liveCount(), live);
    size_t walked = 0;
    pool.ForEachLive([&](SlotId id, int&) {
      EXPECT_TRUE(pool.IsLive(id));
      ++walked;
    });
    EXPECT_EQ(walked, live);
  }
}

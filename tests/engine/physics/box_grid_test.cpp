// The box grid against a plain scan of every box: placing, re-placing over cell borders, boxes
// too big for the cells, far-off coordinates and erasing must all leave the same answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/physics/box_grid.hpp"

namespace engine {
namespace {

bool Meet(const Aabb& a, const Aabb& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
         a.min.z <= b.max.z && b.min.z <= a.max.z;
}

Aabb Box(glm::vec3 center, glm::vec3 half) { return {center - half, center + half}; }

TEST(BoxGrid, AnswersAsAScanOfEveryBoxWould) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> pos(-40.0f, 40.0f);
  std::uniform_real_distribution<float> small(0.05f, 1.5f);
  std::uniform_real_distribution<float> big(10.0f, 60.0f);
  std::uniform_int_distribution<int> pick(0, 99);
  BoxGrid grid;
  std::vector<bool> present(100, false);
  std::vector<Aabb> boxes(100);
  auto randomBox = [&] {
    const int kind = pick(rng);
    if (kind < 10) return Box({pos(rng), 0, pos(rng)}, {big(rng), 1, big(rng)});  // a floor
    if (kind < 12) return Box({pos(rng) * 1e7f, 0, pos(rng)}, {1, 1, 1});         // far off
    return Box({pos(rng), pos(rng) * 0.1f, pos(rng)}, {small(rng), small(rng), small(rng)});
  };
  for (int round = 0; round < 3000; ++round) {
    const uint32_t index = static_cast<uint32_t>(pick(rng));
    if (pick(rng) < 15) {
      grid.Erase(index);
      present[index] = false;
    } else {
      // Half the moves are small steps, the way characters move, so cells are kept and crossed.
      Aabb box = present[index] && pick(rng) < 50 ? boxes[index] : randomBox();
      const glm::vec3 step(pos(rng) * 0.01f, 0, pos(rng) * 0.01f);
      box.min += step;
      box.max += step;
      grid.Place(index, box);
      boxes[index] = box;
      present[index] = true;
    }
    ASSERT_EQ(grid.Contains(index), present[index]);
    const Aabb query = pick(rng) < 5 ? Box({pos(rng), 0, pos(rng)}, {200, 5, 200})
                                     : Box({pos(rng), 0, pos(rng)}, {small(rng) + 1, 2, small(rng) + 1});
    std::vector<uint32_t> expected;
    for (uint32_t i = 0; i < 100; ++i)
      if (present[i] && Meet(boxes[i], query)) expected.push_back(i);
    std::vector<uint32_t> got = {12345u};  // results are appended after what is there
    grid.Query(query, got);
    got.erase(got.begin());
    ASSERT_EQ(got, expected) << "round " << round;
  }
}

// A querier that keeps what it found (a body among zones) gets what a fresh look would give,
// however it and the boxes around it move, appear and go.
TEST(BoxGrid, AKeptQueryAnswersAsAFreshOne) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> pos(-12.0f, 12.0f);
  std::uniform_real_distribution<float> step(-0.3f, 0.3f);
  std::uniform_int_distribution<int> pick(0, 99);
  BoxGrid grid;
  std::vector<Aabb> boxes(60);
  std::vector<bool> present(60, false);
  for (uint32_t i = 0; i < 60; ++i) {
    boxes[i] = Box({pos(rng), 0, pos(rng)}, {1.5f, 1.5f, 1.5f});
    grid.Place(i, boxes[i]);
    present[i] = true;
  }
  struct Querier {
    Aabb box;
    BoxGrid::QueryCache cache;
  };
  std::vector<Querier> queriers(8);
  for (Querier& q : queriers) q.box = Box({pos(rng), 0, pos(rng)}, {0.3f, 0.8f, 1.2f});
  for (int round = 0; round < 4000; ++round) {
    // Now and then a box moves a little, jumps, goes or comes back; most rounds none does.
    const uint32_t index = static_cast<uint32_t>(pick(rng) % 60);
    const int what = pick(rng);
    if (what < 3) {
      grid.Erase(index);
      present[index] = false;
    } else if (what < 10) {
      const glm::vec3 d = what < 7 ? glm::vec3(step(rng), 0, step(rng)) : glm::vec3(pos(rng), 0, pos(rng));
      boxes[index].min += d;
      boxes[index].max += d;
      grid.Place(index, boxes[index]);
      present[index] = true;
    }
    Querier& q = queriers[static_cast<size_t>(round) % queriers.size()];
    const glm::vec3 d(step(rng), 0, step(rng));
    q.box.min += d;
    q.box.max += d;
    std::vector<uint32_t> expected;
    for (uint32_t i = 0; i < 60; ++i)
      if (present[i] && Meet(boxes[i], q.box)) expected.push_back(i);
    std::vector<uint32_t> got;
    grid.Query(q.box, got, q.cache);
    ASSERT_EQ(got, expected) << "round " << round;
  }
}

// A kept query tells whether its box still covers the same cells without rounding it to cells:
// a side landing exactly on a border (a cell starts there), crossing zero or far off where the
// cells are clamped must still read what a fresh look reads.
TEST(BoxGrid, AKeptQueryNoticesASideReachingTheNextCellExactly) {
  BoxGrid grid;
  grid.Place(1, {{2.0f, 0, 0}, {3.0f, 1, 1}});      // x in [2, 3]: cell 1 starts at x = 2
  grid.Place(2, {{-3.0f, 0, 0}, {-2.0f, 1, 1}});    // x in [-3, -2]: cells -2 and -1
  grid.Place(3, {{-0.5f, 0, 0}, {-0.25f, 1, 1}});   // cell -1 only
  grid.Place(4, {{3.0e6f, 0, 0}, {3.1e6f, 1, 1}});  // far off, in the clamped edge cell
  struct Step {
    float minX, maxX;
  };
  // Each sequence moves one kept query; every step is answered as a fresh query would be.
  const std::vector<std::vector<Step>> moves = {
      {{0.5f, 1.5f}, {1.0f, 2.0f}, {0.5f, 1.5f}, {1.0f, 1.9999999f}, {1.0f, 2.0f}},  // up to x = 2
      {{-1.9f, -1.0f}, {-2.0f, -1.0f}, {-1.9f, -0.4f}, {-1.9f, -1.0f}},              // down to x = -2
      {{0.25f, 0.5f}, {-0.0f, 0.5f}, {-1.0e-30f, 0.5f}, {-0.25f, 0.5f}},             // across zero
      {{2.5e6f, 2.6e6f}, {2.9e6f, 3.0e6f}, {2.0e6f, 2.1e6f}, {3.0e6f, 3.2e6f}},      // clamped cells
  };
  for (size_t m = 0; m < moves.size(); ++m) {
    BoxGrid::QueryCache cache;
    for (size_t i = 0; i < moves[m].size(); ++i) {
      const Aabb box{{moves[m][i].minX, 0, 0}, {moves[m][i].maxX, 1, 1}};
      std::vector<uint32_t> kept;
      std::vector<uint32_t> fresh;
      grid.Query(box, kept, cache);
      grid.Query(box, fresh);
      EXPECT_EQ(kept, fresh) << "sequence " << m << ", step " << i;
    }
  }
  // The first sequence does meet box 1 once its side reaches x = 2, not before.
  BoxGrid::QueryCache cache;
  std::vector<uint32_t> got;
  grid.Query({{0.5f, 0, 0}, {1.5f, 1, 1}}, got, cache);
  EXPECT_TRUE(got.empty());
  grid.Query({{1.0f, 0, 0}, {2.0f, 1, 1}}, got, cache);
  EXPECT_EQ(got, std::vector<uint32_t>{1});
}

// Once anything has been linked anywhere, a kept query goes by the links of its own cells'
// buckets: whatever comes into them, leaves them or is erased from them is seen, and links
// elsewhere leave it kept.
TEST(BoxGrid, AKeptQueryGoesByItsOwnCellsOnceLinksHappenElsewhere) {
  BoxGrid grid;
  grid.Place(1, Box({0.5f, 0, 0.5f}, {0.3f, 0.3f, 0.3f}));  // inside the kept query
  grid.Place(2, Box({0.5f, 0, -0.5f}, {0.3f, 0.3f, 0.3f}));
  grid.Place(3, Box({20, 0, 20}, {0.3f, 0.3f, 0.3f}));  // far off
  // Enough others that the query's four cells are walked (and kept), not every box looked at.
  for (uint32_t i = 10; i < 20; ++i) grid.Place(i, Box({-20.0f - 2.0f * i, 0, 20}, {0.3f, 0.3f, 0.3f}));
  const Aabb query = Box({0.5f, 0, 0}, {1.0f, 1.0f, 1.0f});
  BoxGrid::QueryCache cache;
  auto check = [&](const char* step) {
    std::vector<uint32_t> kept;
    std::vector<uint32_t> fresh;
    grid.Query(query, kept, cache);
    grid.Query(query, fresh);
    EXPECT_EQ(kept, fresh) << step;
    return kept;
  };
  EXPECT_EQ(check("first look"), (std::vector<uint32_t>{1, 2}));
  grid.Place(3, Box({40, 0, 40}, {0.3f, 0.3f, 0.3f}));  // relinked far off: the cells are the same
  EXPECT_EQ(check("a link elsewhere"), (std::vector<uint32_t>{1, 2}));
  grid.Erase(1);
  EXPECT_EQ(check("one erased"), std::vector<uint32_t>{2});
  grid.Place(2, Box({30, 0, 30}, {0.3f, 0.3f, 0.3f}));
  EXPECT_TRUE(check("one gone far off").empty());
  grid.Place(3, Box({0.4f, 0, 0.1f}, {0.3f, 0.3f, 0.3f}));
  EXPECT_EQ(check("one come in"), std::vector<uint32_t>{3});
  grid.Place(4, Box({-30, 0, 0}, {0.3f, 0.3f, 0.3f}));
  grid.Erase(4);
  EXPECT_EQ(check("one come and gone elsewhere"), std::vector<uint32_t>{3});
}

TEST(BoxGrid, TouchingBoxesMeet) {
  BoxGrid grid;
  grid.Place(3, Box({1, 0, 0}, {1, 1, 1}));  // x in [0, 2], on a cell border
  std::vector<uint32_t> got;
  grid.Query(Box({-1, 0, 0}, {1, 1, 1}), got);  // x in [-2, 0]
  EXPECT_EQ(got, std::vector<uint32_t>{3});
}

}  // namespace
}  // namespace engine

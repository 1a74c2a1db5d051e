#pragma once
// A uniform grid over x and z of colliders' boxes, its cells tiled onto a table of buckets
// (cells 128 m apart share one): character moves take their candidates
// from one of the solid colliders, the trigger pass from one of the triggers. A move reaches a
// metre or two, and a frame moves hundreds of characters: asking Bullet's tree each time (and
// keeping it current after every move) cost more than the sweeps themselves; small boxes in a
// room are what a grid is best at. Colliders far larger than a cell are kept aside and always
// offered.
// Box overlap is exact (closed boxes), so a collider is a candidate exactly when its box meets the
// query box, whatever the tiling.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/physics/world_shape.hpp"

namespace engine {

class BoxGrid {
 public:
  // Places (or re-places) collider `index` with its current world box.
  void Place(uint32_t index, const Aabb& box);
  void Erase(uint32_t index);
  bool Contains(uint32_t index) const { return index < entries_.size() && entries_[index].present; }
  // Appends every collider whose box meets `box`, each once, in ascending index order.
  void Query(const Aabb& box, std::vector<uint32_t>& out) const;

  // What a query found in its cells before the boxes were compared, kept by whoever queries for
  // one box that moves little (a body looking for the zones around it, a character for the
  // solids near it): while the box covers the same cells and no collider has been linked into or
  // out of any of their buckets since, the next query reads this short list instead of walking
  // the cells. The answers are the same either way. No link anywhere is checked first; else the
  // links of the buckets covered are summed (each bucket's count only grows, so an equal sum
  // means none of them changed), which costs a few reads where a walk follows chains.
  struct QueryCache {
    static constexpr int kCapacity = 6;
    // The cells covered, as the first coordinate (in cells) of each side's cell and the one past
    // it: a box covers the same cells while each side's coordinate stays within its pair, which
    // is four pairs of compares instead of rounding four coordinates to cells.
    float minX[2] = {0.0f, 0.0f}, maxX[2] = {0.0f, 0.0f};
    float minZ[2] = {0.0f, 0.0f}, maxZ[2] = {0.0f, 0.0f};
    int x0 = 0, x1 = -1, z0 = 0, z1 = -1;  // the same cells
    uint64_t links = 0;                    // linkCount() when last known to hold
    uint64_t bucketLinks = 0;              // the covered buckets' link counts, summed
    bool valid = false;
    uint8_t count = 0;
    uint32_t items[kCapacity] = {};
  };
  void Query(const Aabb& box, std::vector<uint32_t>& out, QueryCache& cache) const;
  // Goes up whenever a collider is linked into or out of a cell (its cells changed, it came or it
  // went); a box that moves within its cells leaves it.
  uint64_t linkCount() const { return links_; }

  static constexpr float kCell = 2.0f;
  static constexpr int kMaxCells = 64;  // a collider over more cells than this is kept aside

 private:
  struct Entry {
    Aabb box;
    int x0 = 0, z0 = 0, x1 = -1, z1 = -1;       // cells covered
    float cells[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // x0, x1, z0, z1 as floats, as QueryCache keeps them
    bool present = false;
    bool aside = false;
  };
  // One collider in one bucket's chain; nodes live in one pool, so a warm grid never allocates.
  struct Node {
    uint32_t index;
    uint32_t next;
    int x0, z0;  // the collider's first cell, so most nodes are passed over without its entry
  };
  static constexpr uint32_t kNone = ~0u;
  static constexpr uint32_t kBuckets = 4096;
  static int CellOf(float v);
  uint64_t BucketLinks(int x0, int x1, int z0, int z1) const;
  // Whether CellOf(v) is the cell whose first coordinate is `cell`, without rounding: false for a
  // clamped or broken v, where the caller rounds as usual.
  static bool InCell(float v, float cell) {
    const float c = v * (1.0f / kCell);
    return c >= cell && c < cell + 1.0f;
  }
  static uint32_t Bucket(int x, int z);
  void Link(uint32_t bucket, uint32_t index, int x0, int z0);
  void Unlink(uint32_t bucket, uint32_t index);
  void UnlinkAll(uint32_t index, const Entry& e);
  // Sorts what a query appended from `first` on.
  static void SortFrom(std::vector<uint32_t>& out, size_t first);
  template <bool kCaching>
  void QueryCells(const Aabb& box, std::vector<uint32_t>& out, QueryCache* cache) const;

  std::vector<Entry> entries_;  // by collider index
  std::vector<uint32_t> heads_ = std::vector<uint32_t>(kBuckets, kNone);
  std::vector<uint64_t> bucketLinks_ = std::vector<uint64_t>(kBuckets, 0);  // links in or out, each
  std::vector<Node> nodes_;
  uint32_t freeNodes_ = kNone;
  std::vector<uint32_t> aside_;
  uint32_t present_ = 0;
  uint64_t links_ = 0;
};

}  // namespace engine

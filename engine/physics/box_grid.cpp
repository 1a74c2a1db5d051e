#include "engine/physics/box_grid.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

bool BoxesMeet(const Aabb& a, const Aabb& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
         a.min.z <= b.max.z && b.min.z <= a.max.z;
}

int64_t CellCount(int x0, int x1, int z0, int z1) {
  return (static_cast<int64_t>(x1) - x0 + 1) * (static_cast<int64_t>(z1) - z0 + 1);
}

}  // namespace

int BoxGrid::CellOf(float v) {
  // Far-off or broken coordinates share the edge cells rather than overflow.
  const float c = v * (1.0f / kCell);
  if (!(std::fabs(c) < 1e6f)) return c > 0.0f ? 1000000 : -1000000;  // NaN too goes low
  // Rounded down by hand: std::floor is a library call on the baseline instruction set, and
  // every query rounds four coordinates.
  const int i = static_cast<int>(c);
  return i - static_cast<int>(c < static_cast<float>(i));
}

uint32_t BoxGrid::Bucket(int x, int z) {
  static_assert(kBuckets == 64 * 64, "the cells tile the table 64 by 64");
  // Cells tile the table 64 by 64, so neighbouring cells (rows of characters fill long runs of
  // them) never share a bucket; only cells 128 m apart do.
  return (static_cast<uint32_t>(x) & 63u) | ((static_cast<uint32_t>(z) & 63u) << 6);
}

uint64_t BoxGrid::BucketLinks(int x0, int x1, int z0, int z1) const {
  uint64_t sum = 0;
  for (int x = x0; x <= x1; ++x)
    for (int z = z0; z <= z1; ++z) sum += bucketLinks_[Bucket(x, z)];
  return sum;
}

void BoxGrid::Link(uint32_t bucket, uint32_t index, int x0, int z0) {
  // Two cells of one collider may hash alike; it is linked once per bucket.
  for (uint32_t n = heads_[bucket]; n != kNone; n = nodes_[n].next)
    if (nodes_[n].index == index) return;
  uint32_t node = freeNodes_;
  if (node != kNone) {
    freeNodes_ = nodes_[node].next;
  } else {
    node = static_cast<uint32_t>(nodes_.size());
    nodes_.push_back({});
  }
  nodes_[node] = {index, heads_[bucket], x0, z0};
  heads_[bucket] = node;
  ++links_;
  ++bucketLinks_[bucket];
}

void BoxGrid::Unlink(uint32_t bucket, uint32_t index) {
  for (uint32_t* link = &heads_[bucket]; *link != kNone; link = &nodes_[*link].next) {
    const uint32_t n = *link;
    if (nodes_[n].index != index) continue;
    *link = nodes_[n].next;
    nodes_[n].next = freeNodes_;
    freeNodes_ = n;
    ++links_;
    ++bucketLinks_[bucket];
    return;
  }
}

void BoxGrid::UnlinkAll(uint32_t index, const Entry& e) {
  if (e.aside) {
    auto it = std::find(aside_.begin(), aside_.end(), index);
    if (it != aside_.end()) aside_.erase(it);
    ++links_;
    return;
  }
  for (int x = e.x0; x <= e.x1; ++x)
    for (int z = e.z0; z <= e.z1; ++z) Unlink(Bucket(x, z), index);
}

void BoxGrid::Place(uint32_t index, const Aabb& box) {
  if (index >= entries_.size()) entries_.resize(index + 1);
  Entry& e = entries_[index];
  // Most moves stay within their cells: nothing to relink, and nothing to round.
  if (e.present && InCell(box.min.x, e.cells[0]) && InCell(box.max.x, e.cells[1]) &&
      InCell(box.min.z, e.cells[2]) && InCell(box.max.z, e.cells[3])) {
    e.box = box;
    return;
  }
  const int x0 = CellOf(box.min.x), x1 = CellOf(box.max.x);
  const int z0 = CellOf(box.min.z), z1 = CellOf(box.max.z);
  const bool aside = CellCount(x0, x1, z0, z1) > kMaxCells;
  e.box = box;
  if (e.present && e.aside == aside && e.x0 == x0 && e.x1 == x1 && e.z0 == z0 && e.z1 == z1) return;
  if (e.present) {
    UnlinkAll(index, e);
  } else {
    ++present_;
  }
  e.present = true;
  e.aside = aside;
  e.x0 = x0;
  e.x1 = x1;
  e.z0 = z0;
  e.z1 = z1;
  e.cells[0] = static_cast<float>(x0);
  e.cells[1] = static_cast<float>(x1);
  e.cells[2] = static_cast<float>(z0);
  e.cells[3] = static_cast<float>(z1);
  if (aside) {
    // Kept in index order, so queries need not sort them.
    aside_.insert(std::lower_bound(aside_.begin(), aside_.end(), index), index);
    ++links_;
    return;
  }
  for (int x = x0; x <= x1; ++x)
    for (int z = z0; z <= z1; ++z) Link(Bucket(x, z), index, x0, z0);
}

void BoxGrid::Erase(uint32_t index) {
  if (!Contains(index)) return;
  Entry& e = entries_[index];
  UnlinkAll(index, e);
  e = Entry{};
  --present_;
}

void BoxGrid::Query(const Aabb& box, std::vector<uint32_t>& out) const {
  QueryCells<false>(box, out, nullptr);
}

void BoxGrid::Query(const Aabb& box, std::vector<uint32_t>& out, QueryCache& cache) const {
  QueryCells<true>(box, out, &cache);
}

template <bool kCaching>
void BoxGrid::QueryCells(const Aabb& box, std::vector<uint32_t>& out, QueryCache* cache) const {
  const size_t first = out.size();
  for (uint32_t index : aside_)
    if (BoxesMeet(entries_[index].box, box)) out.push_back(index);
  if constexpr (kCaching) {
    // Within a pair means CellOf rounds to the kept cell (coordinates scaled as CellOf scales
    // them, pairs of whole numbers, both exact); a clamped or broken coordinate misses and walks.
    const float x0 = box.min.x * (1.0f / kCell), x1 = box.max.x * (1.0f / kCell);
    const float z0 = box.min.z * (1.0f / kCell), z1 = box.max.z * (1.0f / kCell);
    QueryCache& c = *cache;
    if (c.valid && x0 >= c.minX[0] && x0 < c.minX[1] && x1 >= c.maxX[0] && x1 < c.maxX[1] &&
        z0 >= c.minZ[0] && z0 < c.minZ[1] && z1 >= c.maxZ[0] && z1 < c.maxZ[1] &&
        (c.links == links_ || c.bucketLinks == BucketLinks(c.x0, c.x1, c.z0, c.z1))) {
      c.links = links_;
      for (int i = 0; i < c.count; ++i)
        if (BoxesMeet(entries_[c.items[i]].box, box)) out.push_back(c.items[i]);
      SortFrom(out, first);
      return;
    }
  }
  const int qx0 = CellOf(box.min.x), qx1 = CellOf(box.max.x);
  const int qz0 = CellOf(box.min.z), qz1 = CellOf(box.max.z);
  if (CellCount(qx0, qx1, qz0, qz1) > present_) {
    // Wider than there are colliders: looking at each is cheaper than visiting the cells.
    if (kCaching) cache->valid = false;
    for (uint32_t index = 0; index < entries_.size(); ++index) {
      const Entry& e = entries_[index];
      if (e.present && !e.aside && BoxesMeet(e.box, box)) out.push_back(index);
    }
  } else {
    if (kCaching) {
      const auto pair = [](float(&p)[2], int cell) {
        p[0] = static_cast<float>(cell);
        p[1] = static_cast<float>(cell + 1);
      };
      *cache = QueryCache{};
      pair(cache->minX, qx0);
      pair(cache->maxX, qx1);
      pair(cache->minZ, qz0);
      pair(cache->maxZ, qz1);
      cache->x0 = qx0;
      cache->x1 = qx1;
      cache->z0 = qz0;
      cache->z1 = qz1;
      cache->links = links_;
      cache->bucketLinks = BucketLinks(qx0, qx1, qz0, qz1);
      cache->valid = true;
    }
    for (int x = qx0; x <= qx1; ++x)
      for (int z = qz0; z <= qz1; ++z)
        for (uint32_t n = heads_[Bucket(x, z)]; n != kNone; n = nodes_[n].next) {
          const Node& node = nodes_[n];
          // A collider over several cells is taken at the first of them the query covers; a
          // node from another cell that hashed here is left to its own cell.
          if (x != std::max(node.x0, qx0) || z != std::max(node.z0, qz0)) continue;
          if (kCaching) {
            // Too many to keep: the next query walks the cells again.
            if (cache->count < QueryCache::kCapacity)
              cache->items[cache->count++] = node.index;
            else
              cache->valid = false;
          }
          if (BoxesMeet(entries_[node.index].box, box)) out.push_back(node.index);
        }
  }
  SortFrom(out, first);
}

void BoxGrid::SortFrom(std::vector<uint32_t>& out, size_t first) {
  const size_t count = out.size() - first;
  if (count < 2) return;
  uint32_t* items = out.data() + first;
  if (count > 16) {
    std::sort(items, items + count);
    return;
  }
  // A query finds a few: an insertion sort in place costs less than calling std::sort.
  for (size_t i = 1; i < count; ++i) {
    const uint32_t item = items[i];
    size_t j = i;
    for (; j > 0 && items[j - 1] > item; --j) items[j] = items[j - 1];
    items[j] = item;
  }
}

}  // namespace engine

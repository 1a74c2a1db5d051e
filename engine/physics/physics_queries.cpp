// Ray casts and the character sweep. Bullet's broadphase supplies a ray's candidates, the solid
// grid a sweep's; the shapes are met with our exact geometry (world_shape.hpp), which stays exact
// on boxes of any size.
#include <algorithm>
#include <cmath>

#include "engine/physics/physics_world.hpp"
#include "engine/physics/physics_world_impl.hpp"

namespace engine {
namespace {

constexpr float kMaxRayDistance = 10000.0f;
constexpr int kDepenetrationPasses = 3;
// How far the push-out at the end of a move may reach beyond the move itself.
constexpr float kPushReach = 0.5f;
// The sweeps of a move end within the move's length of where it started (each slide is part of
// what is left of it), so they meet nothing farther than that plus this many skins; the
// push-out meets nothing farther either while it pushes no more than kPushMargin skins.
constexpr float kSweepReachSkins = 4.0f;
constexpr float kPushMarginSkins = 2.0f;
// Boxes a character can be found inside at once that are weighed together for a way out; a
// building's few overlapping parts, say.
constexpr int kMaxEnclosing = 4;
// Float rounding allowed where a way out is compared with another or with where it started.
constexpr float kExitSlack = 1e-4f;

uint32_t IndexOf(const btBroadphaseProxy* proxy) {
  return static_cast<uint32_t>(static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserIndex());
}

struct RayCandidates : btBroadphaseRayCallback {
  RayCandidates(const PhysicsWorld::Impl& w, glm::vec3 o, glm::vec3 d, float maxDistance,
                const SolidFilter& f)
      : world(w), origin(o), direction(d), filter(f) {
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = d[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / d[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
    }
    m_lambda_max = maxDistance;
    best.distance = maxDistance;
  }
  bool process(const btBroadphaseProxy* proxy) override {
    const uint32_t index = IndexOf(proxy);
    if (!world.Accepts(filter, index)) return true;
    RayShapeHit h;
    if (!RayShape(world.ShapeOf(world.slots[index]), origin, direction, best.distance, h)) return true;
    // Equal distances go to the lower index, whatever order the tree visits them in.
    if (best.hit && h.distance == best.distance && index > best.index) return true;
    best = {true, index, h.distance, h.normal};
    return true;
  }
  const PhysicsWorld::Impl& world;
  glm::vec3 origin;
  glm::vec3 direction;
  const SolidFilter& filter;
  ExactRayHit best;
};

void Classify(glm::vec3 normal, CharacterCollisions& collisions) {
  if (normal.y > 0.7f) {
    collisions.below = true;
  } else if (normal.y < -0.7f) {
    collisions.above = true;
  } else {
    collisions.sides = true;
  }
}

// Removes from v every component that points into one of the planes (normals towards the
// character). Two planes leave only their crease; more, or a reversal, leave nothing.
glm::vec3 ClipToPlanes(glm::vec3 v, const glm::vec3* planes, int count, glm::vec3 intent) {
  for (int i = 0; i < count; ++i) {
    const float into = glm::dot(v, planes[i]);
    if (into < 0.0f) v -= planes[i] * into;
  }
  bool blocked = false;
  for (int i = 0; i < count; ++i) blocked |= glm::dot(v, planes[i]) < -1e-5f;
  if (blocked && count >= 2) {
    const glm::vec3 crease = glm::cross(planes[count - 2], planes[count - 1]);
    const float len2 = glm::dot(crease, crease);
    v = len2 > 1e-8f ? crease * (glm::dot(v, crease) / len2) : glm::vec3(0.0f);
    blocked = false;
    for (int i = 0; i < count; ++i) blocked |= glm::dot(v, planes[i]) < -1e-5f;
  }
  if (blocked || glm::dot(v, intent) <= 0.0f) return glm::vec3(0.0f);
  return v;
}

// The solids a character may meet within `grow` of `shape`, and their placed shapes. `extent` is
// AabbExtent(shape), which a move keeps, as its shape only shifts.
void GatherNear(PhysicsWorld::Impl& w, const WorldShape& shape, glm::vec3 extent, float grow,
                const SolidFilter& filter, BoxGrid::QueryCache* cache = nullptr) {
  Aabb reach{shape.center - extent, shape.center + extent};
  reach.min -= glm::vec3(grow);
  reach.max += glm::vec3(grow);
  w.nearby.clear();
  w.GatherSolids(reach, filter, w.nearby, cache);
  w.nearbyShapes.clear();
  for (uint32_t index : w.nearby) w.nearbyShapes.push_back(w.ShapeOf(w.slots[index]));
}

// Pushes `mover` out of whatever is closer than the skin: the drift a grazing slide lets in, or a
// collider that moved into the character. Each push counts what earlier pushes of its pass already
// did. Boxes the core is inside are left alone, as the nearest face is no way out of them; returns
// whether there were any. `pushed` gets the length of all the pushes together, which bounds how
// far the character went at any moment of it.
bool PushOut(const std::vector<WorldShape>& nearby, float skin, WorldShape& mover,
             CharacterCollisions& collisions, float& pushed) {
  bool inside = false;
  pushed = 0.0f;
  for (int pass = 0; pass < kDepenetrationPasses; ++pass) {
    glm::vec3 push(0.0f);
    for (const WorldShape& other : nearby) {
      const Separation sep = RoundSeparation(mover, other);
      if (sep.coreInside) {
        inside |= pass == 0;
        continue;
      }
      if (pass == 0 && sep.distance <= 2.0f * skin) Classify(sep.normal, collisions);
      const float need = skin - sep.distance - glm::dot(push, sep.normal);
      if (need > 1e-6f) {
        push += sep.normal * need;
        pushed += need;
      }
    }
    if (glm::dot(push, push) == 0.0f) break;
    mover.center += push;
  }
  return inside;
}

struct WayOut {
  glm::vec3 direction;
  float distance;
  float heading;  // how much the way goes along the move
};

bool Sooner(const WayOut& a, const WayOut& b) {
  if (std::fabs(a.distance - b.distance) > kExitSlack) return a.distance < b.distance;
  return a.heading > b.heading;
}

}  // namespace

bool PhysicsWorld::Impl::LeaveEnclosingSolids(WorldShape& mover, const SolidFilter& filter,
                                              glm::vec3 heading) {
  const float skin = settings.characterSkin;
  WorldShape enclosing[kMaxEnclosing];
  int count = 0;
  for (const WorldShape& other : nearbyShapes) {
    if (count < kMaxEnclosing && RoundSeparation(mover, other).coreInside) enclosing[count++] = other;
  }
  // Out through any face of any of them, as far along as clears them all.
  WayOut ways[kMaxEnclosing * 6];
  int wayCount = 0;
  for (int e = 0; e < count; ++e) {
    for (int axis = 0; axis < 3; ++axis) {
      for (float sign : {1.0f, -1.0f}) {
        const glm::vec3 direction = enclosing[e].axes[axis] * sign;
        // Never down: whatever the character stood on lies that way, and it would be left below
        // that, out of reach of everything on it.
        if (direction.y < -0.7f) continue;
        float distance = 0.0f;
        for (int k = 0; k < count; ++k)
          distance = std::max(distance, ClearanceAlong(mover, enclosing[k], direction, skin));
        ways[wayCount++] = {direction, distance, glm::dot(direction, heading)};
      }
    }
  }
  // The shortest first; between equal ones, the way the character was going. A way is a path:
  // it may not pass through a wall to get out. It may end touching what the character already
  // touched (the floor it slides out along), but no nearer to it, and must end clear of every
  // solid its core was inside.
  for (int tried = 0; tried < wayCount; ++tried) {
    int best = tried;
    for (int k = tried + 1; k < wayCount; ++k)
      if (Sooner(ways[k], ways[best])) best = k;
    std::swap(ways[tried], ways[best]);
    const glm::vec3 path = ways[tried].direction * ways[tried].distance;
    WorldShape moved = mover;
    moved.center += path;
    const Aabb from = ComputeAabb(mover);
    const Aabb to = ComputeAabb(moved);
    const Aabb box{glm::min(from.min, to.min) - glm::vec3(2.0f * skin),
                   glm::max(from.max, to.max) + glm::vec3(2.0f * skin)};
    exitNearby.clear();
    GatherSolids(box, filter, exitNearby);
    bool clear = true;
    for (uint32_t index : exitNearby) {
      const WorldShape& other = ShapeOf(slots[index]);
      const Separation before = RoundSeparation(mover, other);
      SweepHit hit;
      if (!before.coreInside && SweepRound(mover, path, other, skin, hit)) {
        clear = false;
        break;
      }
      const Separation after = RoundSeparation(moved, other);
      if (after.distance >= skin - kExitSlack) continue;
      if (after.coreInside || before.coreInside || after.distance < before.distance - kExitSlack) {
        clear = false;
        break;
      }
    }
    if (clear) {
      mover = moved;
      return true;
    }
  }
  return false;
}

bool PhysicsWorld::Impl::Accepts(const SolidFilter& filter, uint32_t index) const {
  const ColliderSlot& s = slots[index];
  return index != filter.exclude && !s.desc.isTrigger && ((filter.layerMask >> s.desc.layer) & 1u) &&
         (filter.group == 0 || s.desc.bodyGroup != filter.group);
}

ExactRayHit PhysicsWorld::Impl::CastRay(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                        const SolidFilter& filter) const {
  RayCandidates candidates(*this, origin, direction, maxDistance, filter);
  broadphase->rayTest(ToBt(origin), ToBt(origin + direction * maxDistance), candidates);
  return candidates.best;
}

void PhysicsWorld::Impl::GatherSolids(const Aabb& box, const SolidFilter& filter, std::vector<uint32_t>& out,
                                      BoxGrid::QueryCache* cache) {
  SyncSolids();
  const size_t first = out.size();
  if (cache)
    solids.Query(box, out, *cache);
  else
    solids.Query(box, out);
  out.erase(std::remove_if(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                           [&](uint32_t index) { return !Accepts(filter, index); }),
            out.end());
}

RaycastHit PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                 uint32_t layerMask) {
  Impl& w = *impl_;
  const float length = glm::length(direction);
  if (!(length > 1e-8f) || !(maxDistance > 0.0f) || !Finite(origin) || !Finite(direction)) return {};
  w.SyncBullet();
  const ExactRayHit found =
      w.CastRay(origin, direction / length, std::min(maxDistance, kMaxRayDistance), {layerMask, 0, 0});
  if (!found.hit) return {};
  RaycastHit hit;
  hit.hit = true;
  hit.collider = w.IdOf(found.index);
  hit.point = origin + direction / length * found.distance;
  hit.normal = found.normal;
  hit.distance = found.distance;
  hit.userData = w.slots[found.index].desc.userData;
  return hit;
}

glm::vec3 PhysicsWorld::MoveCharacter(ColliderId id, glm::vec3 delta, CharacterCollisions* out) {
  Impl& w = *impl_;
  ColliderSlot* found = w.Find(id);
  if (!found) {
    if (out) *out = {};
    return glm::vec3(0.0f);
  }
  ColliderSlot& s = *found;
  if (!Finite(delta)) delta = glm::vec3(0.0f);  // no move, though what touches it is still found
  if (!s.desc.enabled) {
    // A disabled character collides with nothing, as it is not there.
    SetColliderPose(id, s.position + delta, s.rotation);
    s.characterCollisions = {};
    if (out) *out = {};
    return s.position;
  }

  const float skin = w.settings.characterSkin;
  const SolidFilter filter{~0u, id.index, s.desc.bodyGroup};
  const WorldShape& placed = w.ShapeOf(s);
  const WorldShape start = EnclosingRound(placed);
  // A round shape is its own enclosing one, whose bounds the slot keeps.
  const glm::vec3 extent = placed.type == ShapeType::Box ? AabbExtent(start) : s.placedExtent;
  // What the sweeps can reach. A shape beyond it stays more than kSweepReachSkins skins away
  // from the character wherever the slides take it.
  const float sweepReach = glm::length(delta) + kSweepReachSkins * skin;
  // A character's reach covers the same cells move after move: it keeps what it found there.
  GatherNear(w, start, extent, sweepReach, filter, &s.nearSolids);

  WorldShape mover = start;
  glm::vec3 remaining = delta;
  glm::vec3 planes[3];
  int planeCount = 0;
  CharacterCollisions collisions;
  for (int iteration = 0; iteration < w.settings.characterIterations; ++iteration) {
    if (glm::dot(remaining, remaining) < 1e-12f) break;
    SweepHit first;
    bool hit = false;
    for (const WorldShape& other : w.nearbyShapes) {
      SweepHit h;
      if (SweepRound(mover, remaining, other, skin, h) && h.fraction < first.fraction) {
        first = h;
        hit = true;
      }
    }
    mover.center += remaining * first.fraction;
    if (!hit) break;
    Classify(first.normal, collisions);
    remaining *= 1.0f - first.fraction;
    if (planeCount == 3) break;
    planes[planeCount++] = first.normal;
    remaining = ClipToPlanes(remaining, planes, planeCount, delta);
  }

  const CharacterCollisions slid = collisions;
  const glm::vec3 slidTo = mover.center;  // the push-out moves only the centre
  float pushed = 0.0f;
  bool inside = PushOut(w.nearbyShapes, skin, mover, collisions, pushed);
  if (inside || pushed > kPushMarginSkins * skin) {
    // Pushed (by a collider that moved into the character) or held: a shape farther off may now
    // be in the way, so push out again with everything the push-out may reach. Without a push
    // the farther shapes would have changed nothing.
    GatherNear(w, start, extent, sweepReach + kPushReach, filter);
    mover.center = slidTo;
    collisions = slid;
    inside = PushOut(w.nearbyShapes, skin, mover, collisions, pushed);
  }
  if (inside && w.LeaveEnclosingSolids(mover, filter, delta)) {
    // Rare (a solid placed around the character): look again around where it now stands.
    GatherNear(w, mover, extent, kSweepReachSkins * skin + kPushReach, filter);
    collisions = slid;
    PushOut(w.nearbyShapes, skin, mover, collisions, pushed);
  }

  const glm::vec3 position = s.position + (mover.center - start.center);
  w.SetPose(id.index, position, s.rotation, true);
  s.characterCollisions = collisions;
  if (out) *out = collisions;
  return position;
}

CharacterCollisions PhysicsWorld::GetCharacterCollisions(ColliderId id) const {
  const ColliderSlot* s = impl_->Find(id);
  return s ? s->characterCollisions : CharacterCollisions{};
}

}  // namespace engine

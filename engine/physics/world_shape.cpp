#include "engine/physics/world_shape.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <utility>

namespace engine {
namespace {

constexpr float kMinSize = 1e-4f;
// The largest half size or radius, 100 km. Bullet gives up on a moving body whose bounds span more than 1000
// km, and no solver gets anything sensible from an infinite shape.
constexpr float kMaxSize = 1e5f;

// Clamped into [kMinSize, kMaxSize] by magnitude; NaN (no size at all) is the smallest.
float SaneSize(float v) {
  const float a = std::fabs(v);
  return a >= kMinSize ? std::min(a, kMaxSize) : kMinSize;
}

float Clamp01(float v) { return std::min(std::max(v, 0.0f), 1.0f); }

glm::vec3 SegmentStart(const WorldShape& s) { return s.center - s.axes[1] * s.halfSegment; }
glm::vec3 SegmentEnd(const WorldShape& s) { return s.center + s.axes[1] * s.halfSegment; }

glm::vec3 ClosestOnSegment(glm::vec3 p, glm::vec3 a, glm::vec3 b) {
  const glm::vec3 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  // A zero-length segment, as a sphere has, would divide by zero; t = 0 returns its single point.
  const float t = len2 > 0.0f ? Clamp01(glm::dot(p - a, ab) / len2) : 0.0f;
  return a + ab * t;
}

float PointSegmentDistSq(glm::vec3 p, glm::vec3 a, glm::vec3 b) {
  const glm::vec3 d = p - ClosestOnSegment(p, a, b);
  return glm::dot(d, d);
}

// Closest points of two segments (Ericson, Real-Time Collision Detection 5.1.9). For parallel
// segments any start value of s is fine: clamping t and recomputing s lands on a closest pair.
float SegmentSegmentClosest(glm::vec3 p1, glm::vec3 q1, glm::vec3 p2, glm::vec3 q2, glm::vec3& c1,
                            glm::vec3& c2) {
  const glm::vec3 d1 = q1 - p1;
  const glm::vec3 d2 = q2 - p2;
  const glm::vec3 r = p1 - p2;
  const float a = glm::dot(d1, d1);
  const float e = glm::dot(d2, d2);
  const float f = glm::dot(d2, r);
  float s = 0.0f;
  float t = 0.0f;
  if (a <= 1e-12f && e <= 1e-12f) {
    // both points
  } else if (a <= 1e-12f) {
    // The first segment is a point, so this is just its projection onto the second.
    t = Clamp01(f / e);
  } else {
    const float c = glm::dot(d1, r);
    if (e <= 1e-12f) {
      s = Clamp01(-c / a);
    } else {
      const float b = glm::dot(d1, d2);
      const float denom = a * e - b * b;
      // denom is a * e times the squared sine of the angle between the segments, so comparing it
      // with a * e makes the parallel test independent of their lengths.
      s = denom > 1e-6f * a * e ? Clamp01((b * f - c * e) / denom) : 0.0f;
      // The best t for this s on the endless second line. If it falls outside [0, 1], t is clamped
      // to an end and s must be solved again for that end point. For (0,0)-(4,0) and (1,1)-(1,3),
      // s = 0.25 and t = -0.5, so t becomes 0 and s is recomputed as 4/16 = 0.25.
      t = (b * s + f) / e;
      if (t < 0.0f) {
        t = 0.0f;
        s = Clamp01(-c / a);
      } else if (t > 1.0f) {
        t = 1.0f;
        s = Clamp01((b - c) / a);
      }
    }
  }
  c1 = p1 + d1 * s;
  c2 = p2 + d2 * t;
  const glm::vec3 d = c1 - c2;
  return glm::dot(d, d);
}

float SegmentSegmentDistSq(glm::vec3 p1, glm::vec3 q1, glm::vec3 p2, glm::vec3 q2) {
  glm::vec3 c1;
  glm::vec3 c2;
  return SegmentSegmentClosest(p1, q1, p2, q2, c1, c2);
}

glm::vec3 ToBoxLocal(const WorldShape& box, glm::vec3 p) {
  return glm::transpose(box.axes) * (p - box.center);
}

float LocalPointBoxDistSq(glm::vec3 p, glm::vec3 h) {
  // Only the part beyond a face counts, so a point inside gives 0. With h = (1, 1, 1), the point
  // (3, 0.5, 0) gives (2, 0, 0) and a squared distance of 4.
  const glm::vec3 d = glm::max(glm::abs(p) - h, glm::vec3(0.0f));
  return glm::dot(d, d);
}

// Squared distance from segment a + t (b - a), t in [0, 1], box-local, to the box [-h, h], and
// the t where it is reached. On each stretch between face-plane crossings every axis is either
// inside its slab or past one face, so the squared distance is one quadratic there; its minimum
// over the stretch is exact.
float LocalSegmentBoxClosest(glm::vec3 a, glm::vec3 b, glm::vec3 h, float& bestT) {
  const glm::vec3 d = b - a;
  // Room for both ends plus two face crossings on each of three axes.
  float breaks[8];
  int count = 0;
  breaks[count++] = 0.0f;
  for (int i = 0; i < 3; ++i) {
    // Motion parallel to a slab never crosses its faces, and the division below would blow up.
    if (std::fabs(d[i]) < 1e-12f) continue;
    for (float face : {-h[i], h[i]}) {
      const float t = (face - a[i]) / d[i];
      if (t > 0.0f && t < 1.0f) breaks[count++] = t;
    }
  }
  breaks[count++] = 1.0f;
  for (int i = 1; i < count; ++i) {  // at most eight values
    for (int k = i; k > 0 && breaks[k] < breaks[k - 1]; --k) std::swap(breaks[k], breaks[k - 1]);
  }

  bestT = 0.0f;
  float best = LocalPointBoxDistSq(a, h);
  for (int k = 0; k + 1 < count; ++k) {
    const float t0 = breaks[k];
    const float t1 = breaks[k + 1];
    // The midpoint tells which faces the whole stretch lies beyond; at a break itself the side
    // would be ambiguous.
    const glm::vec3 mid = a + d * (0.5f * (t0 + t1));
    float qa = 0.0f;
    float qb = 0.0f;
    for (int i = 0; i < 3; ++i) {
      float face = 0.0f;
      if (mid[i] > h[i]) {
        face = h[i];
      } else if (mid[i] < -h[i]) {
        face = -h[i];
      } else {
        continue;
      }
      // Each axis outside its slab adds (a + t d - face)^2. Only the t^2 and t coefficients are
      // summed, since the constant does not move the minimum.
      qa += d[i] * d[i];
      qb += 2.0f * d[i] * (a[i] - face);
    }
    float t = qb > 0.0f ? t0 : t1;
    // The vertex of the quadratic, held within the stretch. For a = (0,3,0), b = (3,0,0) and h =
    // (1,1,1), the breaks are 0, 1/3, 2/3, 1; the middle stretch has qa = 18 and qb = -18, so t =
    // 0.5 and the squared distance is 0.5.
    if (qa > 0.0f) t = std::min(std::max(-qb / (2.0f * qa), t0), t1);
    // Evaluate the true distance there rather than the quadratic, which would cancel badly.
    const float distSq = LocalPointBoxDistSq(a + d * t, h);
    if (distSq < best) {
      best = distSq;
      bestT = t;
    }
  }
  return best;
}

float LocalSegmentBoxDistSq(glm::vec3 a, glm::vec3 b, glm::vec3 h) {
  float t = 0.0f;
  return LocalSegmentBoxClosest(a, b, h, t);
}

// Comparing squares avoids a square root; touching counts as overlap, as in the other round tests
// here.
bool SphereSphere(const WorldShape& a, const WorldShape& b) {
  const glm::vec3 d = a.center - b.center;
  const float r = a.radius + b.radius;
  return glm::dot(d, d) <= r * r;
}

bool SphereCapsule(const WorldShape& sphere, const WorldShape& capsule) {
  const float r = sphere.radius + capsule.radius;
  return PointSegmentDistSq(sphere.center, SegmentStart(capsule), SegmentEnd(capsule)) <= r * r;
}

bool CapsuleCapsule(const WorldShape& a, const WorldShape& b) {
  const float r = a.radius + b.radius;
  return SegmentSegmentDistSq(SegmentStart(a), SegmentEnd(a), SegmentStart(b), SegmentEnd(b)) <= r * r;
}

bool SphereBox(const WorldShape& sphere, const WorldShape& box) {
  return LocalPointBoxDistSq(ToBoxLocal(box, sphere.center), box.halfExtents) <=
         sphere.radius * sphere.radius;
}

bool CapsuleBox(const WorldShape& capsule, const WorldShape& box) {
  const glm::vec3 a = ToBoxLocal(box, SegmentStart(capsule));
  const float r2 = capsule.radius * capsule.radius;
  // The segment's minimum starts from its first end, so an end that reaches the box settles it
  // (a body standing in a zone, most pairs that pass the bounds) without the piecewise search.
  if (LocalPointBoxDistSq(a, box.halfExtents) <= r2) return true;
  const glm::vec3 b = ToBoxLocal(box, SegmentEnd(capsule));
  return LocalSegmentBoxDistSq(a, b, box.halfExtents) <= r2;
}

// Separating axis test of two oriented boxes (Ericson 4.4.1). The epsilon keeps near-parallel
// edge pairs, whose cross product is almost zero, from inventing a separating axis.
bool BoxBox(const WorldShape& a, const WorldShape& b) {
  constexpr float kEps = 1e-6f;
  float r[3][3];
  float absR[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // Entry [i][j] is the cosine between axis i of a and axis j of b, so the rows express b's
      // axes in a's frame.
      r[i][j] = glm::dot(a.axes[i], b.axes[j]);
      absR[i][j] = std::fabs(r[i][j]) + kEps;
    }
  }
  const glm::vec3 tw = b.center - a.center;
  const float t[3] = {glm::dot(tw, a.axes[0]), glm::dot(tw, a.axes[1]), glm::dot(tw, a.axes[2])};
  const glm::vec3& ea = a.halfExtents;
  const glm::vec3& eb = b.halfExtents;

  // Along each face normal of a, the boxes are apart when the center offset exceeds the sum of
  // both projected half sizes. Two aligned boxes with half extents 1 and centers 2.5 apart on X
  // are separated, as 2.5 > 1 + 1.
  for (int i = 0; i < 3; ++i) {
    const float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
    if (std::fabs(t[i]) > ea[i] + rb) return false;
  }
  // The same test on the face normals of b, with the offset rotated into b's frame.
  for (int j = 0; j < 3; ++j) {
    const float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
    const float tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
    if (std::fabs(tj) > ra + eb[j]) return false;
  }
  // Axis a_i x b_j. Indices i1, i2 are the other two axes of a (and j1, j2 of b), in cyclic order.
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3;
    const int i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3;
      const int j2 = (j + 2) % 3;
      // The cross product is not normalized: its length scales the radii and the offset alike, so
      // the comparison still holds.
      const float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
      const float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
      const float tl = t[i2] * r[i1][j] - t[i1] * r[i2][j];
      if (std::fabs(tl) > ra + rb) return false;
    }
  }
  // None of the 3 + 3 + 9 axes separates the boxes, which for two convex boxes means that they
  // overlap.
  return true;
}

}  // namespace

namespace {

// How close to the wanted gap a sweep must come to count as contact, in distance units.
constexpr float kSweepTolerance = 1e-5f;
constexpr int kSweepIterations = 24;
// A start within the gap only blocks a motion heading into b faster than this (per unit length).
constexpr float kMinApproach = 1e-3f;

float RoundRadius(const WorldShape& s) { return s.type == ShapeType::Box ? 0.0f : s.radius; }

// Unit vector of d, or up when d is too short to have a direction.
glm::vec3 DirectionOr(glm::vec3 d, float length) {
  return length > 1e-9f ? d / length : glm::vec3(0.0f, 1.0f, 0.0f);
}

// Signed distance from a round shape, given by its core ends and radius, to a box, with the normal
// pointing from the box towards the round shape. The distance is negative once the radius reaches
// into the box.
Separation RoundBoxSeparation(glm::vec3 p0, glm::vec3 p1, float radius, const WorldShape& box) {
  const glm::vec3 a = ToBoxLocal(box, p0);
  const glm::vec3 b = ToBoxLocal(box, p1);
  float t = 0.0f;
  const float distSq = LocalSegmentBoxClosest(a, b, box.halfExtents, t);
  const glm::vec3 p = a + (b - a) * t;
  // Below this the core touches or enters the box, and dividing by the distance would give no
  // usable normal.
  if (distSq > 1e-14f) {
    const glm::vec3 local = p - glm::clamp(p, -box.halfExtents, box.halfExtents);
    const float distance = std::sqrt(distSq);
    return {distance - radius, box.axes * (local / distance)};
  }
  // The core is inside: leave through the face nearest the core point found.
  int axis = 0;
  // Finds the least depth to a face. With half extents 1, p = (0.8, 0, 0.2) and radius 0.5, the
  // depth is 0.2 along X, so the distance is -0.7 and the normal is the box's +X axis.
  float depth = box.halfExtents[0] - std::fabs(p[0]);
  for (int i = 1; i < 3; ++i) {
    const float d = box.halfExtents[i] - std::fabs(p[i]);
    if (d < depth) {
      depth = d;
      axis = i;
    }
  }
  return {-depth - radius, box.axes[axis] * (p[axis] < 0.0f ? -1.0f : 1.0f), true};
}

// Solves t^2 + 2bt + c = 0 for the nearer root, which requires a unit direction. Starting 5 in
// front of the center of a sphere of radius 1, b = -5 and c = 24, so disc = 1 and t = 4.
bool RaySphere(glm::vec3 origin, glm::vec3 direction, glm::vec3 center, float radius, float& t) {
  const glm::vec3 m = origin - center;
  const float b = glm::dot(m, direction);
  const float c = glm::dot(m, m) - radius * radius;
  if (c < 0.0f || b > 0.0f) return false;  // inside, or outside and pointing away
  const float disc = b * b - c;
  if (disc < 0.0f) return false;
  t = std::max(-b - std::sqrt(disc), 0.0f);
  return true;
}

// Slab test in the box's frame: the ray is inside the box between the latest entry and the
// earliest exit over the three axes. The axes are orthonormal, so local distances equal world
// distances.
bool RayBox(const WorldShape& box, glm::vec3 origin, glm::vec3 direction, RayShapeHit& hit) {
  const glm::mat3 toLocal = glm::transpose(box.axes);
  const glm::vec3 o = toLocal * (origin - box.center);
  const glm::vec3 d = toLocal * direction;
  const glm::vec3& h = box.halfExtents;
  float tMin = -INFINITY;
  float tMax = INFINITY;
  int axis = -1;
  float sign = 0.0f;
  for (int i = 0; i < 3; ++i) {
    // Parallel to this slab the ray either misses outright or is not limited by it.
    if (std::fabs(d[i]) < 1e-12f) {
      if (std::fabs(o[i]) > h[i]) return false;
      continue;
    }
    float t1 = (-h[i] - o[i]) / d[i];
    float t2 = (h[i] - o[i]) / d[i];
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > tMin) {
      tMin = t1;
      axis = i;
      // The entry face is the one facing the ray, so its normal opposes the direction on this
      // axis.
      sign = d[i] > 0.0f ? -1.0f : 1.0f;
    }
    tMax = std::min(tMax, t2);
    if (tMin > tMax) return false;
  }
  if (axis < 0 || tMin < 0.0f) return false;  // starts inside, or the box is behind
  hit.distance = tMin;
  hit.normal = box.axes[axis] * sign;
  return true;
}

bool RayCapsule(const WorldShape& capsule, glm::vec3 origin, glm::vec3 direction, RayShapeHit& hit) {
  const glm::vec3 axis = capsule.axes[1];
  const glm::vec3 p0 = SegmentStart(capsule);
  const glm::vec3 p1 = SegmentEnd(capsule);
  const float r = capsule.radius;
  // A start inside is no hit, matching the sphere and box cases.
  if (PointSegmentDistSq(origin, p0, p1) < r * r) return false;
  float best = INFINITY;
  glm::vec3 normal(0.0f);
  // The side, where the hit's axial coordinate lies along the segment.
  const glm::vec3 m = origin - capsule.center;
  const glm::vec3 mPerp = m - axis * glm::dot(m, axis);
  const glm::vec3 dPerp = direction - axis * glm::dot(direction, axis);
  const float a = glm::dot(dPerp, dPerp);
  // A ray along the axis can meet only the caps, and the division by a would fail.
  if (a > 1e-12f) {
    const float b = glm::dot(mPerp, dPerp);
    const float c = glm::dot(mPerp, mPerp) - r * r;
    const float disc = b * b - a * c;
    if (disc >= 0.0f) {
      const float t = (-b - std::sqrt(disc)) / a;
      // A hit on the endless cylinder beyond the segment is left to the caps.
      if (t >= 0.0f && std::fabs(glm::dot(m + direction * t, axis)) <= capsule.halfSegment) {
        best = t;
        normal = (mPerp + dPerp * t) / r;
      }
    }
  }
  // The caps; a cap hit beside the segment would come after a side hit, so the minimum is right.
  for (glm::vec3 end : {p0, p1}) {
    float t = 0.0f;
    if (RaySphere(origin, direction, end, r, t) && t < best) {
      best = t;
      normal = (origin + direction * t - end) / r;
    }
  }
  if (best == INFINITY) return false;
  hit.distance = best;
  hit.normal = glm::normalize(normal);
  return true;
}

}  // namespace

// Shape a must be round, since its core and radius are used directly; b may be any type. The
// normal points from b towards a, and a negative distance is the overlap depth. Two spheres of
// radius 1 with centers 3 apart give 1.
Separation RoundSeparation(const WorldShape& a, const WorldShape& b) {
  const glm::vec3 p0 = SegmentStart(a);
  const glm::vec3 p1 = SegmentEnd(a);
  if (b.type == ShapeType::Box) return RoundBoxSeparation(p0, p1, a.radius, b);
  glm::vec3 onA;
  glm::vec3 onB;
  if (b.type == ShapeType::Sphere) {
    onB = b.center;
    onA = ClosestOnSegment(onB, p0, p1);
  } else {
    SegmentSegmentClosest(p0, p1, SegmentStart(b), SegmentEnd(b), onA, onB);
  }
  const glm::vec3 d = onA - onB;
  const float distance = glm::length(d);
  return {distance - a.radius - RoundRadius(b), DirectionOr(d, distance)};
}

// How far the round shape a must move along the unit direction to pass the far side of the box
// with the gap to spare, or 0 if it already has. For a box at the origin with half height 1 and a
// sphere of radius 0.5 at height 1.2, going up with gap 0.1: 1 - 0.7 + 0.1 = 0.4.
float ClearanceAlong(const WorldShape& a, const WorldShape& box, glm::vec3 direction, float gap) {
  float boxFar = glm::dot(box.center, direction);
  for (int i = 0; i < 3; ++i) boxFar += box.halfExtents[i] * std::fabs(glm::dot(box.axes[i], direction));
  const float roundNear =
      std::min(glm::dot(SegmentStart(a), direction), glm::dot(SegmentEnd(a), direction)) - a.radius;
  return std::max(boxFar - roundNear + gap, 0.0f);
}

// Moves a, which must be round, along motion without turning it, and finds the fraction at which
// it comes within gap of b. Each round steps by the remaining distance over the closing speed,
// which cannot pass the contact because both shapes are convex. A miss leaves hit untouched, and
// zero motion never hits.
bool SweepRound(const WorldShape& a, glm::vec3 motion, const WorldShape& b, float gap, SweepHit& hit) {
  const float length = glm::length(motion);
  WorldShape moved = a;
  float t = 0.0f;
  Separation s;
  for (int k = 0; k < kSweepIterations; ++k) {
    moved.center = a.center + motion * t;
    s = RoundSeparation(moved, b);
    const float excess = s.distance - gap;
    const float approach = -glm::dot(motion, s.normal);  // closing speed per unit of fraction
    if (excess <= kSweepTolerance) {
      // Starting within the gap, a may still slide along b or leave it; only a motion clearly
      // heading into b blocks, at fraction 0.
      if (k == 0 && approach <= kMinApproach * length) return false;
      break;
    }
    if (approach <= 0.0f) return false;  // convexity: it only gets farther from here
    // With 4.5 left to a flat face and a head-on motion of length 10, t becomes 0.45 and the next
    // round finds contact.
    t += excess / approach;
    if (t > 1.0f) return false;
  }
  // Out of iterations: t is still at or before contact, so stopping there is safe.
  hit.fraction = t;
  hit.normal = s.normal;
  return true;
}

// The direction must have unit length for distances to be right. Results go to a local first, so
// hit changes only on success; a hit at exactly maxDistance counts.
bool RayShape(const WorldShape& shape, glm::vec3 origin, glm::vec3 direction, float maxDistance,
              RayShapeHit& hit) {
  RayShapeHit h;
  bool found = false;
  switch (shape.type) {
    case ShapeType::Box:
      found = RayBox(shape, origin, direction, h);
      break;
    case ShapeType::Sphere: {
      found = RaySphere(origin, direction, shape.center, shape.radius, h.distance);
      if (found) h.normal = glm::normalize(origin + direction * h.distance - shape.center);
      break;
    }
    case ShapeType::Capsule:
      found = RayCapsule(shape, origin, direction, h);
      break;
  }
  if (!found || h.distance > maxDistance) return false;
  hit = h;
  return true;
}

// Round shapes pass through unchanged. A box becomes a capsule along its Y axis that contains it:
// the radius is the half diagonal in XZ, so half extents (3, 2, 4) give radius 5 and half segment
// 2. The caps reach well past the top and bottom faces.
WorldShape EnclosingRound(const WorldShape& shape) {
  if (shape.type != ShapeType::Box) return shape;
  WorldShape round = shape;
  round.type = ShapeType::Capsule;
  round.radius =
      std::sqrt(shape.halfExtents.x * shape.halfExtents.x + shape.halfExtents.z * shape.halfExtents.z);
  round.halfSegment = shape.halfExtents.y;
  return round;
}

ShapeDesc SanitizeShape(const ShapeDesc& shape) {
  ShapeDesc s = shape;
  s.halfExtents = {SaneSize(s.halfExtents.x), SaneSize(s.halfExtents.y), SaneSize(s.halfExtents.z)};
  s.radius = SaneSize(s.radius);
  s.height = std::max(SaneSize(s.height), 2.0f * s.radius);
  return s;
}

WorldShape MakeWorldShape(const ShapeDesc& desc, glm::vec3 center, glm::vec3 position, glm::quat rotation) {
  return PlaceShape(SanitizeShape(desc), center, position, rotation);
}

WorldShape PlaceShape(const ShapeDesc& shape, glm::vec3 center, glm::vec3 position, glm::quat rotation) {
  WorldShape w;
  w.type = shape.type;
  w.axes = glm::mat3_cast(glm::normalize(rotation));
  w.center = PlacedCenter(w.axes, center, position);
  w.halfExtents = shape.halfExtents;
  w.radius = shape.radius;
  w.halfSegment =
      shape.type == ShapeType::Capsule ? std::max(0.5f * shape.height - shape.radius, 0.0f) : 0.0f;
  return w;
}

glm::vec3 AabbExtent(const WorldShape& s) {
  switch (s.type) {
    case ShapeType::Sphere:
      return glm::vec3(s.radius);
    case ShapeType::Capsule:
      return glm::abs(s.axes[1]) * s.halfSegment + glm::vec3(s.radius);
    case ShapeType::Box:
      return glm::abs(s.axes[0]) * s.halfExtents.x + glm::abs(s.axes[1]) * s.halfExtents.y +
             glm::abs(s.axes[2]) * s.halfExtents.z;
  }
  return glm::vec3(0.0f);
}

Aabb ComputeAabb(const WorldShape& s) {
  const glm::vec3 extent = AabbExtent(s);
  return {s.center - extent, s.center + extent};
}

bool ShapesOverlap(const WorldShape& a, const WorldShape& b) {
  // Order the pair so that a.type <= b.type in Box < Sphere < Capsule; six cases remain.
  if (static_cast<int>(a.type) > static_cast<int>(b.type)) return ShapesOverlap(b, a);
  switch (a.type) {
    case ShapeType::Box:
      switch (b.type) {
        case ShapeType::Box:
          return BoxBox(a, b);
        case ShapeType::Sphere:
          // The mixed tests take the round shape first and the box second, hence the reversed
          // arguments.
          return SphereBox(b, a);
        case ShapeType::Capsule:
          return CapsuleBox(b, a);
      }
      break;
    case ShapeType::Sphere:
      return b.type == ShapeType::Sphere ? SphereSphere(a, b) : SphereCapsule(a, b);
    case ShapeType::Capsule:
      return CapsuleCapsule(a, b);
  }
  return false;
}

}  // namespace engine

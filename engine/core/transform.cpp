/*
 * Composes local poses up the parent chain into world poses, and undoes that chain to turn world
 * values back into local ones. Nothing is cached: a world query recurses to the root, so a
 * parent's change shows below it at once and the cost grows with depth. Reparenting keeps the
 * parent pointer and both child lists in step, and works from a world pose read beforehand.
 */
#include "engine/core/transform.hpp"

#include <algorithm>
#include <string>

#include "engine/core/assert.hpp"
#include "engine/core/game_object.hpp"

namespace engine {

Mat4 Transform::localToWorld() const {
  Mat4 m = glm::translate(Mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
           glm::scale(Mat4(1), localScale_);
  return parent_ ? parent_->localToWorld() * m : m;
}

// Multiplies scales axis by axis and ignores rotations between the levels.
Vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

Vec3 Transform::TransformPoint(Vec3 local) const {
  // Scale, then rotate, then move: with scale 2, no rotation and position (5,0,0), local (1,0,0)
  // becomes (7,0,0).
  Vec3 p = localPosition_ + localRotation_ * (localScale_ * local);
  return parent_ ? parent_->TransformPoint(p) : p;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  // The ancestors are undone first, outermost inwards, then this transform's own move, rotation
  // and scale.
  const Vec3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
  const Vec3 d = glm::inverse(localRotation_) * (inParent - localPosition_);
  // An axis scaled to zero has no inverse, so it yields 0 rather than infinity or NaN.
  auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
  return {safeDiv(d.x, localScale_.x), safeDiv(d.y, localScale_.y), safeDiv(d.z, localScale_.z)};
}

void Transform::SetRotation(Quat q) {
  localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
  ++changeCount_;
}

void Transform::LookAt(Vec3 worldPoint, Vec3 up) {
  const Vec3 d = worldPoint - position();
  if (glm::length(d) < 1e-6f) return;
  SetRotation(LookRotation(d, up));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  // A transform under its own descendant would make a loop of parents, which every walk up or down
  // the tree would follow for ever.
  if (newParent && newParent->IsChildOf(*this)) {
    ENGINE_ASSERT(false,
                  "the new parent is this transform or one of its descendants; detach that one first "
                  "(SetParent(nullptr)) or pick another parent");
    return;
  }
  // Read before the relink, because these getters walk the current parent chain.
  const Vec3 wp = position();
  const Quat wr = rotation();
  const Vec3 ws = lossyScale();
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = newParent;
  ++changeCount_;
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1);
    // World scale 6 under a parent scale of 2 gives local 3; under a zero parent scale the world
    // value is kept as local.
    auto safeDiv = [](float a, float b) { return b == 0 ? a : a / b; };
    localScale_ = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
  }
  owner_->OnParentChanged();
}

int Transform::siblingIndex() const {
  if (!parent_) return 0;
  const auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  // Starts at this transform itself, which is how SetParent also refuses self-parenting.
  for (const Transform* p = this; p; p = p->parent_)
    if (p == &ancestor) return true;
  return false;
}

Transform* Transform::Find(const std::string& path) const {
  const Transform* current = this;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const std::string part =
        path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // Empty and "." parts stay put, so "a//b/" equals "a/b" and an empty path returns this
    // transform.
    if (!part.empty() && part != ".") {
      const Transform* next = nullptr;
      for (const Transform* c : current->children_)
        if (c->owner_->name == part) {
          next = c;
          break;
        }
      if (!next) return nullptr;
      current = next;
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<Transform*>(current);
}

}  // namespace engine

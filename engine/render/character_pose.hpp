#pragma once
// How an animated character's primitives are posed without model files. An animator's state
// names a pose ("walk", "sit", "carried", ...); the renderer bends the whole body of the
// animator's object by a small offset (a lift, a lean, a sway) around that object's origin, so
// gameplay transforms are never touched and a walk bobs only on screen. Unknown poses stand
// still. Crossfades mix the offsets of the pose being left and the new one by the blend weight.
#include <string_view>

#include "engine/core/math.hpp"

namespace engine {

struct PoseOffset {
  Vec3 lift{0.0f};  // translation in the character's local space
  Vec3 lean{0.0f};  // Euler degrees in the character's local space
  bool operator==(const PoseOffset&) const = default;
};

// `speed` is the animator's "speed" parameter (0 standing, 1 full run); `clipTime` seconds into
// the current clip pass, which keeps the bob in step with the clip's footstep events.
PoseOffset PoseFor(std::string_view pose, float speed, float clipTime);
PoseOffset Mix(const PoseOffset& from, const PoseOffset& to, float weight);
// The local matrix that applies an offset about the character's origin.
Mat4 PoseMatrix(const PoseOffset& offset);

}  // namespace engine

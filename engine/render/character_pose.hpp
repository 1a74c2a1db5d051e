#pragma once
// How an animated character's primitives are posed without model files. An animator's state
// names a pose ("walk", "sit", "carried", ...); the renderer bends the whole body of the
// animator's object by a small offset (a lift, a lean, a sway) around that object's origin, so
// gameplay transforms are never touched and a walk bobs only on screen. Unknown poses stand
// still. Crossfades mix the offsets of the pose being left and the new one by the blend weight.
//
// Parts of a body (an arm, a leg, the head) may turn on their own about their object's origin
// (put that at the shoulder or the hip). What each part does is data on the part (PosePart):
// a swing that follows the stride of a walking pose, the fraction of a stride it lags, and fixed
// bends for named poses (the legs folded while sitting, the arms raised while carrying). The
// stride is one pass of the current clip, so swings and bob stay in step with the clip's
// footstep events whatever its length.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

struct PoseOffset {
  Vec3 lift{0.0f};  // translation in the character's local space
  Vec3 lean{0.0f};  // Euler degrees in the character's local space
  bool operator==(const PoseOffset&) const = default;
};

// `speed` is the animator's "speed" parameter (0 standing, 1 full run); `clipTime` seconds into
// the current clip pass of `clipDuration` seconds (two steps a pass).
PoseOffset PoseFor(std::string_view pose, float speed, float clipTime, float clipDuration = 1.0f);
PoseOffset Mix(const PoseOffset& from, const PoseOffset& to, float weight);
// The local matrix that applies an offset about the character's origin.
Mat4 PoseMatrix(const PoseOffset& offset);

// True for the poses that walk: parts swing with their stride, by the "speed" parameter.
bool IsGait(std::string_view pose);

// A part's fixed turn while its body is in one pose.
struct PartBend {
  std::string pose;
  Vec3 angles{0.0f};    // Euler degrees about the part's origin
  float swing = 0.0f;   // how much of the part's own swing still plays in this pose (any pose)
  float cycles = 1.0f;  // swings per clip pass in this pose (a fast scrub in a slow clip)
};

// How one part moves with its body's pose.
struct PartMotion {
  // Euler degrees at the peak of a full-speed stride; the part passes through zero twice a pass.
  Vec3 swing{0.0f};
  float phase = 0.0f;  // fraction of a stride this part runs behind (0.5: the other side's part)
  std::vector<PartBend> bends;
};

// The part's turn in `pose`: its bend for that pose (none: zero) plus its swing, scaled by the
// walking speed in a gait and by the bend's `swing` elsewhere. `cycle` is the fraction of the
// current clip pass played (clip time / duration). Standing poses without a bend give zero.
Vec3 PartAngles(const PartMotion& part, std::string_view pose, float speed, float cycle);

}  // namespace engine

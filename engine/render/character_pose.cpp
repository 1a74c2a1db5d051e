/*
 * Turns a pose name and clip timing into small procedural offsets. PoseFor gives the whole body's
 * lift and lean, Mix blends two such results and PoseMatrix makes the transform, while PartAngles
 * works out one part's turn from its own bends and swing. No state is kept, so results depend on
 * the arguments alone.
 */
#include "engine/render/character_pose.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kTau = 6.2831853f;

// One bob per step and a sway per stride; a clip pass is one stride.
PoseOffset Walk(float speed, float stride, float carryLean) {
  const float s = std::clamp(speed, 0.0f, 1.0f);
  const float phase = stride * kTau;
  PoseOffset p;
  // The absolute value gives two bobs to one sway: at full speed, strides 0.25 and 0.75 both lift
  // 0.12, while the sway reads +4 and -4 degrees.
  p.lift.y = std::abs(std::sin(phase)) * 0.12f * s;
  p.lean.x = 7.0f * s - carryLean;
  p.lean.z = std::sin(phase) * 4.0f * s;
  return p;
}

}  // namespace

PoseOffset PoseFor(std::string_view pose, float speed, float clipTime, float clipDuration) {
  const float breathe = std::sin(clipTime * kTau * 0.5f);
  // Without a positive duration, raw seconds stand in for the fraction, which avoids dividing by
  // zero.
  const float stride = clipDuration > 0.0f ? clipTime / clipDuration : clipTime;
  PoseOffset p;
  if (pose == "idle") {
    p.lift.y = 0.015f * breathe;
  } else if (pose == "walk") {
    p = Walk(speed, stride, 0.0f);
  } else if (pose == "carry_walk") {
    p = Walk(speed, stride, 6.0f);
  } else if (pose == "carry_idle") {
    p.lean.x = -5.0f;
    p.lift.y = 0.015f * breathe;
  } else if (pose == "carried") {
    // Upright on the stack, sitting down onto the shoulders below, rocking with the steps.
    p.lift.y = -0.6f;
    p.lean.x = -4.0f;
    p.lean.z = 3.0f * breathe;
  } else if (pose == "sit") {
    p.lift.y = -0.35f;
    p.lean.x = -10.0f;
  } else if (pose == "recline") {
    p.lift.y = -0.35f;
    p.lean.x = -35.0f;
  } else if (pose == "sit_hands") {
    p.lift.y = -0.35f;
    p.lean.x = 8.0f;
  } else if (pose == "wash" || pose == "cut") {
    p.lean.x = 12.0f;
    p.lean.y = 10.0f * std::sin(clipTime * kTau * (pose == "cut" ? 2.0f : 1.0f));
  } else if (pose == "nails") {
    p.lean.x = 18.0f;
    p.lift.y = -0.05f + 0.02f * breathe;
  }
  return p;
}

PoseOffset Mix(const PoseOffset& from, const PoseOffset& to, float weight) {
  const float w = std::clamp(weight, 0.0f, 1.0f);
  // Angles mix per component, not along the shortest arc: halfway from 350 to 10 degrees is 180.
  return {glm::mix(from.lift, to.lift, w), glm::mix(from.lean, to.lean, w)};
}

Mat4 PoseMatrix(const PoseOffset& offset) {
  // The lean applies first, so the lift stays along the untilted axes.
  return glm::translate(Mat4(1.0f), offset.lift) * glm::mat4_cast(EulerToQuat(offset.lean));
}

bool IsGait(std::string_view pose) { return pose == "walk" || pose == "carry_walk"; }

Vec3 PartAngles(const PartMotion& part, std::string_view pose, float speed, float cycle) {
  const PartBend* bend = nullptr;
  // The first matching bend wins; later duplicates are ignored.
  for (const PartBend& b : part.bends)
    if (b.pose == pose) {
      bend = &b;
      break;
    }
  const bool gait = IsGait(pose);
  // A gait swings by its speed (a standing start swings nothing); a working pose by its bend.
  float amount = bend ? bend->swing : (gait ? 1.0f : 0.0f);
  // Speed also scales a bend's swing: 0.5 at speed 0.4 leaves 0.2.
  if (gait) amount *= std::clamp(speed, 0.0f, 1.0f);
  const float cycles = bend ? bend->cycles : 1.0f;
  Vec3 angles = bend ? bend->angles : Vec3(0.0f);
  // Phase is subtracted after scaling by cycles, so it counts swings: with cycles 2 and phase 0.5,
  // the peak comes at cycle 0.375.
  if (amount != 0.0f) angles += part.swing * (amount * std::sin(kTau * (cycle * cycles - part.phase)));
  return angles;
}

}  // namespace engine

#pragma once
// A part of an animated body that turns on its own (an arm, a leg, the head): every Shape under
// this object turns with it about this object's origin, on screen only, by the pose of the
// nearest Animator above it (PartAngles). Put the object at the joint (the shoulder, the hip)
// and hang the part's shapes below it. Parts may nest (a hand under an arm); the transforms the
// game reads never move.
#include "engine/core/component.hpp"
#include "engine/render/character_pose.hpp"

namespace engine {

class PosePart : public Component, public PartMotion {};

// Registers PosePart and its PartBend records (RegisterShapeTypes calls it).
void RegisterPosePartTypes();

}  // namespace engine

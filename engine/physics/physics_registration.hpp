#pragma once

namespace engine {

// Registers BoxCollider, SphereCollider, CapsuleCollider, Rigidbody, CharacterController and
// WheelCollider with their scene fields. Safe to call more than once.
void RegisterPhysicsTypes();

}  // namespace engine

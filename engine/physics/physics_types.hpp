#pragma once
// Plain value types of the physics world: ids, descriptions, events and query results.
// Lengths are metres, masses kilograms, times seconds, angles degrees unless a name says radians.
#include <compare>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/slot_pool.hpp"

namespace engine {

// Ids are the engine's slot ids (engine/core/slot_pool.hpp) under names of their own: a stale id
// (its collider destroyed, the slot reused) reads as gone, index 0 is never a live slot so a
// default id is the null id, and a generation is never 0, even after it wraps. Ids order by index
// first, which is the order trigger events come out in.
struct PhysicsCollider;
struct PhysicsVehicle;
using ColliderId = SlotIdOf<PhysicsCollider>;
using VehicleId = SlotIdOf<PhysicsVehicle>;
// A rigid body's record in the physics system (not a collider of the world).
struct PhysicsBody;
using BodyId = SlotIdOf<PhysicsBody>;

// A wheel is its vehicle plus the order it was added in (0, 1, ...).
struct WheelId {
  VehicleId vehicle;
  uint32_t wheel = 0;
  explicit operator bool() const { return static_cast<bool>(vehicle); }
  auto operator<=>(const WheelId&) const = default;
};

enum class ShapeType : uint8_t { Box, Sphere, Capsule };

struct ShapeDesc {
  ShapeType type = ShapeType::Box;
  glm::vec3 halfExtents{0.5f};  // box
  float radius = 0.5f;          // sphere and capsule
  float height = 2.0f;          // capsule, tip to tip along local Y; never less than 2 * radius

  static ShapeDesc Box(glm::vec3 halfExtents) { return {ShapeType::Box, halfExtents, 0.5f, 2.0f}; }
  static ShapeDesc Sphere(float radius) { return {ShapeType::Sphere, glm::vec3(0.5f), radius, 2.0f}; }
  static ShapeDesc Capsule(float radius, float height) {
    return {ShapeType::Capsule, glm::vec3(0.5f), radius, height};
  }
};

// What moves the collider. Only Kinematic and Dynamic count as bodies for trigger contacts: a
// Static body and a bare collider (None) behave the same there; Static only tells the world the
// pose rarely changes.
enum class BodyKind : uint8_t { None, Static, Kinematic, Dynamic };

struct ColliderDesc {
  ShapeDesc shape;
  glm::vec3 center{0.0f};  // shape offset in the collider's local frame
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  BodyKind body = BodyKind::None;
  bool isTrigger = false;
  bool enabled = true;
  uint8_t layer = 0;  // 0..31, tested against ray cast layer masks
  // Colliders sharing a non-zero group are parts of one body: they never contact each other and
  // a character sweep ignores its own group.
  uint32_t bodyGroup = 0;
  uint64_t userData = 0;  // for the owner to map events back to its objects
  float mass = 1.0f;      // Dynamic only
};

enum class ContactEventKind : uint8_t { Enter, Exit };

// One contact starting or ending. `trigger` is always a trigger collider; in a contact between
// two triggers it is the one with the lower id, and the event is reported once for the pair.
struct TriggerEvent {
  ColliderId trigger;
  ColliderId other;
  ContactEventKind kind = ContactEventKind::Enter;
  uint64_t triggerUserData = 0;
  uint64_t otherUserData = 0;
};

struct RaycastHit {
  bool hit = false;
  ColliderId collider;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};  // unit, pointing out of the surface hit
  float distance = 0.0f;
  uint64_t userData = 0;
};

struct Pose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// What a character touched during its last MoveCharacter: a blocking hit, or a surface left
// within two skins of it. `below` is the grounded flag (a surface facing up more than 45 degrees).
struct CharacterCollisions {
  bool sides = false;
  bool above = false;
  bool below = false;
  bool operator==(const CharacterCollisions&) const = default;
};

// A wheel of a raycast vehicle. The connection point is in the chassis collider's local frame (not
// its centre of mass); the suspension points down the chassis' -Y, the axle along its X, and the
// wheel rolls the chassis towards its +Z.
struct WheelDesc {
  glm::vec3 connectionPoint{0.0f};
  float radius = 0.4f;
  float suspensionRestLength = 0.3f;
  float suspensionStiffness = 20.0f;  // per kilogram of chassis
  float dampingCompression = 4.4f;
  float dampingRelaxation = 2.3f;
  float frictionSlip = 10.5f;
  float rollInfluence = 0.1f;
  float maxSuspensionTravel = 0.5f;
  float maxSuspensionForce = 100000.0f;
};

struct PhysicsSettings {
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};
  float characterSkin = 0.01f;    // gap a character keeps from solid surfaces
  int characterIterations = 4;    // slide planes tried per MoveCharacter
  float broadphaseMargin = 0.1f;  // how far a trigger tree leaf is fattened around its shape
};

}  // namespace engine

#pragma once
// A physics world with shorthands for the colliders the tests place.
#include <vector>

#include "engine/physics/physics_world.hpp"

namespace engine::test {

constexpr float kDt = 1.0f / 60.0f;

struct PhysicsTestWorld {
  PhysicsWorld world;

  ColliderId Box(glm::vec3 position, glm::vec3 halfExtents, BodyKind body = BodyKind::None,
                 bool trigger = false, uint8_t layer = 0) {
    ColliderDesc d;
    d.shape = ShapeDesc::Box(halfExtents);
    d.position = position;
    d.body = body;
    d.isTrigger = trigger;
    d.layer = layer;
    return world.CreateCollider(d);
  }
  ColliderId Sphere(glm::vec3 position, float radius, BodyKind body = BodyKind::None, bool trigger = false) {
    ColliderDesc d;
    d.shape = ShapeDesc::Sphere(radius);
    d.position = position;
    d.body = body;
    d.isTrigger = trigger;
    return world.CreateCollider(d);
  }
  // A standing character: radius 0.5, 2 m tall, its pose position at its feet.
  ColliderId Capsule(glm::vec3 feet, BodyKind body = BodyKind::Kinematic, bool trigger = false) {
    ColliderDesc d;
    d.shape = ShapeDesc::Capsule(0.5f, 2.0f);
    d.center = {0, 1, 0};
    d.position = feet;
    d.body = body;
    d.isTrigger = trigger;
    return world.CreateCollider(d);
  }
  // A floor whose top is at y = 0.
  ColliderId Floor(float halfSize = 50.0f) { return Box({0, -0.5f, 0}, {halfSize, 0.5f, halfSize}); }

  void Place(ColliderId id, glm::vec3 position) { world.SetColliderPose(id, position, {1, 0, 0, 0}); }

  std::vector<TriggerEvent> Step() {
    world.Step(kDt);
    auto events = world.triggerEvents();
    return {events.begin(), events.end()};
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world.Step(kDt);
  }
};

}  // namespace engine::test

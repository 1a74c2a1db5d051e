#pragma once
// A headless world with the physics components registered, and shorthands for the objects the
// component tests place. Contacts are recorded by a component that logs every trigger hook.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_registration.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/wheel_collider.hpp"

namespace engine::test {

// Logs "<own object> enter <other object>" for every hook it gets, into its own list and a
// shared one (which shows the order across objects).
class ContactRecorder : public Component {
 public:
  std::vector<std::string>* shared = nullptr;
  std::vector<std::string> log;
  std::function<void(Collider&)> onEnter;

  void OnTriggerEnter(Collider& other) override {
    Add("enter", other);
    if (onEnter) onEnter(other);
  }
  void OnTriggerExit(Collider& other) override { Add("exit", other); }

 private:
  void Add(const char* what, Collider& other) {
    const std::string entry = gameObject().name + " " + what + " " + other.gameObject().name;
    log.push_back(entry);
    if (shared) shared->push_back(entry);
  }
};

struct ComponentWorld {
  ComponentWorld() { RegisterPhysicsTypes(); }

  World world;
  std::vector<std::string> contacts;  // every recorder's entries in hook order

  PhysicsSystem& physics() { return world.Service<PhysicsSystem>(); }

  GameObject& Object(const std::string& name, Vec3 position, Transform* parent = nullptr) {
    GameObject& o = world.CreateObject(name, parent);
    o.transform().SetPosition(position);
    return o;
  }
  BoxCollider& Box(GameObject& o, Vec3 size, bool trigger = false) {
    auto& box = o.AddComponent<BoxCollider>();
    box.size = size;
    box.isTrigger = trigger;
    return box;
  }
  // A floor whose top is at y = 0.
  GameObject& Floor(float size = 40.0f) {
    GameObject& o = Object("Floor", {0, -0.5f, 0});
    o.navigationStatic = true;
    Box(o, {size, 1, size});
    return o;
  }
  GameObject& Zone(const std::string& name, Vec3 position, Vec3 size = {2, 2, 2}) {
    GameObject& o = Object(name, position);
    Box(o, size, true);
    Record(o);
    return o;
  }
  ContactRecorder& Record(GameObject& o) {
    auto& r = o.AddComponent<ContactRecorder>();
    r.shared = &contacts;
    return r;
  }
  // A standing character, its feet at `feet`.
  CharacterController& Character(GameObject& o) {
    auto& cc = o.AddComponent<CharacterController>();
    cc.center = {0, 1, 0};
    return cc;
  }
  void Step(int frames = 1) { world.Step(frames); }
  float dt() const { return world.fixedStep; }
};

}  // namespace engine::test

// Physics: a crate with a rigid body falls through a trigger zone onto a floor. The zone's
// components hear OnTriggerEnter and OnTriggerExit; the floor stops the fall.
//
// Run: build/release/examples/example_physics_trigger
#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_registration.hpp"
#include "engine/physics/rigidbody.hpp"
#include "examples/example.hpp"

// Logs the trigger hooks of its object.
struct Doorbell : engine::Component {
  std::vector<std::string> log;
  void OnTriggerEnter(engine::Collider& other) override { log.push_back("enter " + other.gameObject().name); }
  void OnTriggerExit(engine::Collider& other) override { log.push_back("exit " + other.gameObject().name); }
};

int main() {
  engine::RegisterPhysicsTypes();
  engine::World world;

  engine::GameObject& floor = world.CreateObject("Floor");
  floor.transform().SetPosition({0, -0.5f, 0});  // top face at y = 0
  floor.AddComponent<engine::BoxCollider>().size = {20, 1, 20};

  engine::GameObject& zone = world.CreateObject("Zone");
  zone.transform().SetPosition({0, 3, 0});
  zone.AddComponent<engine::BoxCollider>().isTrigger = true;
  Doorbell& bell = zone.AddComponent<Doorbell>();

  engine::GameObject& crate = world.CreateObject("Crate");
  crate.transform().SetPosition({0, 6, 0});
  crate.AddComponent<engine::BoxCollider>();
  crate.AddComponent<engine::Rigidbody>();

  world.Advance(4.0);
  const float restingY = crate.transform().position().y;

  return example::Report({
      {"the zone hears the crate enter, then leave",
       bell.log == std::vector<std::string>{"enter Crate", "exit Crate"}},
      {"the crate comes to rest on the floor", restingY > 0.4f && restingY < 0.6f},
  });
}

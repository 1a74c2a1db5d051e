// Core: objects, components and their hooks. The world creates, starts and ticks a component; a
// destroy waits for the end of the frame, and a Ref to the component reads as none afterwards.
//
// Run: build/release/examples/example_core_objects
#include "engine/core/world.hpp"
#include "examples/example.hpp"

int gDestroys = 0;  // outlives the component it counts

// Turns its object a quarter turn a second, counting its hooks.
struct Spinner : engine::Component {
  int creates = 0, starts = 0, updates = 0;
  void OnCreate() override { ++creates; }
  void OnStart() override { ++starts; }
  void OnUpdate() override {
    ++updates;
    transform().SetLocalEulerAngles({0, 90.0f * static_cast<float>(world().time.time), 0});
  }
  void OnDestroy() override { ++gDestroys; }
};

int main() {
  engine::World world;  // headless: a manual clock moved by the fixed step

  engine::GameObject& table = world.CreateObject("Table");
  engine::GameObject& lamp = world.CreateObject("Lamp", &table.transform());
  lamp.transform().SetLocalPosition({0, 1, 0});
  table.transform().SetPosition({2, 0, 0});
  Spinner& spinner = lamp.AddComponent<Spinner>();  // the object is placed: OnCreate runs here
  const bool createdAtOnce = spinner.creates == 1;

  world.Step(10);
  const bool startedOnce = spinner.starts == 1 && spinner.updates == 10;
  const bool followsParent = lamp.transform().position() == engine::Vec3(2, 1, 0);
  const bool foundByPath = world.Find("Table/Lamp") == &lamp;

  engine::Ref<Spinner> ref(&spinner);
  world.Destroy(lamp);
  const bool liveUntilFrameEnds = ref && gDestroys == 0;
  world.Step();

  return example::Report({
      {"OnCreate runs inside AddComponent on a placed object", createdAtOnce},
      {"OnStart runs once, before the first of ten OnUpdates", startedOnce},
      {"a child's world position follows its parent", followsParent},
      {"objects are found by their path from the scene root", foundByPath},
      {"a destroyed object lives until the end of the frame", liveUntilFrameEnds},
      {"then OnDestroy has run and the Ref reads as none", gDestroys == 1 && !ref},
  });
}

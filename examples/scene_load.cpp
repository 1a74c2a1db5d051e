// Scenes: objects, components and references built from scene text. References are paths from
// the scene root, resolved once every object exists. A bad scene fails with one message naming
// the file, the place and the problem, and leaves nothing behind.
//
// Run: build/release/examples/example_scene_load
#include <string>

#include "engine/core/field_codec.hpp"
#include "engine/core/world.hpp"
#include "engine/scene/scene_loader.hpp"
#include "examples/example.hpp"

struct Lamp : engine::Component {
  float brightness = 1.0f;
  engine::Ref<engine::GameObject> switchObject;
  bool sawSwitchOnCreate = false;
  void OnCreate() override { sawSwitchOnCreate = static_cast<bool>(switchObject); }
};

int main() {
  engine::RegisterComponent<Lamp>("Lamp")
      .Field("brightness", &Lamp::brightness)
      .Field("switchObject", &Lamp::switchObject);
  engine::World world;

  const auto good = engine::LoadSceneText(world, R"({"objects": [
    {"name": "Room", "children": [
      {"name": "Lamp", "position": [0, 2, 0],
       "components": [{"type": "Lamp", "brightness": 0.5, "switchObject": "Room/Switch"}]},
      {"name": "Switch", "active": false}
    ]}
  ]})",
                                          "room.json");
  Lamp* lamp = good ? world.Find("Room/Lamp")->GetComponent<Lamp>() : nullptr;
  const size_t objects = world.objectCount();

  std::string error;
  const auto bad = engine::LoadSceneText(world, R"({"objects": [
    {"name": "Hall", "children": [{"name": "Chair", "components": [{"type": "Lamp", "brightness": "dim"}]}]}
  ]})",
                                         "hall.json", /*place=*/true, &error);
  world.Step();

  return example::Report({
      {"the scene loads", good && good->size() == 1},
      {"fields take the scene's values", lamp && lamp->brightness == 0.5f},
      {"a reference resolves before OnCreate, to an inactive object too",
       lamp && lamp->sawSwitchOnCreate && lamp->switchObject.Get() == world.Find("Room/Switch")},
      {"a bad value fails the load, naming the file", !bad && error.find("hall.json") != std::string::npos},
      {"a failed load leaves no object behind", world.objectCount() == objects && !world.Find("Hall")},
  });
}

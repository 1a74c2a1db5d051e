// Animation: an Animator plays a controller from assets/animators/<name>.json. A trigger
// changes its state (and the pose the renderer draws), and an event on the clip calls a
// registered operation on the object's components.
//
// Run: build/release/examples/example_anim_animator
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/anim/animator.hpp"
#include "engine/core/field_codec.hpp"
#include "engine/scene/asset_database.hpp"
#include "examples/example.hpp"

// Counts its calls, so the check can tell one event from a repeated one.
struct Chime : engine::Component {
  int rings = 0;
  void Ring() { ++rings; }
};

int main() {
  namespace fs = std::filesystem;
  // The process id keeps runs going on at the same time out of each other's folder.
  const fs::path assets = fs::temp_directory_path() / ("salon_example_anim_" + std::to_string(getpid()));
  fs::create_directories(assets / "animators");
  // The stream is a temporary, so the file is flushed and closed when this statement ends, before
  // SetController reads it.
  std::ofstream(assets / "animators" / "door.json") << R"({
    "parameters": [{"name": "Open", "type": "trigger"}],
    "entry": "Closed",
    "states": [
      {"name": "Closed", "pose": "idle", "clip": {"name": "closed", "duration": 1, "loop": true}},
      {"name": "Opening", "pose": "work", "clip": {"name": "opening", "duration": 0.5},
       "events": [{"time": 0.25, "operation": "Ring"}]}
    ],
    "transitions": [{"from": "Closed", "to": "Opening", "conditions": [{"trigger": "Open"}]}]
  })";
  // Must come before SetController, which is given only the name "door" and finds the file under
  // this root.
  engine::AssetDatabase::SetRoot(assets.string());
  engine::RegisterAnimTypes();
  // The name has to match the "operation" text in the controller's event.
  engine::RegisterComponent<Chime>("Chime").Op("Ring", &Chime::Ring);

  engine::World world;
  engine::GameObject& door = world.CreateObject("Door");
  Chime& chime = door.AddComponent<Chime>();
  engine::Animator& animator = door.AddComponent<engine::Animator>();
  const bool loaded = animator.SetController("door");

  world.Advance(1.0);
  // Taken now because the trigger below changes the pose; Closed has no events, so no ring is due
  // yet.
  const bool idleFirst = animator.pose() == "idle" && chime.rings == 0;
  animator.SetTrigger("Open");
  // One second is twice the 0.5 s clip, so it passes the event at 0.25 s and leaves time for a
  // wrong second ring to show.
  world.Advance(1.0);

  fs::remove_all(assets);
  return example::Report({
      {"the controller loads from the assets folder", loaded},
      {"the animator starts in the entry state", idleFirst},
      {"a trigger moves it to the next state and its pose",
       animator.state().stateName() == "Opening" && animator.pose() == "work"},
      {"the clip's event calls the registered operation once", chime.rings == 1},
  });
}

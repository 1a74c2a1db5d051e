// Routines: one coroutine on a component that waits for game time, then for a condition, then a
// frame. It runs up to its first wait when started and stops with its object.
//
// Run: build/release/examples/example_routine_waits
#include <vector>

#include "engine/core/world.hpp"
#include "examples/example.hpp"

struct Oven : engine::Component {
  bool doorOpen = false;
  std::vector<const char*> log;

  engine::Routine Bake() {
    log.push_back("in");
    co_await engine::WaitForSeconds{2.0};
    log.push_back("baked");
    co_await engine::WaitUntil{[this] { return doorOpen; }};
    co_await engine::NextFrame{};
    log.push_back("served");
    co_await engine::WaitForSeconds{60.0};  // cut short below
    log.push_back("never");
  }
  void OnStart() override { StartRoutine(Bake()); }
};

int main() {
  engine::World world;
  engine::GameObject& object = world.CreateObject("Oven");
  Oven& oven = object.AddComponent<Oven>();

  world.Step();  // OnStart: the routine runs to its first wait
  const bool ranToFirstWait = oven.log.size() == 1;
  world.Advance(1.9);
  const bool notBakedEarly = oven.log.size() == 1;
  world.Advance(0.2);
  const bool bakedOnTime = notBakedEarly && oven.log.size() == 2;
  world.Advance(5.0);
  const bool waitsForDoor = oven.log.size() == 2;
  oven.doorOpen = true;
  world.Step(2);  // the condition holds in the first, the frame wait ends in the second
  const bool served = oven.log.size() == 3;
  const size_t running = world.scheduler().routineCount();
  object.SetActive(false);  // stops the routines the object's components run

  return example::Report({
      {"a started routine runs at once up to its first wait", ranToFirstWait},
      {"WaitForSeconds resumes after two seconds of game time, not before", bakedOnTime},
      {"WaitUntil holds the routine until its condition is true", waitsForDoor},
      {"NextFrame waits exactly one more frame", served},
      {"deactivating the object stops its routine", running == 1 && world.scheduler().routineCount() == 0},
  });
}

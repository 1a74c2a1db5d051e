#pragma once
// A structure that puts itself together: on Build its children appear one after another, each
// dropping from `maxHeight` above its place back into it. Drops overlap when a drop lasts longer
// than the interval; building again lifts every child again from wherever it stands. Show puts
// every child in its place at once, with no drop: a structure bought in an earlier session.
// Bought from somewhere it cannot be seen (an office whose camera looks elsewhere), a structure
// with a `showCamera` has it live for `showTime` seconds of its build, so the player sees it rise.
#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/routine/routine.hpp"

namespace engine {
class VirtualCamera;
}

namespace game {

class Constructor : public engine::Component {
 public:
  struct Stats {
    float tweenDuration = 0;
    float buildInterval = 0;
    float maxHeight = 0;
  };

  Stats stats;
  engine::Ref<engine::VirtualCamera> showCamera;  // none: the build is not shown
  float showTime = 0.0f;

  void Build();
  void Show();
  // Taking a structure down has no look yet.
  void UnBuild() {}

 private:
  engine::Routine BuildRoutine();
  engine::Routine ShowRoutine();
  engine::RoutineHandle showRoutine_;
};

// Registers Constructor and its stats with the engine; register_build_types.cpp calls it.
void RegisterConstructorTypes();

}  // namespace game

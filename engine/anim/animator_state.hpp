#pragma once
// AnimatorState: one running instance of an AnimatorController (one per animated object).
//
// What it guarantees. Advance(dt) first takes the transition that holds now (any-state
// transitions before the current state's own, each list in file order; the triggers it tested
// are consumed), then moves the clip's playhead and reports, in time order, every event whose
// time the playhead crossed in this step. Each event fires once per pass of its clip: an event
// at time 0 fires when the state is entered, and on a looping clip at every wrap; an event at
// the clip's end fires when the playhead reaches the end; a state left in the step that entered
// it still fires its time-0 events. At most one transition is taken per moment of clip time, so
// a transition whose conditions already hold on entry waits for the next step; but an exit-time
// transition fires at the exact moment its time is reached, and the rest of the step plays on in the next
// state, so a long frame neither drops the end event of a clip nor the start event of the next one. A trigger
// stays set until a transition that tests it fires (or ResetTrigger, or a controller swap). The same inputs
// always give the same events: no clock is read here.
//
// What it assumes. The controller outlives the instance (controllers live in the asset cache
// for the whole game) and is immutable; fired events point into it. Frames are short: a
// step that spans more than kMaxPassesPerStep passes of a looping clip reports only the events
// of its last kMaxPassesPerStep clip lengths, and at most kMaxTransitionsPerStep transitions run in one step,
// so a badly made cycle of very short clips cannot hang the frame.
//
// The algorithm. The playhead is kept unwrapped in seconds since the state was entered (a
// looping clip just keeps counting), so "crossed this step" is the window (before, after] and an
// event at clip time e of a looping clip sits at e + k x duration for every pass k. The first
// window after entering a state is closed at 0, which is how time-0 events fire on entry. A step
// is cut at the next exit-time boundary of the current state, if it falls inside, so the
// transition is tested exactly there.
//
// The data. Parameter values in a flat vector parallel to the controller's parameters; the
// current and previous state indices, the unwrapped playhead and the crossfade clock.
//
// Example:
//   AnimatorState anim(controller.get());
//   anim.SetFloat("speed", 0.8f);
//   std::vector<AnimEventFire> fired;
//   anim.Advance(time.deltaTime, fired);   // then call each fired operation by name
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.hpp"

namespace engine {

struct AnimEventFire {
  const AnimEvent* event = nullptr;  // points into the controller
  int state = -1;                    // the state whose clip fired it
  double stateTime = 0;              // unwrapped seconds in that state at which it fired

  const std::string& operation() const { return event->operation; }
  const AnimEventArg& argument() const { return event->argument; }
};

class AnimatorState {
 public:
  static constexpr int kMaxPassesPerStep = 8;
  static constexpr int kMaxTransitionsPerStep = 8;

  AnimatorState() = default;
  explicit AnimatorState(const AnimatorController* controller) { SetController(controller); }

  // Starts the new controller in its entry state, at time 0 (its time-0 events fire in the next
  // Advance). Float, bool and int values carry over to parameters of the same name and type, so
  // a character that swaps controllers mid-stride keeps walking; every other parameter takes its
  // default, and triggers are cleared: a pending trigger was meant for the old state machine.
  // Setting the controller already playing changes nothing; null stops the animator.
  void SetController(const AnimatorController* controller);
  // Back to the entry state with every parameter at its default, as a freshly set controller.
  void Restart();
  const AnimatorController* controller() const { return controller_; }

  // Setters return false (and change nothing) for an unknown name or a parameter of another
  // type; getters then return the type's zero.
  bool SetFloat(std::string_view name, float value);
  bool SetBool(std::string_view name, bool value);
  bool SetInt(std::string_view name, int value);
  bool SetTrigger(std::string_view name);
  bool ResetTrigger(std::string_view name);
  float GetFloat(std::string_view name) const;
  bool GetBool(std::string_view name) const;
  int GetInt(std::string_view name) const;
  bool IsTriggerSet(std::string_view name) const;

  // Appends this step's events to `outEvents` (which it does not clear). dt is game seconds.
  void Advance(float dt, std::vector<AnimEventFire>& outEvents);

  int stateIndex() const { return state_; }   // -1 without a controller
  const AnimStateDef* state() const;          // null without a controller
  std::string_view stateName() const;         // "" without a controller
  std::string_view pose() const;              // "" without a controller
  double stateTime() const { return time_; }  // unwrapped seconds in the state
  float clipTime() const;                     // seconds into the current pass
  float normalizedTime() const;               // stateTime / duration; 2.25 = a quarter into pass 3
  float playbackRate() const;                 // clip seconds per game second now

  // Crossfade for the renderer: the pose being left and the weight of the current one, which
  // rises from 0 to 1 over the blend of the last transition (1 at once without a blend).
  std::string_view previousPose() const;
  float blendWeight() const;

 private:
  struct Value {
    float f = 0;
    int i = 0;
    bool b = false;  // bool value or trigger set
  };

  int Find(std::string_view name, AnimParamType type) const;
  // One field of the named parameter's value, if it has that type (else nothing set, zero read).
  template <class T>
  bool Write(std::string_view name, AnimParamType type, T Value::*field, T value);
  template <class T>
  T Read(std::string_view name, AnimParamType type, T Value::*field) const;
  bool Holds(const AnimTransition& t) const;
  const AnimTransition* FindTransition() const;
  void Take(const AnimTransition& t);
  double NextExitBoundary() const;
  void Emit(double from, double to, std::vector<AnimEventFire>& out) const;

  const AnimatorController* controller_ = nullptr;
  std::vector<Value> values_;
  std::vector<Value> spareValues_;  // the next controller's values while they are built
  int state_ = -1;
  int previousState_ = -1;
  double time_ = 0;
  bool entryWindowOpen_ = false;  // the next window includes its start: time-0 events are due
  float blendDuration_ = 0;
  double blendElapsed_ = 0;
};

}  // namespace engine

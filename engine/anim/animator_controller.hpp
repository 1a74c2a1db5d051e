#pragma once
// Animator controllers: the immutable state-machine data behind every animated object.
//
// What it guarantees. A controller that loads is consistent: every transition names states that
// exist, every condition names a declared parameter whose type suits the test, every event lies
// on its clip, every clip has a positive duration, the entry state exists. Anything else fails
// the load with one message that names the file, the JSON path and the problem ("customer.json:
// transitions[2].to: unknown state \"Wlak\""); nothing half-built is handed out.
//
// What it assumes. Controllers are small (a handful of parameters, states and transitions),
// loaded once and shared by every animator that plays them. They never change after loading, so
// runtime instances (AnimatorState) keep plain pointers into them for as long as they live.
//
// The algorithm. One pass over the parsed JSON with the JSON path carried along for messages:
// parameters, then states, then transitions. Names are resolved to indices here so the per-frame
// code compares no strings except in the by-name parameter setters.
//
// The data. Flat vectors: parameters, states (events sorted by time, the indices of the
// transitions that leave the state in file order), transitions, and the indices of those that
// leave any state. Any-state transitions are tried before the current state's own.
//
// File format (assets/animators/<name>.json; the controller's name is the file's stem):
//   {
//     "parameters": [ {"name": "speed", "type": "float", "default": 0},
//                     {"name": "Sit", "type": "trigger"} ],          // float | bool | int | trigger
//     "entry": "Idle",
//     "states": [
//       {"name": "Idle", "pose": "idle", "clip": {"name": "idle", "duration": 2.0, "loop": true}},
//       {"name": "Walk", "pose": "walk", "clip": {"name": "walk", "duration": 0.8, "loop": true},
//        "speed": 1.0, "speedParameter": "speed",                    // rate = speed x max(0, param)
//        "events": [ {"time": 0.1, "operation": "SpawnParticleLeft"},
//                    {"time": 0.5, "operation": "Step", "argument": 2} ]}  // int, number or string
//     ],
//     "transitions": [
//       {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "speed", "greater": 0.1}],
//        "blend": 0.15},
//       {"from": "Work", "to": "Idle", "exitTime": 1.0},               // normalized time reached
//       {"from": "AnyState", "to": "Sit", "conditions": [{"trigger": "Sit"}], "toSelf": true}
//     ]
//   }
// Conditions: {"trigger": T}; {"parameter": P, "greater": x} or "less" (float or int P);
// {"parameter": P, "equals": v} (bool or int P). All conditions of a transition must hold.
// Exit time is in units of the clip's duration and counts passes of a looping clip (2.0 = the
// end of the second pass); on a clip that does not loop it may not exceed 1. "toSelf" lets an
// any-state transition restart the state it leads to; without it, it waits while that state
// plays. "blend" is a crossfade length in seconds, for the renderer only.
// Unknown fields are load errors, like everywhere else in our data.
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

enum class AnimParamType { Float, Bool, Int, Trigger };

struct AnimParameter {
  std::string name;
  AnimParamType type = AnimParamType::Float;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

// None, or the fixed argument an event hands to the operation it calls.
using AnimEventArg = std::variant<std::monostate, int, float, std::string>;

struct AnimEvent {
  float time = 0;  // seconds into the clip, 0 to the clip's duration
  std::string operation;
  AnimEventArg argument;
};

struct AnimClip {
  std::string name;
  float duration = 1;  // seconds, > 0
  bool loop = false;
};

struct AnimStateDef {
  std::string name;
  std::string pose;  // how the renderer poses a primitive character: "idle", "walk", "sit", ...
  AnimClip clip;
  float speed = 1;                // playback rate multiplier, >= 0
  int speedParameter = -1;        // float parameter that also multiplies the rate, or -1
  std::vector<AnimEvent> events;  // sorted by time; equal times keep file order
  std::vector<int> transitions;   // indices into AnimatorController::transitions(), file order
};

enum class AnimConditionKind { Trigger, Greater, Less, BoolEquals, IntEquals };

struct AnimCondition {
  AnimConditionKind kind = AnimConditionKind::Trigger;
  int parameter = -1;
  float threshold = 0;     // Greater, Less; compared in float, as the values are set
  int intValue = 0;        // IntEquals
  bool boolValue = false;  // BoolEquals
};

struct AnimTransition {
  static constexpr int kAnyState = -1;
  int from = kAnyState;
  int to = 0;
  std::vector<AnimCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;       // normalized; only when hasExitTime
  float blendDuration = 0;  // seconds, information for the renderer
  bool toSelf = false;      // any-state transitions only
};

class AnimatorController {
 public:
  // Reads and checks one controller file. Null on failure, with "<file>: <json path>: <problem>"
  // in `error`.
  static std::shared_ptr<const AnimatorController> Load(const std::string& filePath,
                                                        std::string* error = nullptr);
  // Same from text in memory; `sourceName` stands for the file in messages and names the
  // controller by its stem.
  static std::shared_ptr<const AnimatorController> Parse(const std::string& jsonText,
                                                         const std::string& sourceName,
                                                         std::string* error = nullptr);

  const std::string& name() const { return name_; }
  const std::vector<AnimParameter>& parameters() const { return parameters_; }
  const std::vector<AnimStateDef>& states() const { return states_; }
  const std::vector<AnimTransition>& transitions() const { return transitions_; }
  const std::vector<int>& anyStateTransitions() const { return anyStateTransitions_; }
  int entryState() const { return entryState_; }

  int FindParameter(std::string_view name) const;  // -1 when absent
  int FindState(std::string_view name) const;      // -1 when absent

 private:
  friend class AnimatorControllerBuilder;
  std::string name_;
  std::vector<AnimParameter> parameters_;
  std::vector<AnimStateDef> states_;
  std::vector<AnimTransition> transitions_;
  std::vector<int> anyStateTransitions_;
  int entryState_ = 0;
};

}  // namespace engine

/*
 * Plays one state machine over time: it swaps controllers, stores parameter values by name and
 * moves a playhead while collecting the events it passes. Advance drives this in rounds: take a
 * transition that holds, run the playhead to the next exit time or the end of the step, report the
 * events passed, then repeat with the time left. The helpers share time_, the unwrapped playhead,
 * and entryWindowOpen_, which stays set until the first window after entry is emitted. Without a
 * controller, parameter setters fail and Advance does nothing.
 */
#include "engine/anim/animator_state.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {
// Larger than any finite target, so a state with no exit time ahead never cuts the step.
constexpr double kNever = std::numeric_limits<double>::infinity();
}

void AnimatorState::SetController(const AnimatorController* controller) {
  if (controller == controller_) return;
  // Built in the spare list and swapped in: both lists keep their storage, so the controller
  // swaps of a busy scene (customers carried, seated, let go) stop allocating once warm.
  std::vector<Value>& values = spareValues_;
  values.clear();
  if (controller) {
    values.reserve(controller->parameters().size());
    for (const AnimParameter& p : controller->parameters()) {
      Value v;
      v.f = p.defaultFloat;
      v.i = p.defaultInt;
      v.b = p.defaultBool;
      // Find still searches the old controller here, so controller_ and values_ may be replaced
      // only after this loop. Matching by name and type lets a value move to another index, while
      // a float "speed" does not fill an int "speed".
      int old = p.type == AnimParamType::Trigger ? -1 : Find(p.name, p.type);
      if (old >= 0) v = values_[old];
      values.push_back(v);
    }
  }
  controller_ = controller;
  values_.swap(values);
  state_ = controller ? controller->entryState() : -1;
  previousState_ = -1;
  time_ = 0;
  entryWindowOpen_ = controller != nullptr;
  blendDuration_ = 0;
  blendElapsed_ = 0;
}

// SetController returns early for the controller it already holds, so the pointer must be cleared
// before it is called again.
void AnimatorState::Restart() {
  const AnimatorController* controller = controller_;
  controller_ = nullptr;  // so no parameter value carries over
  values_.clear();
  SetController(controller);
}

int AnimatorState::Find(std::string_view name, AnimParamType type) const {
  if (!controller_) return -1;
  int index = controller_->FindParameter(name);
  if (index < 0 || controller_->parameters()[index].type != type) return -1;
  return index;
}

template <class T>
bool AnimatorState::Write(std::string_view name, AnimParamType type, T Value::*field, T value) {
  const int i = Find(name, type);
  if (i < 0) return false;
  values_[i].*field = value;
  return true;
}

bool AnimatorState::SetFloat(std::string_view name, float value) {
  return Write(name, AnimParamType::Float, &Value::f, value);
}

bool AnimatorState::SetBool(std::string_view name, bool value) {
  return Write(name, AnimParamType::Bool, &Value::b, value);
}

bool AnimatorState::SetInt(std::string_view name, int value) {
  return Write(name, AnimParamType::Int, &Value::i, value);
}

bool AnimatorState::SetTrigger(std::string_view name) {
  return Write(name, AnimParamType::Trigger, &Value::b, true);
}

bool AnimatorState::ResetTrigger(std::string_view name) {
  return Write(name, AnimParamType::Trigger, &Value::b, false);
}

template <class T>
T AnimatorState::Read(std::string_view name, AnimParamType type, T Value::*field) const {
  const int i = Find(name, type);
  return i < 0 ? T{} : values_[i].*field;
}

float AnimatorState::GetFloat(std::string_view name) const {
  return Read(name, AnimParamType::Float, &Value::f);
}
bool AnimatorState::GetBool(std::string_view name) const {
  return Read(name, AnimParamType::Bool, &Value::b);
}
int AnimatorState::GetInt(std::string_view name) const { return Read(name, AnimParamType::Int, &Value::i); }
bool AnimatorState::IsTriggerSet(std::string_view name) const {
  return Read(name, AnimParamType::Trigger, &Value::b);
}

const AnimStateDef* AnimatorState::state() const {
  return controller_ ? &controller_->states()[state_] : nullptr;
}

std::string_view AnimatorState::stateName() const {
  return controller_ ? std::string_view(state()->name) : std::string_view();
}

std::string_view AnimatorState::pose() const {
  return controller_ ? std::string_view(state()->pose) : std::string_view();
}

std::string_view AnimatorState::previousPose() const {
  // Before the first transition no pose is being left, so both sides of the crossfade are the
  // current one.
  if (!controller_ || previousState_ < 0) return pose();
  return controller_->states()[previousState_].pose;
}

float AnimatorState::blendWeight() const {
  // Also keeps zero out of the division below. With a 0.15 s blend, 0.06 s elapsed gives a weight
  // of 0.4.
  if (blendDuration_ <= 0) return 1.0f;
  return float(std::min(1.0, blendElapsed_ / blendDuration_));
}

float AnimatorState::clipTime() const {
  const AnimStateDef* s = state();
  if (!s) return 0;
  if (!s->clip.loop) return float(time_);
  // The exact end of a pass reads as 0: on a 2 s loop, a playhead at 4.0 gives 0 and one at 4.5
  // gives 0.5.
  return float(std::fmod(time_, double(s->clip.duration)));
}

float AnimatorState::normalizedTime() const {
  const AnimStateDef* s = state();
  return s ? float(time_ / s->clip.duration) : 0.0f;
}

float AnimatorState::playbackRate() const {
  const AnimStateDef* s = state();
  if (!s) return 0;
  float rate = s->speed;
  // A NaN parameter also becomes 0, because std::max keeps its first argument when the comparison
  // is false. Emit relies on a playhead that does not run backwards.
  if (s->speedParameter >= 0) rate *= std::max(0.0f, values_[s->speedParameter].f);
  return std::isfinite(rate) ? rate : 0.0f;
}

bool AnimatorState::Holds(const AnimTransition& t) const {
  if (t.from == AnimTransition::kAnyState && t.to == state_ && !t.toSelf) return false;
  // Exit time 2.0 on a 0.8 s loop holds from 1.6 s onwards, not just at that moment. Keep this
  // product identical to the one in NextExitBoundary, so that a playhead cut at the boundary
  // passes the test.
  if (t.hasExitTime && time_ < double(t.exitTime) * state()->clip.duration) return false;
  for (const AnimCondition& c : t.conditions) {
    const Value& v = values_[c.parameter];
    bool isInt = controller_->parameters()[c.parameter].type == AnimParamType::Int;
    float number = isInt ? float(v.i) : v.f;
    bool ok = false;
    switch (c.kind) {
      case AnimConditionKind::Trigger:
        ok = v.b;
        break;
      case AnimConditionKind::Greater:
        ok = number > c.threshold;
        break;
      case AnimConditionKind::Less:
        ok = number < c.threshold;
        break;
      case AnimConditionKind::BoolEquals:
        ok = v.b == c.boolValue;
        break;
      case AnimConditionKind::IntEquals:
        ok = v.i == c.intValue;
        break;
    }
    if (!ok) return false;
  }
  return true;
}

const AnimTransition* AnimatorState::FindTransition() const {
  const auto& all = controller_->transitions();
  for (int i : controller_->anyStateTransitions()) {
    if (Holds(all[i])) return &all[i];
  }
  for (int i : state()->transitions) {
    if (Holds(all[i])) return &all[i];
  }
  return nullptr;
}

void AnimatorState::Take(const AnimTransition& t) {
  for (const AnimCondition& c : t.conditions) {
    if (c.kind == AnimConditionKind::Trigger) values_[c.parameter].b = false;
  }
  previousState_ = state_;
  state_ = t.to;
  time_ = 0;
  entryWindowOpen_ = true;
  blendDuration_ = t.blendDuration;
  blendElapsed_ = 0;
}

double AnimatorState::NextExitBoundary() const {
  double next = kNever;
  double duration = state()->clip.duration;
  for (int i : state()->transitions) {
    const AnimTransition& t = controller_->transitions()[i];
    if (!t.hasExitTime) continue;
    double at = double(t.exitTime) * duration;
    // Strictly later than the playhead: a boundary already reached, whose other conditions fail,
    // would otherwise be found again and use up rounds without moving.
    if (at > time_) next = std::min(next, at);
  }
  return next;
}

// Reports the events whose instants lie in (from, to], or [from, to] right after entry.
void AnimatorState::Emit(double from, double to, std::vector<AnimEventFire>& out) const {
  const AnimStateDef& s = *state();
  if (s.events.empty()) return;
  bool open = entryWindowOpen_;
  // Leaving the start out keeps an event on the seam of two steps from firing twice: with (0, 0.5]
  // and then (0.5, 0.9], an event at 0.5 fires in the first.
  auto inWindow = [&](double at) { return (at > from || (open && at == from)) && at <= to; };
  if (!s.clip.loop) {
    for (const AnimEvent& e : s.events) {
      if (inWindow(e.time)) out.push_back({&e, state_, e.time});
    }
    return;
  }
  double d = s.clip.duration;
  // A stall reports only its last kMaxPassesPerStep clip lengths: each event then fires exactly
  // that many times.
  double capped = to - kMaxPassesPerStep * d;
  if (capped > from) {
    from = capped;
    // The window no longer starts at entry. With the flag left set, an event exactly on the new
    // start would fire a ninth time.
    open = false;
  }
  // Pass k holds instants k*d + e for e in [0, d]; passes before floor(from/d) end at or before
  // `from`, passes after floor(to/d) start after `to`.
  double firstPass = std::max(0.0, std::floor(from / d));
  double lastPass = std::floor(to / d);
  // With d = 2, an event at 0.5 and the window (1.5, 4.75], passes 0 to 2 give 0.5, 2.5 and 4.5,
  // and the last two fire.
  for (double k = firstPass; k <= lastPass; k += 1) {
    for (const AnimEvent& e : s.events) {
      double at = k * d + e.time;
      if (inWindow(at)) out.push_back({&e, state_, at});
    }
  }
}

void AnimatorState::Advance(float dt, std::vector<AnimEventFire>& outEvents) {
  if (!controller_) return;
  // A negative or non-finite dt becomes an empty step, which can still take a transition and fire
  // time-0 events.
  double remaining = std::isfinite(dt) ? std::max(0.0, double(dt)) : 0.0;
  // A round may end at a boundary without a transition following, and it still counts. The ninth
  // round neither tests nor cuts, so it plays out the remaining time and ends the loop.
  for (int hop = 0;; ++hop) {
    bool mayTransition = hop < kMaxTransitionsPerStep;
    if (mayTransition) {
      if (const AnimTransition* t = FindTransition()) {
        // A state left the instant it was entered still passed its time 0.
        if (entryWindowOpen_) Emit(time_, time_, outEvents);
        Take(*t);
      }
    }
    const AnimStateDef& s = *state();
    double rate = playbackRate();
    double target = time_ + remaining * rate;
    if (!s.clip.loop) target = std::min(target, double(s.clip.duration));
    double boundary = mayTransition ? NextExitBoundary() : kNever;
    bool cut = boundary <= target;
    double next = cut ? boundary : target;
    // A cut means the boundary lies past time_ but within target, so rate is above 0 here. Clip
    // time is turned back into step time: 0.1 s of clip at rate 2 spends 0.05 s. The blend clock
    // adds this value, so crossfades ignore the playback rate.
    double spent = cut ? (boundary - time_) / rate : remaining;
    Emit(time_, next, outEvents);
    entryWindowOpen_ = false;
    time_ = next;
    blendElapsed_ += spent;
    remaining = std::max(0.0, remaining - spent);
    if (!cut) break;
  }
}

}  // namespace engine

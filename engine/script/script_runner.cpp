/*
 * Plays a parsed script into a running world during the Input phase of each frame. OnPhase starts
 * the clock, then passes the due steps to Run, which finds the object or component a step names
 * and acts on it or records a read. A failure sets the error text and comes back as false, which
 * OnPhase turns into the end of the run. `next_` marks the progress through the sorted steps, and
 * moving it to the end finishes the script.
 */
#include "engine/script/script_runner.hpp"

#include "engine/core/field_codec.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/scene/asset_database.hpp"
#include "engine/script/place_object.hpp"

namespace engine {

namespace {

// Frame times are sums of float steps: 80 steps of 1/80 s may add up to a hair under 1 s.
constexpr double kTimeSlack = 1e-6;

Json PositionJson(Vec3 p) { return Json::array({p.x, p.y, p.z}); }

}  // namespace

ScriptRunner::ScriptRunner(World& world) : WorldService(world) {}

Input& ScriptRunner::input() { return world().Service<Input>(); }

// Resets progress and results but not the clock: a script set after the clock has started counts
// from the same origin, so its steps whose time has passed run together in the next Input phase.
void ScriptRunner::SetScript(Script script) {
  script_ = std::move(script);
  next_ = 0;
  error_.clear();
  reads_.clear();
}

double ScriptRunner::sceneTime() const {
  return clockStarted_ ? world().time.unscaledTime - clockOrigin_ : 0.0;
}

void ScriptRunner::OnPhase(FramePhase phase) {
  if (phase != FramePhase::Input) return;
  if (!clockStarted_) {
    // Until the clock starts no step runs. The frame that starts it goes on to the loop below, so
    // steps at 0 run in that same frame.
    if (sceneActive_ && !sceneActive_(world())) return;
    clockStarted_ = true;
    clockOrigin_ = world().time.unscaledTime;
  }
  const double now = sceneTime() + kTimeSlack;
  while (next_ < script_.steps.size() && script_.steps[next_].at <= now) {
    const ScriptStep& step = script_.steps[next_++];
    if (!Run(step)) {
      next_ = script_.steps.size();
      // Ended as a closed window ends it, focus loss first: the game saves what was played.
      world().PostFocus(false);
      world().RequestQuit();
      return;
    }
    if (step.action == ScriptAction::Quit) {
      // Drops whatever is sorted after the quit, even steps due in this frame; Run has already
      // posted the focus loss and the quit.
      next_ = script_.steps.size();
      return;
    }
  }
}

bool ScriptRunner::Fail(const ScriptStep& step, const std::string& problem) {
  return Stop(StepLabel(script_, step) + ": " + problem);
}

// The first failing step ends the script, so this runs once per script.
bool ScriptRunner::Stop(std::string message) {
  error_ = std::move(message);
  LogErrorText(error_);
  return false;
}

// A null result has already been reported through Fail, so callers just return false; reporting
// again would overwrite the message and log twice.
GameObject* ScriptRunner::FindObject(const ScriptStep& step) {
  GameObject* go = world().Find(step.target.object);
  if (!go) Fail(step, "no object '" + step.target.object + "'");
  return go;
}

Component* ScriptRunner::FindComponent(const ScriptStep& step) {
  GameObject* go = FindObject(step);
  if (!go) return nullptr;
  // The registered name must match exactly, and the first match wins when an object has two
  // components of the type.
  for (const auto& c : go->components()) {
    const TypeInfo* info = Registry::TypeOf(*c);
    if (info && info->name == step.target.type) return c.get();
  }
  Fail(step, "object '" + step.target.object + "' has no component " + step.target.type);
  return nullptr;
}

bool ScriptRunner::Run(const ScriptStep& step) {
  switch (step.action) {
    case ScriptAction::Joystick:
      input().SetScriptedJoystick(step.point);
      return true;
    case ScriptAction::Key:
      input().TapKey(step.name);
      return true;
    case ScriptAction::PointerPress:
      input().PressPointer(step.point);
      return true;
    case ScriptAction::PointerRelease:
      if (step.hasPoint)
        input().ReleasePointer(step.point);
      else
        input().ReleasePointer();
      return true;
    case ScriptAction::Focus:
      world().PostFocus(step.flag);
      return true;
    case ScriptAction::Quit:
      world().PostFocus(false);
      world().RequestQuit();
      return true;
    case ScriptAction::Place: {
      GameObject* go = FindObject(step);
      if (!go) return false;
      PlaceObject(*go, step.position);
      return true;
    }
    case ScriptAction::Invoke: {
      Component* c = FindComponent(step);
      if (!c) return false;
      if (!Registry::Invoke(*c, step.name, step.arg))
        return Fail(step, step.target.type + " has no operation '" + step.name + "'");
      return true;
    }
    case ScriptAction::Set: {
      Component* c = FindComponent(step);
      if (!c) return false;
      LoadContext ctx;
      // The target named too: a value refused at "/value" alone would not say which field.
      ctx.file = StepLabel(script_, step) + ": " + step.target.text;
      ctx.world = &world();
      ctx.resolveNow = true;  // a reference names an object of the running scene
      ctx.loadAsset = AssetDatabase::LoadForField;
      ctx.Push("value");
      try {
        WriteField(*c, step.target.member, step.value, ctx);
      } catch (const LoadError& e) {
        return Stop(e.what());  // the codec's message already names the step and the path
      }
      return true;
    }
    case ScriptAction::Read: {
      // Joins `reads_` only once its value is there, so a failed read leaves no entry.
      ScriptRead read{step.at, step.target.text, nullptr};
      if (step.target.type.empty()) {
        GameObject* go = FindObject(step);
        if (!go) return false;
        read.value = step.target.member == "active" ? Json(go->activeInHierarchy())
                                                    : PositionJson(go->transform().position());
      } else {
        Component* c = FindComponent(step);
        if (!c) return false;
        try {
          read.value = ReadField(*c, step.target.member);
        } catch (const LoadError& e) {
          // ReadField gets no context with the step's label, so Fail puts it in front here, unlike
          // in the Set case.
          return Fail(step, e.what());
        }
      }
      reads_.push_back(std::move(read));
      return true;
    }
  }
  // Reached only by a value outside the enum, since each case above returns.
  return Fail(step, "unknown action");
}

}  // namespace engine

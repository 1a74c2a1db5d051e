#include "engine/core/component.hpp"

#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"

namespace engine {

const std::string& Component::name() const { return owner_->name; }

std::string Component::TypeName() const {
  const TypeInfo* info = Registry::TypeOf(*this);
  return info ? info->name : std::string(typeid(*this).name());
}

bool Component::isDestroyQueued() const { return destroyQueued_ || dying_ || owner_->isDestroyQueued(); }

void Component::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  World& w = world();
  if (!owner_->placed_ || !created_ || dying_) return;
  // A component queued for destroy is not enabled again, but disabling it still reaches it.
  if (value) {
    if (owner_->activeInHierarchy_ && !destroyQueued_) w.ActivateComponent(*this);
  } else {
    w.DeactivateComponent(*this);
  }
}

RoutineHandle Component::StartRoutine(Routine routine) {
  // A host that is not active cannot run routines, as with any stopped host.
  if (!owner_->activeInHierarchy_ || dying_) return {};
  return world().scheduler().Start(objectId(), &routineCount_, std::move(routine));
}

void Component::StopRoutine(RoutineHandle& handle) {
  world().scheduler().Stop(handle);
  handle = {};
}

void Component::StopAllRoutines() {
  if (routineCount_ > 0) world().scheduler().StopHost(objectId());
}

bool Component::IsRoutineRunning(RoutineHandle handle) const { return world().scheduler().IsRunning(handle); }

}  // namespace engine

#include "engine/routine/routine.hpp"

#include <algorithm>
#include <cassert>

#include <spdlog/spdlog.h>

#include "engine/core/assert.hpp"

namespace engine {

namespace {
Scheduler* gCurrent = nullptr;
// Floating game time sums 1/80 steps; without a little slack a 1 s wait would wake a frame late.
constexpr double kTimeSlack = 1e-7;
}  // namespace

Scheduler* Scheduler::Current() { return gCurrent; }

namespace {
// The scheduler an awaitable must talk to; waits and delays outside a world's frame have none.
Scheduler& Running() {
  Scheduler* s = Scheduler::Current();
  ENGINE_ASSERT(s != nullptr,
                "a routine or delay waited with no scheduler running: start routines with StartRoutine on a "
                "component of a live world, and keep the world alive while they run");
  return *s;
}
}  // namespace
void Scheduler::SetCurrent(Scheduler* s) { gCurrent = s; }

void NextFrame::await_suspend(Routine::Handle h) const {
  auto& p = h.promise();
  p.wait = WaitKind::Frame;
  p.waitFrame = Running().clocks().frame;
}

void WaitForSeconds::await_suspend(Routine::Handle h) const {
  auto& p = h.promise();
  p.wait = WaitKind::GameSeconds;
  p.waitStart = Running().clocks().gameTime;
  p.waitSeconds = seconds;
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
  auto& p = h.promise();
  p.wait = WaitKind::RealSeconds;
  p.waitStart = Running().clocks().realTime;
  p.waitSeconds = seconds;
}

void WaitUntil::await_suspend(Routine::Handle h) {
  auto& p = h.promise();
  p.wait = WaitKind::Condition;
  p.condition = std::move(condition);
  p.conditionNegated = false;
}

// The caller's condition is kept as it is and read negated: wrapping it in another function
// would cost an allocation at every wait.
void WaitWhile::await_suspend(Routine::Handle h) {
  auto& p = h.promise();
  p.wait = WaitKind::Condition;
  p.condition = std::move(condition);
  p.conditionNegated = true;
}

bool WaitRoutine::await_ready() const noexcept {
  return !Scheduler::Current() || !Scheduler::Current()->IsRunning(routine);
}

void WaitRoutine::await_suspend(Routine::Handle h) const {
  auto& p = h.promise();
  p.wait = WaitKind::Routine;
  p.awaited = routine;
}

void Async::promise_type::unhandled_exception() noexcept {
  try {
    throw;
  } catch (const std::exception& e) {
    spdlog::error("asynchronous method failed: {}", e.what());
  } catch (...) {
    spdlog::error("asynchronous method failed");
  }
}

void Delay::await_suspend(std::coroutine_handle<Async::promise_type> h) const {
  Running().ScheduleDelay(h, milliseconds);
}

Scheduler::Scheduler() {
  slots_.resize(1);  // index 0 is the "no routine" handle
  order_.reserve(256);
  delays_.reserve(64);
  dueDelays_.reserve(64);
}

Scheduler::~Scheduler() {
  Clear();
  if (gCurrent == this) gCurrent = nullptr;
}

void Scheduler::Clear() {
  for (uint32_t i = 1; i < slots_.size(); ++i)
    if (slots_[i].live) Finish(i);
  order_.clear();
  for (auto& d : delays_) d.handle.destroy();
  delays_.clear();
}

RoutineHandle Scheduler::Start(ObjectId host, int* hostCount, Routine routine) {
  Routine::Handle h = routine.Release();
  if (!h) return {};
  uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.push_back({});
    // Every slot may come back to the free list at once; growing it here, where a new slot is
    // made anyway, keeps the end of a routine from allocating in a warm frame.
    freeSlots_.reserve(slots_.capacity());
  }
  Slot& s = slots_[index];
  s.handle = h;
  s.host = host;
  s.hostCount = hostCount;
  s.live = true;
  s.running = false;
  s.stopRequested = false;
  if (hostCount) ++*hostCount;
  ++live_;
  const RoutineHandle handle{index, s.generation};
  order_.push_back(handle);
  Resume(index);
  return handle;
}

bool Scheduler::IsRunning(RoutineHandle handle) const {
  if (handle.index == 0 || handle.index >= slots_.size()) return false;
  const Slot& s = slots_[handle.index];
  return s.live && s.generation == handle.generation && !s.stopRequested;
}

void Scheduler::Stop(RoutineHandle handle) {
  if (!IsRunning(handle)) return;
  Slot& s = slots_[handle.index];
  // A routine that stops itself is still on the stack: finish it when it suspends.
  if (s.running)
    s.stopRequested = true;
  else
    Finish(handle.index);
}

void Scheduler::StopHost(ObjectId host) {
  // By index: a routine's frame may start another as it is destroyed.
  for (size_t i = 0; i < order_.size(); ++i) {
    const RoutineHandle entry = order_[i];
    const uint32_t index = entry.index;
    Slot& s = slots_[index];
    if (!s.live || s.generation != entry.generation || !(s.host == host)) continue;
    if (s.running)
      s.stopRequested = true;
    else
      Finish(index);
  }
}

void Scheduler::Finish(uint32_t index) {
  Slot& s = slots_[index];
  if (!s.live) return;
  s.live = false;
  if (s.hostCount) --*s.hostCount;
  s.hostCount = nullptr;
  Routine::Handle h = s.handle;
  s.handle = {};
  ++s.generation;
  if (s.generation == 0) s.generation = 1;
  --live_;
  freeSlots_.push_back(index);
  if (h) h.destroy();
}

bool Scheduler::Ready(const Routine::promise_type& p) const {
  switch (p.wait) {
    case WaitKind::None:
      return true;
    case WaitKind::Frame:
      return clocks_.frame > p.waitFrame;
    case WaitKind::GameSeconds:
      return clocks_.gameTime - p.waitStart + kTimeSlack >= p.waitSeconds;
    case WaitKind::RealSeconds:
      return clocks_.realTime - p.waitStart + kTimeSlack >= p.waitSeconds;
    case WaitKind::Condition:
      return p.condition() != p.conditionNegated;
    case WaitKind::Routine:
      return !IsRunning(p.awaited);
  }
  return true;
}

void Scheduler::Resume(uint32_t index) {
  Slot* s = &slots_[index];
  Routine::Handle h = s->handle;
  h.promise().wait = WaitKind::None;
  h.promise().condition = nullptr;
  h.promise().conditionNegated = false;
  s->running = true;
  Scheduler* previous = gCurrent;
  gCurrent = this;
  h.resume();
  gCurrent = previous;
  s = &slots_[index];  // the routine may have started others and grown the vector
  s->running = false;
  if (h.promise().error) {
    try {
      std::rethrow_exception(h.promise().error);
    } catch (const std::exception& e) {
      spdlog::error("routine failed: {}", e.what());
    } catch (...) {
      spdlog::error("routine failed");
    }
    Finish(index);
    return;
  }
  if (h.done() || s->stopRequested) Finish(index);
}

void Scheduler::ResumeRoutines() {
  // Routines started during the phase run up to their first wait in Start and wait for the
  // next phase, so only the entries present now are walked.
  const size_t count = order_.size();
  for (size_t i = 0; i < count; ++i) {
    const RoutineHandle entry = order_[i];
    Slot& s = slots_[entry.index];
    // An entry whose generation is gone belongs to a stopped routine whose slot was reused.
    if (!s.live || s.generation != entry.generation || s.running) continue;
    if (!Ready(s.handle.promise())) continue;
    Resume(entry.index);
  }
  // Drop finished routines and the entries of reused slots, keeping start order.
  size_t out = 0;
  for (size_t i = 0; i < order_.size(); ++i) {
    const RoutineHandle entry = order_[i];
    const Slot& s = slots_[entry.index];
    if (s.live && s.generation == entry.generation) order_[out++] = entry;
  }
  order_.resize(out);
}

void Scheduler::ScheduleDelay(std::coroutine_handle<Async::promise_type> h, int ms) {
  delays_.push_back({h, h.promise().host, clocks_.realTime + ms / 1000.0});
}

void Scheduler::ResumeDelays() {
  dueDelays_.clear();
  size_t out = 0;
  for (size_t i = 0; i < delays_.size(); ++i) {
    if (clocks_.realTime + kTimeSlack >= delays_[i].due)
      dueDelays_.push_back(delays_[i]);
    else
      delays_[out++] = delays_[i];
  }
  delays_.resize(out);
  Scheduler* previous = gCurrent;
  gCurrent = this;
  for (size_t i = 0; i < dueDelays_.size(); ++i) {
    const PendingDelay d = dueDelays_[i];
    // A host destroyed earlier in this phase cancels the rest of its methods.
    if (d.host.index != 0 && !ObjectTable::Resolve(d.host)) {
      d.handle.destroy();
      continue;
    }
    d.handle.resume();
  }
  gCurrent = previous;
  dueDelays_.clear();
}

void Scheduler::CancelDelaysOf(ObjectId host) {
  size_t out = 0;
  for (size_t i = 0; i < delays_.size(); ++i) {
    if (delays_[i].host == host)
      delays_[i].handle.destroy();
    else
      delays_[out++] = delays_[i];
  }
  delays_.resize(out);
}

}  // namespace engine

#include "engine/routine/routine.hpp"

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
  (void)Running();  // the condition is read only by a scheduler's routine phase
  auto& p = h.promise();
  p.wait = WaitKind::Condition;
  p.condition = std::move(condition);
  p.conditionNegated = false;
}

// The caller's condition is kept as it is and read negated: wrapping it in another function
// would cost an allocation at every wait.
void WaitWhile::await_suspend(Routine::Handle h) {
  (void)Running();
  auto& p = h.promise();
  p.wait = WaitKind::Condition;
  p.condition = std::move(condition);
  p.conditionNegated = true;
}

// With no scheduler there is no table to look the routine up in: going straight on would take
// any routine for ended.
bool WaitRoutine::await_ready() const { return !Running().IsRunning(routine); }

void WaitRoutine::await_suspend(Routine::Handle h) const {
  auto& p = h.promise();
  p.wait = WaitKind::Routine;
  p.awaited = routine;
}

namespace {
// A failed routine or method is logged and ends; the frame goes on.
void LogFailure(const char* what, std::exception_ptr error) noexcept {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    spdlog::error("{} failed: {}", what, e.what());
  } catch (...) {
    spdlog::error("{} failed", what);
  }
}
}  // namespace

void Async::promise_type::unhandled_exception() noexcept {
  LogFailure("asynchronous method", std::current_exception());
}

void Delay::await_suspend(std::coroutine_handle<Async::promise_type> h) const {
  Running().ScheduleDelay(h, milliseconds);
}

Scheduler::Scheduler() {
  order_.reserve(256);
  delays_.reserve(64);
  dueDelays_.reserve(64);
}

Scheduler::~Scheduler() {
  Clear();
  if (gCurrent == this) gCurrent = nullptr;
}

// Frames are destroyed until none is left: a destroyed frame's locals may start routines or
// methods of their own, and those go too (nothing started while clearing runs).
void Scheduler::Clear() {
  const bool wasClosed = closed_;
  closed_ = true;
  for (bool more = true; more;) {
    more = false;
    for (uint32_t i = 1; i < slots_.capacity(); ++i)
      if (slots_.IsLiveIndex(i)) {
        Finish(slots_.IdAt(i));
        more = true;
      }
    // Swapped out first: a method destroyed here may schedule another delay.
    dueDelays_.swap(delays_);
    for (size_t i = 0; i < dueDelays_.size(); ++i) {
      dueDelays_[i].handle.destroy();
      more = true;
    }
    dueDelays_.clear();
  }
  order_.clear();
  closed_ = wasClosed;
}

void Scheduler::Close() {
  closed_ = true;
  Clear();
}

RoutineHandle Scheduler::Start(ObjectId host, int* hostCount, Routine routine) {
  // A closed scheduler runs nothing more: its world is going, and the routine with it.
  if (closed_) return {};
  Routine::Handle h = routine.Release();
  if (!h) return {};
  const RoutineHandle handle = slots_.Acquire({h, host, hostCount});
  if (hostCount) ++*hostCount;
  order_.push_back(handle);
  Resume(handle);
  return handle;
}

bool Scheduler::IsRunning(RoutineHandle handle) const {
  const Slot* s = slots_.Get(handle);
  return s && !s->stopRequested;
}

// A routine that stops itself is still on the stack: it is finished when it suspends. Its host no
// longer counts it from now on: the host may be freed before the routine gets back (a scene swapped
// from the routine), and the finish must not reach it then.
void Scheduler::Stop(RoutineHandle handle) {
  Slot* s = slots_.Get(handle);
  if (!s || s->stopRequested) return;
  if (s->running) {
    s->stopRequested = true;
    if (s->hostCount) --*std::exchange(s->hostCount, nullptr);
  } else {
    Finish(handle);
  }
}

void Scheduler::StopHost(ObjectId host) {
  // By index: a routine's frame may start another as it is destroyed.
  for (size_t i = 0; i < order_.size(); ++i) {
    const RoutineHandle entry = order_[i];
    const Slot* s = slots_.Get(entry);
    if (s && s->host == host) Stop(entry);
  }
}

void Scheduler::Finish(RoutineHandle handle) {
  Slot* s = slots_.Get(handle);
  if (!s) return;
  if (s->hostCount) --*s->hostCount;
  Routine::Handle h = s->handle;  // not const: resume and destroy are not const on the web
  slots_.Release(handle);
  // Destroyed last: its locals' destructors may start or stop routines.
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

// The condition is the caller's code and runs with its routine counted as on the stack: what it
// stops (its own routine, its host) ends once it returns, never under it. One that throws fails
// its routine, as a routine that throws does.
bool Scheduler::ReadCondition(RoutineHandle handle) {
  Slot* s = &slots_.At(handle.index);
  const Routine::promise_type& p = s->handle.promise();
  s->running = true;
  Scheduler* previous = gCurrent;
  gCurrent = this;
  bool ready = false;
  std::exception_ptr error;
  try {
    ready = p.condition() != p.conditionNegated;
  } catch (...) {
    error = std::current_exception();
  }
  gCurrent = previous;
  // Looked up again: the condition may have started routines and grown the pool.
  s = &slots_.At(handle.index);
  s->running = false;
  if (error) {
    LogFailure("routine's wait condition", error);
    Finish(handle);
    return false;
  }
  if (s->stopRequested) {
    Finish(handle);
    return false;
  }
  return ready;
}

void Scheduler::Resume(RoutineHandle handle) {
  Routine::Handle h = slots_.At(handle.index).handle;
  h.promise().wait = WaitKind::None;
  h.promise().condition = nullptr;
  h.promise().conditionNegated = false;
  slots_.At(handle.index).running = true;
  Scheduler* previous = gCurrent;
  gCurrent = this;
  h.resume();
  gCurrent = previous;
  // Looked up again: the routine may have started others and grown the pool.
  Slot& s = slots_.At(handle.index);
  s.running = false;
  if (h.promise().error) {
    LogFailure("routine", h.promise().error);
    Finish(handle);
    return;
  }
  if (h.done() || s.stopRequested) Finish(handle);
}

void Scheduler::ResumeRoutines() {
  // Routines started during the phase run up to their first wait in Start and wait for the
  // next phase, so only the entries present now are walked.
  const size_t count = order_.size();
  for (size_t i = 0; i < count; ++i) {
    const RoutineHandle entry = order_[i];
    // No slot: a stopped routine, or one whose slot was reused by a later start.
    Slot* s = slots_.GetIssued(entry);
    if (!s || s->running) continue;
    if (s->handle.promise().wait == WaitKind::Condition) {
      if (!ReadCondition(entry)) continue;
    } else if (!Ready(s->handle.promise())) {
      continue;
    }
    Resume(entry);
  }
  // Drop finished routines and the entries of reused slots, keeping start order.
  size_t out = 0;
  for (size_t i = 0; i < order_.size(); ++i) {
    const RoutineHandle entry = order_[i];
    if (slots_.GetIssued(entry)) order_[out++] = entry;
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
    PendingDelay d = dueDelays_[i];  // not const: resume and destroy are not const on the web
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

#pragma once
// Routines and asynchronous methods as C++20 coroutines.
//
// Guarantees: a routine runs at once up to its first wait when started, resumes only in the
// routine phase of a frame, at most once per phase, and ends when it returns, is stopped, or its
// host stops (object deactivated or destroyed, host destroyed); one that throws, or whose wait
// condition throws, is logged and ends. A wait condition may stop anything, its own routine
// included. Once its world is dying no routine starts and no delay is kept. An asynchronous
// method awaits whole-millisecond delays of real time, keeps running while its host is inactive
// and is cancelled, never resumed, once its host is destroyed.
// Assumptions: main thread only; a host is identified by its ObjectId and the world tells the
// scheduler when a host stops.
// Algorithm: each live routine sits in a slot with its wait condition; the routine phase walks the
// slots in start order and resumes those whose condition holds. Delays sit in a list sorted by
// nothing: the phase walks it and resumes the due ones.
// Data: the routines in the engine's SlotPool (a handle is its SlotId), an order vector of
// handles (a slot reused by a restart must not inherit the entry of the routine that left it),
// a delay vector. Once warm, a frame allocates nothing.
#include <cstdint>
#include <exception>
#include <functional>

#include <type_traits>
#include <utility>
#include <vector>
#include "engine/core/inline_function.hpp"

#include "engine/core/object.hpp"
#include "engine/core/slot_pool.hpp"
#include "engine/routine/coroutine.hpp"
#include "engine/routine/frame_pool.hpp"

namespace engine {

// A wait's condition: kept in place in the routine, so waiting on a lambda that holds a few
// checked references does not allocate.
using WaitCondition = InlineFunction<bool()>;

class Scheduler;

enum class WaitKind : uint8_t { None, Frame, GameSeconds, RealSeconds, Condition, Routine };

class Routine;
using RoutineHandle = SlotIdOf<Routine>;

class Routine {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    double waitStart = 0;
    double waitSeconds = 0;
    uint64_t waitFrame = 0;
    WaitCondition condition;
    bool conditionNegated = false;  // a WaitWhile: resumes once the condition is false
    RoutineHandle awaited;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
    static void* operator new(std::size_t bytes) { return frame_pool::Allocate(bytes); }
    static void operator delete(void* frame, std::size_t bytes) noexcept {
      frame_pool::Release(frame, bytes);
    }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_;
};

// Awaitables usable inside a Routine.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
struct WaitForSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
struct WaitForSecondsRealtime {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
struct WaitUntil {
  WaitCondition condition;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};
struct WaitWhile {
  WaitCondition condition;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};
// Waits until another routine has ended (returned or been stopped).
struct WaitRoutine {
  RoutineHandle routine;
  bool await_ready() const;
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// A fire-and-forget asynchronous method. Its first statement names its host,
// `co_await engine::HostedBy{*this};`, so that destroying the host cancels it. (Deducing the host
// from the coroutine's object parameter is unreliable with g++ 12, so it is said outright.)
class Async {
 public:
  struct promise_type {
    ObjectId host{};
    promise_type() = default;
    Async get_return_object() noexcept { return {}; }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;
    static void* operator new(std::size_t bytes) { return frame_pool::Allocate(bytes); }
    static void operator delete(void* frame, std::size_t bytes) noexcept {
      frame_pool::Release(frame, bytes);
    }
  };
};

struct HostedBy {
  const Object& host;
  bool await_ready() const noexcept { return false; }
  bool await_suspend(std::coroutine_handle<Async::promise_type> h) const noexcept {
    h.promise().host = host.objectId();
    return false;  // carry straight on
  }
  void await_resume() const noexcept {}
};

// `co_await Delay(ms)`: real time, whole milliseconds. Zero or less completes without suspending.
struct Delay {
  int milliseconds;
  bool await_ready() const noexcept { return milliseconds <= 0; }
  void await_suspend(std::coroutine_handle<Async::promise_type> h) const;
  void await_resume() const noexcept {}
};

class Scheduler {
 public:
  struct Clocks {
    double gameTime = 0;
    double realTime = 0;
    uint64_t frame = 0;
  };

  Scheduler();
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // The scheduler that awaitables talk to; the world that is stepping sets it.
  static Scheduler* Current();
  static void SetCurrent(Scheduler* s);

  // Runs the routine at once up to its first wait. `hostRoutineCount` is kept up to date so the
  // world can skip hosts with no routines; it must outlive the routine (hosts stop their
  // routines before they die).
  RoutineHandle Start(ObjectId host, int* hostRoutineCount, Routine routine);
  void Stop(RoutineHandle handle);
  void StopHost(ObjectId host);
  bool IsRunning(RoutineHandle handle) const;
  void CancelDelaysOf(ObjectId host);

  void SetClocks(const Clocks& c) { clocks_ = c; }
  const Clocks& clocks() const { return clocks_; }

  void ResumeRoutines();  // the routine phase
  void ResumeDelays();    // the asynchronous-delay phase

  size_t routineCount() const { return slots_.liveCount(); }
  size_t delayCount() const { return delays_.size(); }
  // Ends every routine and method, with whatever their frames start as they go.
  void Clear();
  // Clears for good: routines started afterwards are dropped, as on a host whose destroy is under
  // way. Its world calls it as it dies.
  void Close();

  // Used by the awaitables.
  void ScheduleDelay(std::coroutine_handle<Async::promise_type> h, int ms);

 private:
  struct Slot {
    Routine::Handle handle;
    ObjectId host;
    int* hostCount = nullptr;
    bool running = false;
    bool stopRequested = false;
  };
  struct PendingDelay {
    std::coroutine_handle<Async::promise_type> handle;
    ObjectId host;
    double due;
  };

  bool Ready(const Routine::promise_type& p) const;
  bool ReadCondition(RoutineHandle handle);
  void Resume(RoutineHandle handle);
  void Finish(RoutineHandle handle);

  SlotPool<Slot, RoutineHandle> slots_;
  std::vector<RoutineHandle> order_;
  std::vector<PendingDelay> delays_;
  std::vector<PendingDelay> dueDelays_;
  Clocks clocks_;
  bool closed_ = false;
};

}  // namespace engine

#pragma once
// A copyable callable like std::function, but keeping callables of up to `Capacity` bytes inside
// itself. std::function stores in place only what fits two pointers and is trivially copyable, so
// the usual completion callback or wait condition (a checked Ref or two, a few floats) costs a
// heap allocation each time it is made, several times a frame in a busy scene. Larger callables
// still work: they go to the heap, as with std::function.
//
// Guarantees: calling an empty one is a fault (asserted), not undefined behaviour; a moved-from
// one is empty; copies copy the callable. Main-thread use like everything that holds one.
#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

#include "engine/core/assert.hpp"

namespace engine {

template <class Signature, std::size_t Capacity = 64>
class InlineFunction;

template <class T>
struct IsStdFunction : std::false_type {};
template <class S>
struct IsStdFunction<std::function<S>> : std::true_type {};

template <class R, class... Args, std::size_t Capacity>
class InlineFunction<R(Args...), Capacity> {
 public:
  InlineFunction() noexcept = default;
  InlineFunction(std::nullptr_t) noexcept {}  // NOLINT: as std::function
  template <class F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, InlineFunction> &&
           std::is_invocable_r_v<R, std::decay_t<F>&, Args...>)
      InlineFunction(F&& f) {  // NOLINT: converts from any callable, as std::function does
    Emplace(std::forward<F>(f));
  }
  InlineFunction(const InlineFunction& other) {
    if (other.ops_) other.ops_->copy(storage_, other.storage_);
    ops_ = other.ops_;
  }
  InlineFunction(InlineFunction&& other) noexcept {
    if (other.ops_) other.ops_->move(storage_, other.storage_);
    ops_ = std::exchange(other.ops_, nullptr);
  }
  InlineFunction& operator=(const InlineFunction& other) {
    if (this != &other) *this = InlineFunction(other);
    return *this;
  }
  InlineFunction& operator=(InlineFunction&& other) noexcept {
    if (this == &other) return *this;
    Reset();
    if (other.ops_) other.ops_->move(storage_, other.storage_);
    ops_ = std::exchange(other.ops_, nullptr);
    return *this;
  }
  InlineFunction& operator=(std::nullptr_t) noexcept {
    Reset();
    return *this;
  }
  template <class F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, InlineFunction> &&
           std::is_invocable_r_v<R, std::decay_t<F>&, Args...>) InlineFunction&
  operator=(F&& f) {
    Reset();
    Emplace(std::forward<F>(f));
    return *this;
  }
  ~InlineFunction() { Reset(); }

  explicit operator bool() const noexcept { return ops_ != nullptr; }

  R operator()(Args... args) const {
    ENGINE_ASSERT(ops_, "call an InlineFunction only once it holds a callable (test it first)");
    return ops_->call(const_cast<unsigned char*>(storage_), std::forward<Args>(args)...);
  }

  // Whether a callable of type F is kept in place (no allocation); for tests.
  template <class F>
  static constexpr bool kFitsInPlace =
      sizeof(F) <= Capacity &&
      alignof(F) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<F>;

 private:
  struct Ops {
    R (*call)(void*, Args&&...);
    void (*copy)(void* to, const void* from);
    void (*move)(void* to, void* from) noexcept;  // leaves `from` destroyed
    void (*destroy)(void*) noexcept;
  };

  template <class F>
  static const Ops* InPlaceOps() {
    static constexpr Ops ops{
        [](void* s, Args&&... a) -> R { return (*static_cast<F*>(s))(std::forward<Args>(a)...); },
        [](void* to, const void* from) { ::new (to) F(*static_cast<const F*>(from)); },
        [](void* to, void* from) noexcept {
          ::new (to) F(std::move(*static_cast<F*>(from)));
          static_cast<F*>(from)->~F();
        },
        [](void* s) noexcept { static_cast<F*>(s)->~F(); },
    };
    return &ops;
  }
  template <class F>
  static const Ops* HeapOps() {
    static constexpr Ops ops{
        [](void* s, Args&&... a) -> R { return (**static_cast<F**>(s))(std::forward<Args>(a)...); },
        [](void* to, const void* from) { *static_cast<F**>(to) = new F(**static_cast<F* const*>(from)); },
        [](void* to, void* from) noexcept { *static_cast<F**>(to) = *static_cast<F**>(from); },
        [](void* s) noexcept { delete *static_cast<F**>(s); },
    };
    return &ops;
  }

  template <class G>
  void Emplace(G&& g) {
    using F = std::decay_t<G>;
    // A null function pointer or an empty std::function makes an empty one, as with std::function.
    if constexpr (std::is_pointer_v<F> || std::is_member_pointer_v<F> || IsStdFunction<F>::value) {
      if (!g) return;
    }
    if constexpr (kFitsInPlace<F>) {
      ::new (static_cast<void*>(storage_)) F(std::forward<G>(g));
      ops_ = InPlaceOps<F>();
    } else {
      *reinterpret_cast<F**>(storage_) = new F(std::forward<G>(g));
      ops_ = HeapOps<F>();
    }
  }
  void Reset() noexcept {
    if (const Ops* ops = std::exchange(ops_, nullptr)) ops->destroy(storage_);
  }

  alignas(std::max_align_t) unsigned char storage_[Capacity < sizeof(void*) ? sizeof(void*) : Capacity];
  const Ops* ops_ = nullptr;
};

}  // namespace engine

#pragma once
// The standard coroutine support under one name. The web toolchain's standard library predates
// <coroutine> and has the same types in <experimental/coroutine>; they are brought into std here
// so the rest of the engine names them one way.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif

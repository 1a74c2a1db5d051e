// The callable that tween callbacks and wait conditions are kept in: captures in place up to its
// size, on the heap past it, and every copy, move and reset ending exactly the captures it made.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <stdexcept>
#include <string>

#include "engine/core/assert.hpp"
#include "engine/core/inline_function.hpp"

namespace {

using engine::InlineFunction;

// Counts the live copies of a capture, so a copy ended twice or never shows.
struct Tracked {
  static inline int live = 0;
  int value;
  explicit Tracked(int v) : value(v) { ++live; }
  Tracked(const Tracked& o) noexcept : value(o.value) { ++live; }
  Tracked(Tracked&& o) noexcept : value(o.value) { ++live; }
  ~Tracked() { --live; }
};

template <size_t Bytes>
struct Payload {
  Tracked tracked;
  std::array<char, Bytes> pad{};
};

template <size_t Bytes>
void CopiesMovesAndResetsEndWhatTheyMade() {
  Tracked::live = 0;
  {
    Payload<Bytes> payload{Tracked(7)};
    InlineFunction<int(int)> f = [payload](int x) { return payload.tracked.value + x; };
    EXPECT_EQ(f(1), 8);
    InlineFunction<int(int)> copy = f;
    EXPECT_EQ(copy(2), 9);
    InlineFunction<int(int)> moved = std::move(f);
    EXPECT_FALSE(f) << "a moved-from one is empty";
    EXPECT_EQ(moved(3), 10);
    copy = moved;  // copy over a full one
    EXPECT_EQ(copy(4), 11);
    moved = std::move(copy);  // move over a full one
    EXPECT_FALSE(copy);
    copy = moved;
    copy = nullptr;
    EXPECT_FALSE(copy);
    moved = [](int x) { return -x; };
    EXPECT_EQ(moved(5), -5);
    EXPECT_EQ(Tracked::live, 1) << "only the local payload is left";
  }
  EXPECT_EQ(Tracked::live, 0);
}

TEST(InlineFunction, CopiesMovesAndResetsEndExactlyTheCapturesTheyMade) {
  using Small = decltype([p = Payload<8>{Tracked(0)}](int) { return p.tracked.value; });
  using Large = decltype([p = Payload<200>{Tracked(0)}](int) { return p.tracked.value; });
  static_assert(InlineFunction<int(int)>::kFitsInPlace<Small>);
  static_assert(!InlineFunction<int(int)>::kFitsInPlace<Large>);
  {
    SCOPED_TRACE("in place");
    CopiesMovesAndResetsEndWhatTheyMade<8>();
  }
  {
    SCOPED_TRACE("on the heap");
    CopiesMovesAndResetsEndWhatTheyMade<200>();
  }
}

TEST(InlineFunction, EmptyCallablesMakeAnEmptyOneAndCallingItIsAFault) {
  InlineFunction<void()> fromEmpty = std::function<void()>();
  EXPECT_FALSE(fromEmpty);
  void (*none)() = nullptr;
  InlineFunction<void()> fromNull = none;
  EXPECT_FALSE(fromNull);
  InlineFunction<bool()> fromFull = std::function<bool()>([] { return true; });
  ASSERT_TRUE(fromFull);
  EXPECT_TRUE(fromFull());

  engine::ScopedAssertHandler throwing(
      [](const engine::AssertInfo&) { throw std::runtime_error("asserted"); });
  EXPECT_THROW(fromEmpty(), std::runtime_error);
}

TEST(InlineFunction, AMutableCallableKeepsItsStateBetweenCalls) {
  InlineFunction<int()> counter = [n = 0]() mutable { return ++n; };
  EXPECT_EQ(counter(), 1);
  EXPECT_EQ(counter(), 2);
  InlineFunction<int()> copy = counter;  // a copy goes on from the state it was copied with
  EXPECT_EQ(copy(), 3);
  EXPECT_EQ(counter(), 3);
}

}  // namespace

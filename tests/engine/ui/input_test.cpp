/*
 * Checks how raw platform snapshots and scripted calls become per-frame readings of keys, pointer
 * and movement axes. Input is fed or scripted first, a world step turns it into what that frame
 * reads, and the assertions follow the step. A press or release edge must show for a single frame,
 * while held state lasts until it is let go. The table tests build a new world for each case; the
 * others share the fixture's world.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/input/input.hpp"

namespace {

using engine::Input;
using engine::RawInput;
using engine::Vec2;

struct KeyFrame {
  std::vector<std::string> held;  // fed for this frame
  bool down, heldNow, up;         // what "W" reads after the frame
};

struct KeyCase {
  const char* name;
  std::vector<KeyFrame> frames;
};

class InputTest : public ::testing::Test {
 protected:
  Input& input() { return world.Service<Input>(); }
  engine::World world;
};

TEST_F(InputTest, KeyEdgesLastExactlyOneFrame) {
  // The held list is the full set of keys down, not a change, so leaving W out of a frame is what
  // releases it.
  const std::vector<KeyCase> cases = {
      {"press, hold, release",
       {{{}, false, false, false},
        {{"W"}, true, true, false},
        {{"W"}, false, true, false},
        {{}, false, false, true},
        {{}, false, false, false}}},
      {"one frame held", {{{"W"}, true, true, false}, {{}, false, false, true}, {{}, false, false, false}}},
      {"lower case name", {{{"w"}, true, true, false}, {{"w"}, false, true, false}}},
      {"other keys do not count", {{{"S", "Space"}, false, false, false}, {{"W", "S"}, true, true, false}}},
  };
  for (const KeyCase& c : cases) {
    // A new world per case keeps held keys from leaking over. The "lower case name" case ends with
    // w down, so in a shared world the next case would read an up edge for W in its frame 0, where
    // none is expected.
    engine::World w;
    Input& in = w.Service<Input>();
    for (size_t f = 0; f < c.frames.size(); ++f) {
      RawInput raw;
      raw.keysHeld = c.frames[f].held;
      in.Feed(raw);
      w.Step();
      SCOPED_TRACE(std::string(c.name) + ", frame " + std::to_string(f));
      EXPECT_EQ(in.KeyDown("W"), c.frames[f].down);
      EXPECT_EQ(in.KeyHeld("W"), c.frames[f].heldNow);
      EXPECT_EQ(in.KeyUp("W"), c.frames[f].up);
    }
  }
}

TEST_F(InputTest, KeyTappedBetweenFramesReadsDownAndUpInOneFrame) {
  RawInput raw;
  // keysHeld stays empty, so the tap is known from the two event lists alone; comparing held sets
  // between frames would miss it.
  raw.keysPressed = {"U"};
  raw.keysReleased = {"U"};
  input().Feed(raw);
  input().Feed(RawInput{});  // a second poll before the frame keeps the events
  world.Step();
  EXPECT_TRUE(input().KeyDown("U"));
  EXPECT_TRUE(input().KeyUp("U"));
  EXPECT_FALSE(input().KeyHeld("U"));
  // Nothing is fed before this step, so the step itself must drop the events already reported.
  world.Step();
  EXPECT_FALSE(input().KeyDown("U"));
  EXPECT_FALSE(input().KeyUp("U"));
}

TEST_F(InputTest, ScriptedTapIsDownInOneFrameAndUpInTheNext) {
  // One call covers two frames: the first step reads down and held, the second reads up, and the
  // third reads no edge.
  input().TapKey("C");
  world.Step();
  EXPECT_TRUE(input().KeyDown("C"));
  EXPECT_TRUE(input().KeyHeld("C"));
  EXPECT_FALSE(input().KeyUp("C"));
  world.Step();
  EXPECT_FALSE(input().KeyDown("C"));
  EXPECT_FALSE(input().KeyHeld("C"));
  EXPECT_TRUE(input().KeyUp("C"));
  world.Step();
  EXPECT_FALSE(input().KeyUp("C"));
}

TEST_F(InputTest, ScriptedHoldCombinesWithThePlatform) {
  // Edges follow both sources taken together, so losing one holder gives no up edge while the
  // other still holds the key.
  input().HoldKey("Space");
  RawInput raw;
  raw.keysHeld = {"Space"};
  input().Feed(raw);
  world.Step();
  EXPECT_TRUE(input().KeyDown("Space"));
  input().Feed(RawInput{});  // the real key goes up, the scripted one still holds it
  world.Step();
  EXPECT_TRUE(input().KeyHeld("Space"));
  EXPECT_FALSE(input().KeyUp("Space"));
  input().ReleaseKey("Space");
  world.Step();
  EXPECT_TRUE(input().KeyUp("Space"));
}

// The same pointer story told by the platform feed and by a script must read the same.
TEST_F(InputTest, PointerEdgesLastExactlyOneFrame) {
  struct Driver {
    const char* name;
    std::function<void(Input&, Vec2)> press, release;
  };
  const std::vector<Driver> drivers = {
      {"platform",
       [](Input& in, Vec2 p) {
         RawInput raw;
         raw.pointerPosition = p;
         raw.pointerDown = true;
         raw.pointerPressed = true;
         in.Feed(raw);
       },
       [](Input& in, Vec2 p) {
         RawInput raw;
         raw.pointerPosition = p;
         raw.pointerReleased = true;
         in.Feed(raw);
       }},
      {"script", [](Input& in, Vec2 p) { in.PressPointer(p); },
       [](Input& in, Vec2 p) { in.ReleasePointer(p); }},
  };
  for (const Driver& d : drivers) {
    SCOPED_TRACE(d.name);
    engine::World w;
    Input& in = w.Service<Input>();
    d.press(in, {100, 200});
    w.Step();
    EXPECT_TRUE(in.pointerPressed());
    EXPECT_TRUE(in.pointerHeld());
    EXPECT_FALSE(in.pointerReleased());
    EXPECT_EQ(in.pointerPosition(), Vec2(100, 200));
    // The platform keeps sending snapshots with pointerDown set but no press event, while the
    // scripted pointer stays down by itself. The name is wrapped in std::string because comparing
    // two const char* would compare addresses.
    if (std::string(d.name) == "platform") {
      RawInput still;
      still.pointerPosition = {100, 200};
      still.pointerDown = true;
      in.Feed(still);
    }
    w.Step();
    EXPECT_FALSE(in.pointerPressed());
    EXPECT_TRUE(in.pointerHeld());
    d.release(in, {110, 190});
    w.Step();
    EXPECT_TRUE(in.pointerReleased());
    EXPECT_FALSE(in.pointerHeld());
    EXPECT_FALSE(in.pointerPressed());
    EXPECT_EQ(in.pointerPosition(), Vec2(110, 190));
    w.Step();
    EXPECT_FALSE(in.pointerReleased());
    EXPECT_FALSE(in.pointerPressed());
    EXPECT_EQ(in.pointerPosition(), Vec2(110, 190));  // the pointer stays where it was let go
  }
}

TEST_F(InputTest, PointerTapInsideOneFrameReadsPressAndRelease) {
  // Both calls come before the step, so one frame carries both edges and the pointer ends up not
  // held.
  input().PressPointer({5, 5});
  input().ReleasePointer();
  world.Step();
  EXPECT_TRUE(input().pointerPressed());
  EXPECT_TRUE(input().pointerReleased());
  EXPECT_FALSE(input().pointerHeld());
  world.Step();
  EXPECT_FALSE(input().pointerPressed());
  EXPECT_FALSE(input().pointerReleased());
}

// W with D sums to (1, 1) and is normalized to about 0.7071 each. A with D cancels to zero, so the
// stick's 0.5 is read instead. A stick of (3, 4) has length 5 and becomes (0.6, 0.8), while (0.3,
// -0.4) is shorter than 1 and passes unchanged.
TEST_F(InputTest, MovementAxesPreferKeysThenStick) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    Vec2 stick;
    Vec2 expected;
  };
  const float d = 0.70710678f;
  const std::vector<Case> cases = {
      {"nothing", {}, {0, 0}, {0, 0}},
      {"W", {"W"}, {0, 0}, {0, 1}},
      {"S", {"S"}, {0, 0}, {0, -1}},
      {"arrows", {"Left"}, {0, 0}, {-1, 0}},
      {"diagonal is normalized", {"W", "D"}, {0, 0}, {d, d}},
      {"keys win over the stick", {"A"}, {0, 1}, {-1, 0}},
      {"opposite keys leave the stick", {"A", "D"}, {0.5f, 0}, {0.5f, 0}},
      {"stick", {}, {0.3f, -0.4f}, {0.3f, -0.4f}},
      {"stick clamped to length 1", {}, {3, 4}, {0.6f, 0.8f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::World w;
    Input& in = w.Service<Input>();
    RawInput raw;
    raw.keysHeld = c.keys;
    raw.stick = c.stick;
    in.Feed(raw);
    w.Step();
    EXPECT_NEAR(in.MovementAxes().x, c.expected.x, 1e-5f);
    EXPECT_NEAR(in.MovementAxes().y, c.expected.y, 1e-5f);
  }
}

}  // namespace

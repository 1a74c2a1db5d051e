// The drawn-only motion helpers: a squash that keeps its volume and ends at rest, a spring that
// settles whatever the frame length, and the offset's matrix that leaves the origin (or, for a
// bend, everything at or below it) where it is.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/anim/draw_offset.hpp"
#include "engine/anim/spring.hpp"
#include "engine/anim/squash.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"

namespace engine {
namespace {

// The 1 in w makes the matrix's translation apply. The result's w is dropped without a divide,
// which suits the affine matrices used here.
Vec3 Apply(const Mat4& m, Vec3 p) { return Vec3(m * Vec4(p, 1.0f)); }

void ExpectNear(Vec3 a, Vec3 b, float tol, const std::string& what = {}) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

TEST(SquashCurve, RisesToOneSwingsBackSmallerAndEndsAtZero) {
  // Both ends are compared exactly, without a tolerance, because any remainder at the end would
  // leave the object slightly deformed.
  EXPECT_EQ(Squash::Curve(0.0f), 0.0f);
  EXPECT_EQ(Squash::Curve(1.0f), 0.0f);
  float peak = 0.0f, peakAt = 0.0f, low = 0.0f;
  for (int i = 0; i <= 1000; ++i) {
    const float t = static_cast<float>(i) / 1000.0f;
    const float c = Squash::Curve(t);
    // The strict comparison keeps the earliest sample of the highest value, so peakAt is the
    // moment the peak is first reached.
    if (c > peak) peak = c, peakAt = t;
    low = std::min(low, c);
  }
  EXPECT_NEAR(peak, 1.0f, 1e-3f);
  EXPECT_LT(peakAt, 0.25f) << "the squash comes with the landing, not later";
  EXPECT_LT(low, -0.1f) << "it springs back past rest";
  EXPECT_GT(low, -0.5f) << "and the swing back is smaller";
}

TEST(SquashCurve, KeepsTheVolumeAndNeverTurnsInsideOut) {
  // The last two amounts are extreme on purpose. A plain 1 - amount would give a height of -2 for
  // 3.0 and flip the object, so the height has to be limited above zero. With equal sides and a
  // volume of 1, a height of 0.8 needs sides of 1 / sqrt(0.8), about 1.118.
  for (float amount : {-0.4f, -0.2f, 0.0f, 0.2f, 0.4f, 0.95f, 3.0f}) {
    const Vec3 s = Squash::VolumeKeeping(amount);
    EXPECT_NEAR(s.x * s.y * s.z, 1.0f, 1e-5f) << amount;
    EXPECT_EQ(s.x, s.z) << amount;
    EXPECT_GT(s.y, 0.0f) << amount;
    if (amount > 0) {
      EXPECT_LT(s.y, 1.0f) << amount;
    }
    if (amount < 0) {
      EXPECT_GT(s.y, 1.0f) << amount;
    }
  }
}

TEST(Squash, PlaysOnTheDrawOffsetAndEndsExactlyAtRest) {
  World world;
  GameObject& o = world.CreateObject("Item");
  // A scale other than 1 makes it visible if the squash wrote to the transform instead of the
  // offset.
  o.transform().SetLocalScale(Vec3(2.0f));
  auto& squash = o.AddComponent<Squash>();
  auto* offset = o.GetComponent<DrawOffset>();
  ASSERT_NE(offset, nullptr) << "the squash brings its own offset";
  squash.Play(0.2f, 0.3f);
  float flattest = 1.0f;
  // The limit of 30 steps keeps the test from hanging if the squash never finishes; the playing()
  // check after the loop then fails.
  for (int i = 0; i < 30 && squash.playing(); ++i) {
    world.Step();
    flattest = std::min(flattest, offset->scale.y);
  }
  // The curve peaks at 1, so the height bottoms out at 1 - 0.2 = 0.8. The tolerance is there
  // because world steps sample the curve and can miss its exact peak.
  EXPECT_NEAR(flattest, 0.8f, 0.02f);
  EXPECT_FALSE(squash.playing());
  EXPECT_EQ(offset->scale, Vec3(1.0f));
  EXPECT_EQ(o.transform().localScale(), Vec3(2.0f)) << "the object's own scale is never touched";

  squash.Play(-0.3f, 1.0f);
  world.Step(3);
  EXPECT_GT(offset->scale.y, 1.0f) << "a negative amount stretches";
  // The offset is reset by the switch itself, since no world step runs before the check. Switching
  // on again must not resume the old squash.
  o.SetActive(false);
  EXPECT_EQ(offset->scale, Vec3(1.0f)) << "switched off mid-squash, it shows again at rest";
  o.SetActive(true);
  world.Step();
  EXPECT_EQ(offset->scale, Vec3(1.0f));
}

TEST(Spring3, SettlesUnderASteadyPushAndReturnsToRest) {
  Spring3 s;
  // For a unit mass, critical damping would be 2 * sqrt(60), about 15.5. With 8 the spring is
  // underdamped, which the overshoot check below depends on.
  const float k = 60.0f, c = 8.0f;
  for (int i = 0; i < 240; ++i) s.Step({-6.0f, 0, 0}, k, c, 1.0f / 60.0f);
  EXPECT_NEAR(s.value.x, -6.0f / k, 1e-4f) << "a steady push holds it at push / stiffness";
  float peakBack = 0.0f;
  for (int i = 0; i < 180; ++i) {
    s.Step(Vec3(0.0f), k, c, 1.0f / 60.0f);
    // The spring starts this phase at about -0.1, so a positive x means it has swung past rest.
    peakBack = std::max(peakBack, s.value.x);
  }
  EXPECT_GT(peakBack, 0.0f) << "it overshoots once on the way back";
  EXPECT_LT(glm::length(s.value), 1e-4f);
  EXPECT_LT(glm::length(s.velocity), 1e-3f);
}

TEST(Spring3, ALongFrameNeitherOvershootsFurtherNorBlowsUp) {
  Spring3 fine, coarse;
  fine.value = coarse.value = {0.3f, 0, 0};
  for (int i = 0; i < 30; ++i) fine.Step(Vec3(0.0f), 200.0f, 4.0f, 1.0f / 60.0f);
  // Taken as a single Euler step this would blow up: 200 * 0.3 gives an acceleration of -60, after
  // 0.5 s a velocity of -30, and a move of -15 from a start of 0.3.
  coarse.Step(Vec3(0.0f), 200.0f, 4.0f, 0.5f);  // one frame as long as the thirty
  EXPECT_LE(std::abs(coarse.value.x), 0.3f);
  ExpectNear(coarse.value, fine.value, 0.02f, "the sub-steps follow the short frames");
}

// The members initialize in the order written, and each needs the one before: the world makes the
// object, which then takes the offset. The object sits away from the world origin and is turned,
// so mixing up world and own axes shows in the results.
class DrawOffsetMatrix : public ::testing::Test {
 protected:
  World world;
  GameObject& o = world.CreateObject("Stack");
  DrawOffset& d = o.AddComponent<DrawOffset>();
  void SetUp() override {
    o.transform().SetPosition({2, 1, 3});
    o.transform().SetEulerAngles({0, 90, 0});
  }
};

TEST_F(DrawOffsetMatrix, AtRestChangesNothing) {
  EXPECT_TRUE(d.AtRest());
  const Mat4 m = d.Matrix({5, 4, 3});
  EXPECT_EQ(m, Mat4(1.0f));
  d.bendHeight = 1.0f;  // a bend with no lean is still at rest
  EXPECT_TRUE(d.AtRest());
}

TEST_F(DrawOffsetMatrix, ScalesAboutTheObjectsOriginAlongItsOwnAxes) {
  d.scale = {1.0f, 0.5f, 2.0f};
  // The matrix acts on points already in world space. The point at y = 2 is 1 above the object's
  // origin at y = 1, so halving brings it to 1.5.
  const Mat4 m = d.Matrix({0, 0, 0});
  ExpectNear(Apply(m, {2, 1, 3}), {2, 1, 3}, 1e-5f, "the origin stays");
  ExpectNear(Apply(m, {2, 2, 3}), {2, 1.5f, 3}, 1e-5f, "up is halved");
  // Turned 90 degrees, the object's own z lies along world x.
  ExpectNear(Apply(m, {3, 1, 3}), {4, 1, 3}, 1e-5f, "its own z is doubled");
  ExpectNear(Apply(m, {2, 1, 4}), {2, 1, 4}, 1e-5f, "its own x is kept");
}

// The move grows with the square of height over bend height: with a bend height of 2, a height of
// 1 gives 0.25 and 3 gives 2.25. It does not level off above the bend height, and is zero below
// the origin.
struct BendCase {
  const char* name;
  float height;    // above the object's origin
  float expected;  // sideways move, in units of the lean
};

class DrawOffsetBend : public DrawOffsetMatrix, public ::testing::WithParamInterface<BendCase> {};

TEST_P(DrawOffsetBend, HigherPointsLagMoreAndNothingBelowMoves) {
  const BendCase& c = GetParam();
  d.lean = {0.3f, 0.0f, -0.1f};
  d.bendHeight = 2.0f;
  const Vec3 at{2, 1 + c.height, 3};
  const Mat4 m = d.Matrix(at);
  // The object is turned by 90 degrees, yet the point moves by the lean as written, so the lean is
  // in world axes.
  ExpectNear(Apply(m, at), at + d.lean * c.expected, 1e-5f, c.name);
  ExpectNear(d.BendDisplacement(at), d.lean * c.expected, 1e-5f, c.name);
}

// The case names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, DrawOffsetBend,
                         ::testing::Values(BendCase{"Below", -0.5f, 0.0f},
                                           BendCase{"AtTheOrigin", 0.0f, 0.0f},
                                           BendCase{"Halfway", 1.0f, 0.25f},
                                           BendCase{"AtTheHeight", 2.0f, 1.0f},
                                           BendCase{"Above", 3.0f, 2.25f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawOffsetMatrix, ABentPieceLeansAlongTheCurve) {
  d.lean = {0.4f, 0.0f, 0.0f};
  d.bendHeight = 2.0f;
  const Vec3 at{2, 3, 3};  // at the bend's height: the slope is 2 * lean / height
  const Mat4 m = d.Matrix(at);
  // Subtracting the two points cancels the sideways shift they share and leaves only how the piece
  // is turned.
  const Vec3 up = Apply(m, at + Vec3(0, 0.1f, 0)) - Apply(m, at);
  EXPECT_GT(up.x, 0.0f) << "the piece's top leans the way the stack leans";
  // The slope is 2 * 0.4 / 2 = 0.4.
  EXPECT_NEAR(up.x / up.y, 0.4f, 1e-3f);
  // A shear with the same slope would lengthen the piece to about 0.108, so this tells a rotation
  // from a shear.
  EXPECT_NEAR(glm::length(up), 0.1f, 1e-5f) << "leaning does not stretch it";
}

}  // namespace
}  // namespace engine

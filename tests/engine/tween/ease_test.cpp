/*
 * Checks the easing curves and their text names against one table with a row per Ease value in
 * enum order. Each row holds the curve's midpoint and two shape flags, and the tests walk the
 * table to sample the curves and to send each name through the codec and back. The mirror test
 * skips the table and computes enum values by arithmetic, so it depends on the order that the
 * first test pins down.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/tween/ease.hpp"
#include "engine/tween/ease_names.hpp"

namespace engine {
namespace {

struct EaseCase {
  Ease ease;
  float atHalf;     // reference value of the curve at t = 0.5
  bool overshoots;  // leaves [0, 1] between the ends
  // False for Back, Elastic and Bounce. It is separate from overshoots because Bounce turns back
  // without leaving [0, 1].
  bool monotonic;
};

const std::vector<EaseCase>& Cases() {
  static const std::vector<EaseCase> cases = {
      {Ease::Linear, 0.5f, false, true},          {Ease::InSine, 0.2928932f, false, true},
      {Ease::OutSine, 0.7071068f, false, true},   {Ease::InOutSine, 0.5f, false, true},
      {Ease::InQuad, 0.25f, false, true},         {Ease::OutQuad, 0.75f, false, true},
      {Ease::InOutQuad, 0.5f, false, true},       {Ease::InCubic, 0.125f, false, true},
      {Ease::OutCubic, 0.875f, false, true},      {Ease::InOutCubic, 0.5f, false, true},
      {Ease::InQuart, 0.0625f, false, true},      {Ease::OutQuart, 0.9375f, false, true},
      {Ease::InOutQuart, 0.5f, false, true},      {Ease::InQuint, 0.03125f, false, true},
      {Ease::OutQuint, 0.96875f, false, true},    {Ease::InOutQuint, 0.5f, false, true},
      {Ease::InExpo, 0.03125f, false, true},      {Ease::OutExpo, 0.96875f, false, true},
      {Ease::InOutExpo, 0.5f, false, true},       {Ease::InCirc, 0.1339746f, false, true},
      {Ease::OutCirc, 0.8660254f, false, true},   {Ease::InOutCirc, 0.5f, false, true},
      {Ease::InBack, -0.0876975f, true, false},   {Ease::OutBack, 1.0876975f, true, false},
      {Ease::InOutBack, 0.5f, true, false},       {Ease::InElastic, -0.015625f, true, false},
      {Ease::OutElastic, 1.015625f, true, false}, {Ease::InOutElastic, 0.5f, true, false},
      {Ease::InBounce, 0.234375f, false, false},  {Ease::OutBounce, 0.765625f, false, false},
      {Ease::InOutBounce, 0.5f, false, false},
  };
  return cases;
}

TEST(Ease, TableCoversEveryKind) {
  ASSERT_EQ(Cases().size(), static_cast<size_t>(Ease::Count));
  // Row i must be enumerator i, so a kind added or moved in the enum has to be added or moved here
  // too.
  for (size_t i = 0; i < Cases().size(); ++i) EXPECT_EQ(Cases()[i].ease, static_cast<Ease>(i));
}

TEST(Ease, EveryCurveStartsAtZeroEndsAtOneAndPassesItsReferenceMidpoint) {
  for (const EaseCase& c : Cases()) {
    SCOPED_TRACE(EaseName(c.ease));
    EXPECT_NEAR(EaseValue(c.ease, 0), 0, 1e-6);
    EXPECT_NEAR(EaseValue(c.ease, 1), 1, 1e-6);
    EXPECT_NEAR(EaseValue(c.ease, 0.5f), c.atHalf, 1e-5);
  }
}

TEST(Ease, RangeAndMonotonyFollowTheKind) {
  for (const EaseCase& c : Cases()) {
    SCOPED_TRACE(EaseName(c.ease));
    // Starting from 0 and 1, lo and hi change only when a sample leaves the unit range.
    float lo = 0, hi = 1, prev = EaseValue(c.ease, 0);
    bool decreased = false;
    for (int i = 1; i <= 1000; ++i) {
      const float v = EaseValue(c.ease, static_cast<float>(i) / 1000);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
      // The margin keeps float rounding on a flat stretch from counting as a fall.
      if (v < prev - 1e-6f) decreased = true;
      prev = v;
    }
    EXPECT_EQ(lo < -1e-4f || hi > 1 + 1e-4f, c.overshoots);
    if (c.monotonic)
      EXPECT_FALSE(decreased);
    else
      EXPECT_TRUE(decreased);
  }
}

// Out is In played backwards, and InOut is point-symmetric about (0.5, 0.5).
TEST(Ease, OutMirrorsInAndInOutIsSymmetric) {
  for (int family = 0; family < 10; ++family) {
    // Linear is 0 and each family takes three values in the order In, Out, InOut: family 7 gives
    // 22, 23 and 24, the Back curves.
    const Ease in = static_cast<Ease>(1 + 3 * family);
    const Ease out = static_cast<Ease>(2 + 3 * family);
    const Ease inOut = static_cast<Ease>(3 + 3 * family);
    SCOPED_TRACE(EaseName(in));
    for (float x : {0.1f, 0.3f, 0.45f, 0.7f, 0.9f}) {
      // For quad at x = 0.3, In(0.7) is 0.49, so Out(0.3) must be 0.51.
      EXPECT_NEAR(EaseValue(out, x), 1 - EaseValue(in, 1 - x), 2e-5);
      EXPECT_NEAR(EaseValue(inOut, x), 1 - EaseValue(inOut, 1 - x), 2e-5);
    }
  }
}

TEST(EaseNames, EveryKindReadsAndWritesByName) {
  LoadContext ctx;
  for (const EaseCase& c : Cases()) {
    const Json written = FieldCodec<Ease>::Write(c.ease);
    ASSERT_TRUE(written.is_string());
    EXPECT_EQ(written.get<std::string>(), EaseName(c.ease));
    Ease read = Ease::Linear;
    FieldCodec<Ease>::Read(written, read, ctx);
    EXPECT_EQ(read, c.ease);
  }
  Ease e = Ease::Linear;
  FieldCodec<Ease>::Read(Json("OutBack"), e, ctx);
  EXPECT_EQ(e, Ease::OutBack);
}

TEST(EaseNames, UnknownNameIsALoadErrorAndParseLeavesTheValue) {
  LoadContext ctx;
  ctx.file = "chair.json";
  Ease e = Ease::InSine;
  EXPECT_THROW(FieldCodec<Ease>::Read(Json("OutBak"), e, ctx), LoadError);
  EXPECT_FALSE(ParseEase("outback", e));
  // Checked after both failures: neither the throwing read nor the rejected lower-case name may
  // have written to e.
  EXPECT_EQ(e, Ease::InSine);
  EXPECT_TRUE(ParseEase("InOutBounce", e));
  EXPECT_EQ(e, Ease::InOutBounce);
}

}  // namespace
}  // namespace engine

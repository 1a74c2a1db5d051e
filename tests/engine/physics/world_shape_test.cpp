// Exact overlap tests: pairs placed just touching, just apart, rotated, and in the awkward
// configurations (parallel capsules, capsule along a box edge, box corner into a box face).
#include "engine/physics/world_shape.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

namespace engine {
namespace {

glm::quat AroundY(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)); }
glm::quat AroundZ(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1)); }
glm::quat AroundX(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(1, 0, 0)); }

// A shape with its pose. The default rotation is the identity, as glm's quaternion constructor
// takes w first.
struct Placed {
  ShapeDesc shape;
  glm::vec3 position;
  glm::quat rotation = {1, 0, 0, 0};
};

// One pair and the expected answer; the name becomes part of the test's name and so must be unique
// within the table.
struct OverlapCase {
  const char* name;
  Placed a;
  Placed b;
  bool overlap;
};

// Offset to either side of exact contact: large enough to outweigh float rounding at these sizes,
// small enough that a loose bounding test would give the wrong answer.
constexpr float kGap = 1e-3f;
// The tables below read this while they are being initialised, and that happens in order of
// definition, so it has to stay above them.
const float kSqrt2 = std::sqrt(2.0f);

// Boxes are given by half extents and capsules by radius and full height, caps included.
// Capsule(0.5, 3) therefore ends at y = 1.5 and meets a sphere of radius 0.5 centred at 2.0. Exact
// contact counts as overlap, as in the first row. The sphere at 1.4 on all axes lies within the
// box's bounds grown by its radius, yet is 0.4 * sqrt 3 = 0.69 from the corner, more than 0.5. In
// the last rows each box reaches sqrt 2 vertically, so the edges meet at 2 * sqrt 2.
const OverlapCase kCases[] = {
    // Sphere against sphere.
    {"spheres touching", {ShapeDesc::Sphere(1), {0, 0, 0}}, {ShapeDesc::Sphere(0.5f), {1.5f, 0, 0}}, true},
    {"spheres apart",
     {ShapeDesc::Sphere(1), {0, 0, 0}},
     {ShapeDesc::Sphere(0.5f), {1.5f + kGap, 0, 0}},
     false},
    // Sphere against box: face, edge and corner regions.
    {"sphere on box face",
     {ShapeDesc::Box({1, 1, 1}), {0, 0, 0}},
     {ShapeDesc::Sphere(0.5f), {0, 1.5f - kGap, 0}},
     true},
    {"sphere off box face",
     {ShapeDesc::Box({1, 1, 1}), {0, 0, 0}},
     {ShapeDesc::Sphere(0.5f), {0, 1.5f + kGap, 0}},
     false},
    {"sphere near box corner, inside its bounds",
     {ShapeDesc::Box({1, 1, 1}), {0, 0, 0}},
     {ShapeDesc::Sphere(0.5f), {1.4f, 1.4f, 1.4f}},
     false},
    {"sphere on box corner",
     {ShapeDesc::Box({1, 1, 1}), {0, 0, 0}},
     {ShapeDesc::Sphere(0.5f), glm::vec3(1.0f + 0.49f / std::sqrt(3.0f))},
     true},
    {"sphere off turned box edge",
     {ShapeDesc::Box({1, 1, 1}), {0, 0, 0}, AroundY(45)},
     {ShapeDesc::Sphere(0.5f), {kSqrt2 + 0.5f + kGap, 0, 0}},
     false},
    {"sphere on turned box edge",
     {ShapeDesc::Box({1, 1, 1}), {0, 0, 0}, AroundY(45)},
     {ShapeDesc::Sphere(0.5f), {kSqrt2 + 0.5f - kGap, 0, 0}},
     true},
    // Capsule against sphere and capsule.
    {"sphere at capsule cap",
     {ShapeDesc::Capsule(0.5f, 3), {0, 0, 0}},
     {ShapeDesc::Sphere(0.5f), {0, 2.0f - kGap, 0}},
     true},
    {"sphere beyond capsule cap",
     {ShapeDesc::Capsule(0.5f, 3), {0, 0, 0}},
     {ShapeDesc::Sphere(0.5f), {0, 2.0f + kGap, 0}},
     false},
    {"parallel capsules side by side",
     {ShapeDesc::Capsule(0.5f, 2), {0, 0, 0}},
     {ShapeDesc::Capsule(0.5f, 2), {1.0f - kGap, 0.3f, 0}},
     true},
    {"parallel capsules just apart",
     {ShapeDesc::Capsule(0.5f, 2), {0, 0, 0}},
     {ShapeDesc::Capsule(0.5f, 2), {1.0f + kGap, 0.3f, 0}},
     false},
    {"stacked capsules, caps apart",
     {ShapeDesc::Capsule(0.5f, 2), {0, 0, 0}},
     {ShapeDesc::Capsule(0.5f, 2), {0, 2.0f + kGap, 0}},
     false},
    {"crossed capsules touching",
     {ShapeDesc::Capsule(0.25f, 4), {0, 0, 0}},
     {ShapeDesc::Capsule(0.25f, 4), {0, 0, 0.5f - kGap}, AroundZ(90)},
     true},
    {"crossed capsules apart",
     {ShapeDesc::Capsule(0.25f, 4), {0, 0, 0}},
     {ShapeDesc::Capsule(0.25f, 4), {0, 0, 0.5f + kGap}, AroundZ(90)},
     false},
    // Capsule against box: the segment parameter minimum falls inside, at an end, or on an edge.
    {"capsule lying on box top",
     {ShapeDesc::Box({2, 0.5f, 2}), {0, 0, 0}},
     {ShapeDesc::Capsule(0.5f, 3), {0, 1.0f - kGap, 0}, AroundZ(90)},
     true},
    {"capsule lying above box top",
     {ShapeDesc::Box({2, 0.5f, 2}), {0, 0, 0}},
     {ShapeDesc::Capsule(0.5f, 3), {0, 1.0f + kGap, 0}, AroundZ(90)},
     false},
    {"upright capsule beside box",
     {ShapeDesc::Box({1, 1, 1}), {0, 0, 0}},
     {ShapeDesc::Capsule(0.5f, 2), {1.5f + kGap, 0.2f, 0}},
     false},
    {"capsule tip into box top",
     {ShapeDesc::Box({1, 1, 1}), {0, 0, 0}},
     {ShapeDesc::Capsule(0.5f, 2), {0.9f, 2.0f - kGap, 0.9f}},
     true},
    {"tilted capsule over box edge",
     {ShapeDesc::Box({1, 1, 1}), {0, 0, 0}},
     {ShapeDesc::Capsule(0.3f, 4),
      {1.0f + 0.3f / kSqrt2 + kGap, 1.0f + 0.3f / kSqrt2 + kGap, 0},
      AroundX(90)},
     false},
    {"tilted capsule on box edge",
     {ShapeDesc::Box({1, 1, 1}), {0, 0, 0}},
     {ShapeDesc::Capsule(0.3f, 4),
      {1.0f + 0.3f / kSqrt2 - kGap, 1.0f + 0.3f / kSqrt2 - kGap, 0},
      AroundX(90)},
     true},
    {"capsule crossing a turned box, centre outside",
     {ShapeDesc::Box({0.5f, 0.5f, 0.5f}), {0, 0, 0}, AroundY(45)},
     {ShapeDesc::Capsule(0.1f, 10), {0, 0, 0.2f}, AroundZ(90)},
     true},
    {"capsule passing a turned box corner",
     {ShapeDesc::Box({0.5f, 0.5f, 0.5f}), {0, 0, 0}, AroundY(45)},
     {ShapeDesc::Capsule(0.1f, 10), {0, 0, 0.5f * kSqrt2 + 0.1f + kGap}, AroundZ(90)},
     false},
    // Box against box.
    {"boxes face to face",
     {ShapeDesc::Box({1, 1, 1}), {0, 0, 0}},
     {ShapeDesc::Box({1, 1, 1}), {2.0f - kGap, 0, 0}},
     true},
    {"boxes face apart",
     {ShapeDesc::Box({1, 1, 1}), {0, 0, 0}},
     {ShapeDesc::Box({1, 1, 1}), {2.0f + kGap, 0, 0}},
     false},
    {"turned box corner into face",
     {ShapeDesc::Box({1, 1, 1}), {0, 0, 0}},
     {ShapeDesc::Box({1, 1, 1}), {1.0f + kSqrt2 - kGap, 0, 0}, AroundY(45)},
     true},
    {"turned box corner off face",
     {ShapeDesc::Box({1, 1, 1}), {0, 0, 0}},
     {ShapeDesc::Box({1, 1, 1}), {1.0f + kSqrt2 + kGap, 0, 0}, AroundY(45)},
     false},
    // A top edge along X under a bottom edge along Z: no face normal separates these, only the
    // cross product of the two edges.
    {"edge across edge apart",
     {ShapeDesc::Box({1, 1, 1}), {0, 0, 0}, AroundX(45)},
     {ShapeDesc::Box({1, 1, 1}), {0, 2.0f * kSqrt2 + kGap, 0}, AroundZ(45)},
     false},
    {"edge across edge touching",
     {ShapeDesc::Box({1, 1, 1}), {0, 0, 0}, AroundX(45)},
     {ShapeDesc::Box({1, 1, 1}), {0, 2.0f * kSqrt2 - kGap, 0}, AroundZ(45)},
     true},
};

class ShapeOverlapTest : public testing::TestWithParam<OverlapCase> {};

// The answer must not depend on which shape is passed first, so each row checks both orders.
TEST_P(ShapeOverlapTest, MatchesGeometryBothWaysRound) {
  const OverlapCase& c = GetParam();
  const WorldShape a = MakeWorldShape(c.a.shape, glm::vec3(0), c.a.position, c.a.rotation);
  const WorldShape b = MakeWorldShape(c.b.shape, glm::vec3(0), c.b.position, c.b.rotation);
  EXPECT_EQ(ShapesOverlap(a, b), c.overlap);
  EXPECT_EQ(ShapesOverlap(b, a), c.overlap);
}

INSTANTIATE_TEST_SUITE_P(Pairs, ShapeOverlapTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<OverlapCase>& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "stacked capsules, caps apart" becomes
                           // "stacked_capsules__caps_apart".
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             // The cast matters because isalnum is undefined for negative values,
                             // which a plain char can hold.
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

TEST(WorldShape, CentreOffsetTurnsWithTheCollider) {
  // A shape offset one metre along local +Z, turned 90 degrees about Y, sits at +X.
  const WorldShape s = MakeWorldShape(ShapeDesc::Sphere(0.5f), {0, 0, 1}, {10, 0, 0}, AroundY(90));
  // The turn takes the offset (0, 0, 1) to (1, 0, 0), and adding the position gives 10 + 1 = 11.
  // Had the offset been added without turning it, x would stay 10 and z would be 1.
  EXPECT_NEAR(s.center.x, 11.0f, 1e-5f);
  EXPECT_NEAR(s.center.z, 0.0f, 1e-5f);
}

TEST(WorldShape, BoundsEncloseTurnedShapesTightly) {
  const Aabb box =
      ComputeAabb(MakeWorldShape(ShapeDesc::Box({1, 1, 1}), glm::vec3(0), {0, 0, 0}, AroundY(45)));
  // The corner at (1, 1) in the XZ plane swings onto the X axis at distance sqrt 2, while the
  // height is untouched by a turn about Y.
  EXPECT_NEAR(box.max.x, kSqrt2, 1e-5f);
  EXPECT_NEAR(box.max.y, 1.0f, 1e-5f);
  const Aabb capsule =
      ComputeAabb(MakeWorldShape(ShapeDesc::Capsule(0.5f, 3), glm::vec3(0), {0, 0, 0}, AroundZ(90)));
  // Lying along X, the capsule reaches half its height, 3 / 2 = 1.5, sideways but only its radius
  // upwards. Bounds taken from a turned enclosing box would still pass here; bounds taken from an
  // enclosing sphere would fail on y.
  EXPECT_NEAR(capsule.max.x, 1.5f, 1e-5f);
  EXPECT_NEAR(capsule.max.y, 0.5f, 1e-5f);
}

TEST(WorldShape, DegenerateSizesAreClampedNotZero) {
  const ShapeDesc s = SanitizeShape({ShapeType::Capsule, glm::vec3(0), 0.0f, 0.0f});
  EXPECT_GT(s.radius, 0.0f);
  // A capsule's height includes both caps, so it can never be less than twice the radius, even
  // when both were given as zero.
  EXPECT_GE(s.height, 2.0f * s.radius);
  const ShapeDesc flat = SanitizeShape(ShapeDesc::Box({2, 0, -1}));
  EXPECT_GT(flat.halfExtents.y, 0.0f);
  // A negative half extent loses its sign and keeps its size, whereas the zero beside it is raised
  // to something positive.
  EXPECT_EQ(flat.halfExtents.z, 1.0f);
  // A height of 0.2 cannot hold two caps of radius 0.5, so it grows to 2 * 0.5 = 1, which leaves a
  // sphere.
  EXPECT_EQ(SanitizeShape(ShapeDesc::Capsule(0.5f, 0.2f)).height, 1.0f);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Leaves the local centre offset at zero, so the given position is the shape's centre in the
// world.
WorldShape Place(const ShapeDesc& shape, glm::vec3 position, glm::quat rotation = {1, 0, 0, 0}) {
  return MakeWorldShape(shape, glm::vec3(0), position, rotation);
}

// A ray and the first surface it should meet. In rows that expect a miss, the distance and normal
// are placeholders that are not compared.
struct RayCase {
  const char* name;
  Placed target;
  glm::vec3 origin;
  glm::vec3 direction;  // unit
  bool hit;
  float distance;
  glm::vec3 normal;
};

// A ray that starts inside a shape counts as a miss. In the turned box row the near edge is at 5 -
// sqrt 2 and its faces slope at 45 degrees, so a ray 0.1 to the side travels 0.1 further. The
// sphere is passed 0.6 off centre, which puts the hit sqrt(1 - 0.36) = 0.8 before it. The off-axis
// capsule ray passes 0.3 above the cap centre at y = 1, so it hits 0.4 early and the normal is
// (-0.4, 0.3) / 0.5.
const RayCase kRayCases[] = {
    {"box face", {ShapeDesc::Box({1, 2, 3}), {5, 0, 0}}, {0, 1.5f, 2.5f}, {1, 0, 0}, true, 4, {-1, 0, 0}},
    {"turned box, beside its edge",
     {ShapeDesc::Box({1, 1, 1}), {5, 0, 0}, AroundY(45)},
     {0, 0, 0.1f},
     {1, 0, 0},
     true,
     5 - kSqrt2 + 0.1f,
     {-1 / kSqrt2, 0, 1 / kSqrt2}},
    {"box missed beside its slab",
     {ShapeDesc::Box({1, 1, 1}), {5, 0, 0}},
     {0, 1.01f, 0},
     {1, 0, 0},
     false,
     0,
     {}},
    {"from inside a box", {ShapeDesc::Box({1, 1, 1}), {0, 0, 0}}, {0.5f, 0, 0}, {1, 0, 0}, false, 0, {}},
    {"box behind", {ShapeDesc::Box({1, 1, 1}), {-5, 0, 0}}, {0, 0, 0}, {1, 0, 0}, false, 0, {}},
    {"box beyond reach", {ShapeDesc::Box({1, 1, 1}), {12, 0, 0}}, {0, 0, 0}, {1, 0, 0}, false, 0, {}},
    {"huge box stays exact",
     {ShapeDesc::Box({1, 2000, 2000}), {1001, 0, 0}},
     {0, 733.3f, -1234.5f},
     {1, 0, 0},
     true,
     1000,
     {-1, 0, 0}},
    {"sphere", {ShapeDesc::Sphere(1), {0, 0, 5}}, {0, 0.6f, 0}, {0, 0, 1}, true, 5 - 0.8f, {0, 0.6f, -0.8f}},
    {"from inside a sphere", {ShapeDesc::Sphere(1), {0, 0, 0}}, {0, 0, 0.5f}, {0, 0, 1}, false, 0, {}},
    {"capsule side",
     {ShapeDesc::Capsule(0.5f, 3), {4, 0, 0}},
     {0, 0.9f, 0},
     {1, 0, 0},
     true,
     3.5f,
     {-1, 0, 0}},
    {"capsule cap along its axis",
     {ShapeDesc::Capsule(0.5f, 3), {0, 0, 0}},
     {0, 10, 0},
     {0, -1, 0},
     true,
     8.5f,
     {0, 1, 0}},
    {"capsule cap off axis",
     {ShapeDesc::Capsule(0.5f, 3), {4, 0, 0}},
     {0, 1.3f, 0},
     {1, 0, 0},
     true,
     4 - std::sqrt(0.25f - 0.09f),
     {-0.8f, 0.6f, 0}},
    {"from inside a capsule",
     {ShapeDesc::Capsule(0.5f, 3), {0, 0, 0}},
     {0, 1.2f, 0},
     {1, 0, 0},
     false,
     0,
     {}},
};

class RayShapeTest : public testing::TestWithParam<RayCase> {};

TEST_P(RayShapeTest, FindsTheFirstSurfaceFromOutside) {
  const RayCase& c = GetParam();
  RayShapeHit hit;
  // Rows that hit get 10 units to spare, so the limit cannot decide them. Rows that miss get
  // exactly 10, which is why the box at 12, with its near face at 11, is beyond reach.
  const bool found = RayShape(Place(c.target.shape, c.target.position, c.target.rotation), c.origin,
                              c.direction, 10.0f + (c.hit ? c.distance : 0.0f), hit);
  // Stops the test on a mismatch, so the comparisons below never read a result that was not filled
  // in.
  ASSERT_EQ(found, c.hit);
  if (!c.hit) return;
  // The huge box is hit at 1000, where neighbouring floats are about 0.00006 apart, so this
  // tolerance leaves room for hardly more than one rounding step.
  EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
  EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-4f);
  EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-4f);
  EXPECT_NEAR(hit.normal.z, c.normal.z, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Rays, RayShapeTest, testing::ValuesIn(kRayCases),
                         [](const testing::TestParamInfo<RayCase>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

TEST(RayShape, MaxDistanceCutsTheRayShort) {
  RayShapeHit hit;
  const WorldShape box = Place(ShapeDesc::Box({1, 1, 1}), {5, 0, 0});
  // The near face is at 5 - 1 = 4, and the two limits lie just to either side of it.
  EXPECT_FALSE(RayShape(box, {0, 0, 0}, {1, 0, 0}, 3.99f, hit));
  EXPECT_TRUE(RayShape(box, {0, 0, 0}, {1, 0, 0}, 4.01f, hit));
}

TEST(RoundSeparation, GivesSignedDistanceAndTheWayOut) {
  const WorldShape capsule = Place(ShapeDesc::Capsule(0.5f, 2), {0, 0, 0});
  // Apart from a box side.
  Separation s = RoundSeparation(capsule, Place(ShapeDesc::Box({1, 1, 1}), {2, 0, 0}));
  // The box side is at x = 1 and the capsule's at 0.5. The normal points from the second shape
  // towards the first, the way the first has to move to get out.
  EXPECT_NEAR(s.distance, 0.5f, 1e-5f);
  EXPECT_NEAR(s.normal.x, -1.0f, 1e-5f);
  // Core segment inside a box: out through the nearest face, depth counted negative.
  s = RoundSeparation(capsule, Place(ShapeDesc::Box({1, 5, 5}), {0.8f, 0, 0}));
  // The box starts at 0.8 - 1 = -0.2, so the core line at x = 0 is 0.2 deep. The radius comes on
  // top, because the whole capsule has to leave: -0.7 in all.
  EXPECT_NEAR(s.distance, -0.2f - 0.5f, 1e-5f);
  EXPECT_NEAR(s.normal.x, -1.0f, 1e-5f);
  // Against a capsule and a sphere.
  s = RoundSeparation(capsule, Place(ShapeDesc::Capsule(0.25f, 4), {0, 0, 1}, AroundZ(90)));
  // The axes are 1 apart and the radii take up 0.5 + 0.25 of that.
  EXPECT_NEAR(s.distance, 0.25f, 1e-5f);
  EXPECT_NEAR(s.normal.z, -1.0f, 1e-5f);
  s = RoundSeparation(Place(ShapeDesc::Sphere(0.5f), {0, 0, 0}),
                      Place(ShapeDesc::Sphere(0.5f), {0, 0.8f, 0}));
  // The centres are 0.8 apart and the radii add up to 1, so the spheres overlap by 0.2. The first
  // one is the lower, hence the normal pointing down.
  EXPECT_NEAR(s.distance, -0.2f, 1e-5f);
  EXPECT_NEAR(s.normal.y, -1.0f, 1e-5f);
}

TEST(RoundSeparation, TellsWhenTheCoreIsInsideABox) {
  const WorldShape capsule = Place(ShapeDesc::Capsule(0.5f, 2), {0, 0, 0});
  // The box face at x = -0.2 lies past the core line at x = 0. In the next check the face is at
  // 0.3, closer than the radius of 0.5 but not past the core.
  EXPECT_TRUE(RoundSeparation(capsule, Place(ShapeDesc::Box({1, 5, 5}), {0.8f, 0, 0})).coreInside);
  // Overlapping by less than the radius: the core is still out.
  EXPECT_FALSE(RoundSeparation(capsule, Place(ShapeDesc::Box({1, 5, 5}), {1.3f, 0, 0})).coreInside);
  // The flag concerns boxes only: it stays false even with the sphere's centre lying on the
  // capsule's core.
  EXPECT_FALSE(RoundSeparation(capsule, Place(ShapeDesc::Sphere(1), {0, 0, 0})).coreInside);
}

// Moving by the clearance along a direction puts the box behind the round shape with the gap to
// spare, and no less would.
struct ClearanceCase {
  const char* name;
  Placed box;
  glm::vec3 direction;
  float clearance;
};

// In the last row the box begins at x = 4 and the capsule ends at 0.5, so going towards -X it is
// already clear. The expected answer is then zero, not a negative distance.
const ClearanceCase kClearanceCases[] = {
    // The capsule (radius 0.5, 2 tall, at the origin) inside a box 2 x 1 x 2 centred at
    // y = 0.2: its foot at -1 goes past the top at 0.7, its side at -0.5 past x = 1.
    {"up through the top", {ShapeDesc::Box({1, 0.5f, 1}), {0, 0.2f, 0}}, {0, 1, 0}, 1.7f + kGap},
    {"out of a side", {ShapeDesc::Box({1, 0.5f, 1}), {0, 0.2f, 0}}, {-1, 0, 0}, 1.5f + kGap},
    // Turned 45 degrees about y, the box reaches sqrt 2 along x.
    {"out of a turned box",
     {ShapeDesc::Box({1, 0.5f, 1}), {0, 0.2f, 0}, AroundY(45)},
     {1, 0, 0},
     kSqrt2 + 0.5f + kGap},
    {"already clear behind", {ShapeDesc::Box({1, 0.5f, 1}), {5, 0, 0}}, {-1, 0, 0}, 0.0f},
};

// GoogleTest finds this through the argument's namespace and prints the row's name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const ClearanceCase& c, std::ostream* os) { *os << c.name; }

class Clearance : public testing::TestWithParam<ClearanceCase> {};

TEST_P(Clearance, ClearsTheBoxByTheGap) {
  const ClearanceCase& c = GetParam();
  const WorldShape capsule = Place(ShapeDesc::Capsule(0.5f, 2), {0, 0, 0});
  const WorldShape box = Place(c.box.shape, c.box.position, c.box.rotation);
  const float d = ClearanceAlong(capsule, box, c.direction, kGap);
  EXPECT_NEAR(d, c.clearance, 1e-5f);
  // A capsule that is already clear has no contact to step back into, so the overlap check at the
  // end would not hold for it.
  if (d == 0.0f) return;
  WorldShape moved = capsule;
  moved.center += c.direction * d;
  EXPECT_FALSE(ShapesOverlap(moved, box));
  // The first move ends one gap beyond contact, so going back two gaps ends one gap inside. For
  // the top row that is 1.701 up, then back to 1.699, where contact is at 1.7.
  moved.center -= c.direction * (2.0f * kGap);
  EXPECT_TRUE(ShapesOverlap(moved, box));
}

INSTANTIATE_TEST_SUITE_P(Ways, Clearance, testing::ValuesIn(kClearanceCases),
                         [](const testing::TestParamInfo<ClearanceCase>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

TEST(SweepRound, StopsAtTheGapAndLetsGrazingAndRecedingMotionGo) {
  const WorldShape sphere = Place(ShapeDesc::Sphere(0.5f), {0, 0, 0});
  const WorldShape wall = Place(ShapeDesc::Box({0.5f, 5, 5}), {3, 0, 0});  // face at 2.5
  SweepHit hit;
  ASSERT_TRUE(SweepRound(sphere, {4, 0, 0}, wall, 0.01f, hit));
  // The sphere's front is at 0.5 and the face at 2.5, which leaves 2 to travel. Stopping 0.01
  // short gives 1.99 of the 4 units, a fraction of 0.4975.
  EXPECT_NEAR(hit.fraction * 4, 2.0f - 0.01f, 1e-4f);
  EXPECT_NEAR(hit.normal.x, -1.0f, 1e-5f);
  // 1.9 is less than the 1.99 available, so the motion ends before the gap is reached. A sweep
  // reports a hit only within the given motion, not along its extension.
  EXPECT_FALSE(SweepRound(sphere, {1.9f, 0, 0}, wall, 0.01f, hit));  // stops short of it

  // The surface is at 2.495, only 0.005 from the face and so already within the gap. From there
  // the direction of motion alone decides whether there is a hit.
  const WorldShape touching = Place(ShapeDesc::Sphere(0.5f), {1.995f, 0, 0});
  EXPECT_FALSE(SweepRound(touching, {0, 0, 1}, wall, 0.01f, hit));    // along the face
  EXPECT_FALSE(SweepRound(touching, {-1, 0, 0}, wall, 0.01f, hit));   // away from it
  ASSERT_TRUE(SweepRound(touching, {0.5f, 0, 1}, wall, 0.01f, hit));  // into it
  // No movement is allowed at all, and the fraction must be exactly zero. A negative one would
  // push the sphere backwards along its motion.
  EXPECT_EQ(hit.fraction, 0.0f);
}

// Pseudo-random, but the same on every run and every platform.
struct Lcg {
  uint32_t state = 12345;
  float Next(float lo, float hi) {
    // Unsigned arithmetic wraps at 32 bits by definition, so the overflow here is part of the
    // generator.
    state = state * 1664525u + 1013904223u;
    // Dropping the low 8 bits leaves 24, which a float holds exactly. Dividing by 2^24 gives a
    // fraction from 0 up to but not including 1; a state of 2^31 gives 0.5, the middle of the
    // range.
    return lo + (hi - lo) * static_cast<float>(state >> 8) / 16777216.0f;
  }
};

TEST(SweepRound, NeverEndsInsideAndNeverMissesOnManyRandomMoves) {
  Lcg rng;
  // Indexing three obstacles with i % 3 and two movers with i % 2 goes through all six pairs in
  // every six rounds.
  const ShapeDesc obstacles[] = {ShapeDesc::Box({1.5f, 0.2f, 0.7f}), ShapeDesc::Sphere(0.6f),
                                 ShapeDesc::Capsule(0.3f, 3.0f)};
  const ShapeDesc movers[] = {ShapeDesc::Sphere(0.3f), ShapeDesc::Capsule(0.4f, 1.8f)};
  // Hides the file's smaller gap of the same name, so everything in this test uses 0.01.
  constexpr float kGap = 0.01f;
  int hits = 0;
  for (int i = 0; i < 3000; ++i) {
    const glm::quat turnA =
        glm::normalize(glm::quat(rng.Next(-1, 1), rng.Next(-1, 1), rng.Next(-1, 1), rng.Next(-1, 1)));
    const glm::quat turnB =
        glm::normalize(glm::quat(rng.Next(-1, 1), rng.Next(-1, 1), rng.Next(-1, 1), rng.Next(-1, 1)));
    const WorldShape b = Place(obstacles[i % 3], {0, 0, 0}, turnB);
    const glm::vec3 from(rng.Next(-4, 4), rng.Next(-4, 4), rng.Next(-4, 4));
    const WorldShape a = Place(movers[i % 2], from, turnA);
    // A mover that starts within the gap would fail the very first sample below, whatever the
    // sweep answered.
    if (RoundSeparation(a, b).distance <= kGap) continue;  // only moves that start clear
    // Subtracting the start makes the move end at a random point within 8 units of the obstacle's
    // centre on each axis, instead of merely heading in a random direction.
    const glm::vec3 motion = glm::vec3(rng.Next(-1, 1), rng.Next(-1, 1), rng.Next(-1, 1)) * 8.0f - from;
    SweepHit hit;
    const bool found = SweepRound(a, motion, b, kGap, hit);
    hits += found;
    // Sample the path up to where the sweep says it stops: it must stay clear all the way.
    const float end = found ? hit.fraction : 1.0f;
    WorldShape moved = a;
    for (int k = 0; k <= 200; ++k) {
      moved.center = a.center + motion * (end * k / 200.0f);
      // The small allowance is for the last sample, which after a hit sits right at the gap.
      ASSERT_GT(RoundSeparation(moved, b).distance, kGap - 1e-4f) << "move " << i << " sample " << k;
    }
    if (found) {
      moved.center = a.center + motion * hit.fraction;
      // The samples alone would accept a sweep that stops far too early; this makes sure that it
      // stops at the gap.
      EXPECT_NEAR(RoundSeparation(moved, b).distance, kGap, 1e-3f) << "move " << i;
    }
  }
  // Guards against a test that passes because hardly any move came near an obstacle.
  EXPECT_GT(hits, 200);  // a fair share of the moves do meet the obstacle
}

}  // namespace
}  // namespace engine

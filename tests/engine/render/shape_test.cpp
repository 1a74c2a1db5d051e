// Shapes designed in data: the shaped kinds' fields load from a scene and name their mesh, and a
// bad design stops the load with one message that says where and what.
#include "engine/render/shape.hpp"

#include <gtest/gtest.h>

#include "engine/render/primitive_mesh.hpp"
#include "engine/scene/scene_loader.hpp"
#include "tests/support/test_world.hpp"

namespace {

using engine::Shape;

struct ShapeDataTest : ::testing::Test {
  void SetUp() override { testing_support::RegisterAllTypes(); }

  Shape* LoadOne(const std::string& components, std::string* error = nullptr) {
    const std::string text = R"({"objects": [{"name": "A", "components": [)" + components + "]}]}";
    auto roots = engine::LoadSceneText(world, text, "shape.json", /*place=*/true, error);
    if (!roots || roots->empty()) return nullptr;
    return (*roots)[0]->GetComponent<Shape>();
  }
  engine::World world;
};

TEST_F(ShapeDataTest, ShapedKindsLoadTheirDesignAndShareAMeshPerDesign) {
  Shape* basin = LoadOne(
      R"({"type": "Shape", "kind": "Lathe", "profile": [[0, 0], [0.4, 0], [0.5, 0.3], [0, 0.3]], "segments": 12})");
  ASSERT_NE(basin, nullptr);
  ASSERT_EQ(basin->profile.size(), 4u);
  EXPECT_EQ(basin->profile[2], engine::Vec2(0.5f, 0.3f));
  const int id = basin->MeshId();
  ASSERT_GE(id, 0);
  // 12 steps round, one band of two triangles each per segment of the profile, less the
  // triangles that would meet at the axis.
  EXPECT_EQ(engine::ShapedMesh(id).indices.size() / 3, 12u * (1 + 2 + 1));
  EXPECT_EQ(basin->MeshId(), id) << "asking again makes nothing new";

  basin->profile[2].x = 0.6f;  // a designer's live edit is a new design
  EXPECT_NE(basin->MeshId(), id);

  Shape* box = LoadOne(R"({"type": "Shape", "kind": "RoundedBox", "size": [2, 1, 1], "radius": 0.2})");
  ASSERT_NE(box, nullptr);
  EXPECT_GE(box->MeshId(), 0);
  Shape* plain = LoadOne(R"({"type": "Shape", "kind": "Box", "tiles": 1.5, "castShadow": false})");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->MeshId(), -1) << "a plain kind draws its unit mesh";
  EXPECT_FALSE(plain->castShadow);
  EXPECT_FLOAT_EQ(plain->tiles, 1.5f);
}

struct BadShape {
  const char* name;
  const char* component;
  const char* path;
  const char* problem;
};

TEST_F(ShapeDataTest, ABadDesignStopsTheLoadWithOneClearMessage) {
  const BadShape cases[] = {
      {"a profile with no points", R"({"type": "Shape", "kind": "Lathe", "profile": []})",
       "/objects/0/components/0/profile", "a lathe profile needs at least 2 (radius, height) points, got 0"},
      {"a profile of one point", R"({"type": "Shape", "kind": "Lathe", "profile": [[0.2, 0]]})",
       "/objects/0/components/0/profile", "got 1"},
      {"a point inside the axis", R"({"type": "Shape", "kind": "Lathe", "profile": [[0, 0], [-0.2, 1]]})",
       "/objects/0/components/0/profile", "point 1 has a negative radius -0.2"},
      {"a point that is no pair", R"({"type": "Shape", "kind": "Lathe", "profile": [[0, 0], [0.2]]})",
       "/objects/0/components/0/profile/1", "expected a list of 2 numbers"},
      {"too few steps round", R"({"type": "Shape", "kind": "Torus", "segments": 2})",
       "/objects/0/components/0/segments", "3"},
      {"a negative radius", R"({"type": "Shape", "kind": "RoundedBox", "radius": -0.1})",
       "/objects/0/components/0/radius", "0"},
      {"an unknown kind", R"({"type": "Shape", "kind": "Donut"})", "/objects/0/components/0/kind", "Torus"},
  };
  for (const BadShape& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_EQ(LoadOne(c.component, &error), nullptr);
    EXPECT_NE(error.find("shape.json"), std::string::npos) << error;
    EXPECT_NE(error.find(c.path), std::string::npos) << error;
    EXPECT_NE(error.find(c.problem), std::string::npos) << error;
  }
}

}  // namespace

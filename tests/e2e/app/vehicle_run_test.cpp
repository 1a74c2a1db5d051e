// The test drive through the real executable: the wheel-physics car, steered only by the
// joystick, rolls the way the stick points and stays on its wheels.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>

#include "tests/e2e/app/salon_process.hpp"
#include "tests/e2e/app/salon_scene.hpp"
#include "tests/support/test_world.hpp"

namespace {

using e2e::Json;

struct DriveCase {
  const char* name;
  float stickX, stickY;
  int axis;       // the world axis the car should gain along (0: x, 2: z)
  float atLeast;  // metres gained along it
};

void PrintTo(const DriveCase& c, std::ostream* os) { *os << c.name; }

class TestDrive : public testing::TestWithParam<DriveCase> {};

TEST_P(TestDrive, TheCarGoesWhereTheStickPointsOnItsWheels) {
  const DriveCase& c = GetParam();
  const Json scene = e2e::LoadSceneFile("vehicle");
  const Json* car = e2e::FindSceneObject(scene, "Car");
  ASSERT_NE(car, nullptr);
  ASSERT_NE(e2e::FindSceneComponent(*car, "VehicleController"), nullptr);

  testing_support::TempFolder folder;
  const std::string script = folder.File("drive.json");
  std::ofstream(script) << R"([
    {"at": 0.5, "read": "Car.position"},
    {"at": 0.6, "joystick": [)"
                        << c.stickX << ", " << c.stickY << R"(]},
    {"at": 5.0, "read": "Car.position"},
    {"at": 5.1, "quit": true}
  ])";
  const e2e::RunResult r = e2e::Salon("--scene vehicle --headless --data-dir " + folder.File("data") +
                                      " --script " + script + " --report " + folder.File("report.json"));
  ASSERT_EQ(r.status, 0) << r.output;
  std::ifstream in(folder.File("report.json"));
  const Json report = Json::parse(in, nullptr, false);
  ASSERT_TRUE(report.is_object()) << "no report";
  std::vector<Json> positions;
  for (const Json& read : report["reads"])
    if (read["path"] == "Car.position") positions.push_back(read["value"]);
  ASSERT_EQ(positions.size(), 2u) << report.dump();
  const float before = positions[0][c.axis].get<float>(), after = positions[1][c.axis].get<float>();
  EXPECT_GE(after - before, c.atLeast) << report["reads"].dump();
  // Rolling on its wheels, the body stays about a wheel's height over the ground.
  EXPECT_GT(positions[1][1].get<float>(), 0.3f);
  EXPECT_LT(positions[1][1].get<float>(), 1.5f);
}

INSTANTIATE_TEST_SUITE_P(Vehicle, TestDrive,
                         testing::Values(DriveCase{"Ahead", 0.0f, 1.0f, 2, 8.0f},
                                         DriveCase{"TurningRight", 1.0f, 0.0f, 0, 3.0f}),
                         [](const testing::TestParamInfo<DriveCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

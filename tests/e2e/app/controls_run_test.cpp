// The controls a player has, through the real executable and its script runner, as a returning
// player would use them: the car driven by the stick alone to the far end of the yard and parked
// back on its spot; the nail table's close-up giving the view back when the player walks off or
// the service starts; the upgrade office walked into and out of with the keys; money taken from
// anywhere on a mat; a bottle and a customer carried together; the guide never standing in the
// walk it asks for. Positions come from the scene file, so moving a thing moves its test.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "tests/e2e/app/salon_process.hpp"
#include "tests/e2e/app/salon_scene.hpp"
#include "tests/e2e/app/scripted_salon_run.hpp"
#include "tests/support/returning_player.hpp"
#include "tests/support/test_world.hpp"

namespace {

using e2e::Json;
using engine::Vec3;

std::string At(Vec3 p) {
  return "[" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + "]";
}
std::string Num(float v) { return std::to_string(v); }

Vec3 AsVec3(const Json& v) {
  if (!v.is_array() || v.size() != 3) return Vec3(NAN);
  return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}
float Ground(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

class ControlsRun : public e2e::ScriptedSalonRun {
 protected:
  // World position of a scene object from the file (parents' positions added; the salon's
  // objects on these paths are not rotated).
  Vec3 Where(const std::string& path) {
    Vec3 sum(0.0f);
    std::string prefix;
    size_t from = 0;
    for (;;) {
      const size_t slash = path.find('/', from);
      prefix = path.substr(0, slash);
      const Json* o = e2e::FindSceneObject(scene, prefix);
      EXPECT_NE(o, nullptr) << prefix;
      if (o) sum += e2e::Vec3Of(*o, "position", Vec3(0.0f));
      if (slash == std::string::npos) return sum;
      from = slash + 1;
    }
  }
  // The centre on the floor of an object's box trigger.
  Vec3 TriggerOf(const std::string& path) {
    const Json* o = e2e::FindSceneObject(scene, path);
    const Json* box = o ? e2e::FindSceneComponent(*o, "BoxCollider") : nullptr;
    EXPECT_NE(box, nullptr) << path;
    const Vec3 c = box ? e2e::Vec3Of(*box, "center", Vec3(0.0f)) : Vec3(0.0f);
    const Vec3 p = Where(path);
    return {p.x + c.x, 0.0f, p.z + c.z};
  }
};

// The stick steers in the world: held up, left, up, the car goes up, left and up the screen in
// straight lines to the yard's far corner, with the view standing over it the whole way; back
// the same way it parks on its spot. Let out in the get-in zone, the player stays out until it
// has walked off the zone and come back.
TEST_F(ControlsRun, TheCarIsDrivenByTheStickToTheFarCornerAndParkedAndTakesThePlayerOnlyAfterALeave) {
  const Vec3 car = Where("Yard/Car"), zone = Where("Yard/Car/GetInZone");
  const Json* carObject = e2e::FindSceneObject(scene, "Yard/Car");
  ASSERT_NE(carObject, nullptr);
  const Json& move = (*e2e::FindSceneComponent(*carObject, "Car"))["movementStats"];
  const float speed = move["moveSpeed"].get<float>();
  const Json* cam = e2e::FindSceneComponent(*e2e::FindSceneObject(scene, "Yard/Car/CarCam"), "VirtualCamera");
  const Vec3 offset = e2e::Vec3Of(*cam, "followOffset", Vec3(0.0f));
  // Up 1 s, left 1.8 s, up 0.6 s, and back: the far corner lies about this far off the spot.
  const Vec3 far = car + Vec3(-1.8f * speed, 0.0f, 1.6f * speed);
  const Json report = Run(R"([
    {"at": 0.3, "place": "Player", "position": )" +
                          At(zone) + R"(},
    {"at": 2.2, "read": "Yard/Car/Player.active"},
    {"at": 2.3, "joystick": [0, 1]},
    {"at": 3.3, "joystick": [-1, 0]},
    {"at": 4.2, "read": "Yard/Car.position"},
    {"at": 4.2, "read": "Main Camera.position"},
    {"at": 5.1, "joystick": [0, 1]},
    {"at": 5.7, "joystick": [0, 0]},
    {"at": 5.8, "read": "Yard/Car.position"},
    {"at": 5.8, "read": "Main Camera.position"},
    {"at": 6.0, "joystick": [0, -1]},
    {"at": 6.6, "joystick": [1, 0]},
    {"at": 8.4, "joystick": [0, -1]},
    {"at": 9.6, "joystick": [0, 0]},
    {"at": 11.0, "read": "Player.active"},
    {"at": 11.0, "read": "Yard/Parking/ParkingPoint/Car.position"},
    {"at": 11.0, "read": "Player.position"},
    {"at": 14.0, "read": "Player.active"},
    {"at": 14.1, "joystick": [-1, 0]},
    {"at": 14.7, "joystick": [0, 0]},
    {"at": 14.9, "joystick": [1, 0]},
    {"at": 15.5, "joystick": [0, 0]},
    {"at": 17.5, "read": "Yard/Parking/ParkingPoint/Car/Player.active"},
    {"at": 17.6, "quit": true}
  ])");
  ASSERT_TRUE(report.is_object()) << "no report";
  EXPECT_EQ(ReadAt(report, 2.2, "Yard/Car/Player.active"), false) << "in the car";
  const Vec3 turning = AsVec3(ReadAt(report, 4.2, "Yard/Car.position"));
  const Vec3 corner = AsVec3(ReadAt(report, 5.8, "Yard/Car.position"));
  EXPECT_LT(Ground(corner, far), 1.0f) << corner.x << ", " << corner.z << ": not where the stick sent it";
  EXPECT_GT(Ground(corner, car), 15.0f) << "the far end of the yard";
  EXPECT_LT(std::abs(turning.z - (car.z + speed)), 0.5f) << "held left, the car went left, not round";
  for (double at : {4.2, 5.8}) {
    SCOPED_TRACE(at);
    const Vec3 view = AsVec3(ReadAt(report, at, "Main Camera.position"));
    const Vec3 under = AsVec3(ReadAt(report, at, "Yard/Car.position"));
    EXPECT_LT(glm::distance(view - under, offset), 0.3f) << "the view stands over the car";
  }
  EXPECT_EQ(ReadAt(report, 11.0, "Player.active"), true) << "parked, the player is out";
  const Vec3 parked = AsVec3(ReadAt(report, 11.0, "Yard/Parking/ParkingPoint/Car.position"));
  EXPECT_LT(Ground(parked, Where("Yard/Parking")), 0.05f) << "on its spot";
  EXPECT_EQ(ReadAt(report, 14.0, "Player.active"), true) << "standing in the zone it was let out in";
  EXPECT_EQ(ReadAt(report, 17.5, "Yard/Parking/ParkingPoint/Car/Player.active"), false)
      << "walked off and back: in again";
}

// The nail table's close-up: it comes when the customer sits, goes when the player walks off by
// the stick (to fetch the polish), and with a second customer, served without waiting, it goes
// when the worker starts although the player stays at the table.
TEST_F(ControlsRun, TheNailTablesCloseUpGoesWhenThePlayerWalksOffOrTheServiceStarts) {
  const Vec3 table = Where("Salon/NailSite");
  const Vec3 first = Where("Salon/NailSite/Building/Customers/Customer15") - Vec3(0, 0, 0.35f);
  const Vec3 second = Where("Salon/NailSite/Building/Customers/Customer16") - Vec3(0, 0, 0.35f);
  const Vec3 mat = table - Vec3(0, 0, 1.5f), aside = table - Vec3(0, 0, 5.0f);
  const Vec3 shelfFront = Where("Salon/Shelf") + Vec3(-3.3f, 0, -0.2f);
  const std::string camera = "Salon/NailSite/Building/NailTable/NailCam:VirtualCamera.priority",
                    seated = "Salon/NailSite/Building/NailTable:Skami.hasCustomer";
  const Json report = Run(R"([
    {"at": 0.1, "set": "Managers/ResourceManager:ResourceManager.stats.money", "value": 1000},
    {"at": 0.3, "place": "Player", "position": )" +
                          At(table) + R"(},
    {"at": 12.0, "place": "Player", "position": [14, 0, 0]},
    {"at": 12.5, "place": "Player", "position": )" +
                          At(first) + R"(},
    {"at": 13.5, "place": "Player", "position": )" +
                          At(mat) + R"(},
    {"at": 14.3, "read": ")" +
                          camera + R"("},
    {"at": 14.3, "read": ")" +
                          seated + R"("},
    {"at": 14.4, "joystick": [0, -1]},
    {"at": 15.2, "joystick": [0, 0]},
    {"at": 15.3, "read": ")" +
                          camera + R"("},
    {"at": 16.5, "read": "Main Camera.position"},
    {"at": 16.5, "read": "Player.position"},
    {"at": 17.0, "place": "Player", "position": )" +
                          At(shelfFront) + R"(},
    {"at": 17.2, "joystick": [1, 0]},
    {"at": 17.8, "joystick": [0, 0]},
    {"at": 20.5, "place": "Player", "position": )" +
                          At(mat) + R"(},
    {"at": 20.6, "read": ")" +
                          camera + R"("},
    {"at": 22.5, "place": "Player", "position": )" +
                          At(aside) + R"(},
    {"at": 30.0, "read": ")" +
                          seated + R"("},
    {"at": 31.0, "place": "Player", "position": )" +
                          At(second) + R"(},
    {"at": 32.0, "place": "Player", "position": )" +
                          At(mat) + R"(},
    {"at": 33.0, "read": ")" +
                          camera + R"("},
    {"at": 34.8, "read": ")" +
                          camera + R"("},
    {"at": 34.8, "read": ")" +
                          seated + R"("},
    {"at": 34.8, "read": "Player.position"},
    {"at": 35.0, "quit": true}
  ])");
  ASSERT_TRUE(report.is_object()) << "no report";
  ASSERT_TRUE(report["sites"]["NailSite"]["built"].get<bool>()) << report["sites"].dump();
  EXPECT_EQ(ReadAt(report, 14.3, seated), true);
  EXPECT_EQ(ReadAt(report, 14.3, camera), 2) << "the close-up while the player is at the table";
  EXPECT_EQ(ReadAt(report, 15.3, camera), 0) << "walked off by the stick: the view goes along";
  const Vec3 view = AsVec3(ReadAt(report, 16.5, "Main Camera.position"));
  const Vec3 player = AsVec3(ReadAt(report, 16.5, "Player.position"));
  const Json* playerCam = e2e::FindSceneComponent(*e2e::FindSceneObject(scene, "PlayerCam"), "VirtualCamera");
  EXPECT_LT(glm::distance(view - player, e2e::Vec3Of(*playerCam, "followOffset", Vec3(0.0f))), 0.3f)
      << "the main camera is the player's again";
  EXPECT_EQ(ReadAt(report, 20.6, camera), 0) << "bringing the polish does not bring the close-up back";
  EXPECT_EQ(ReadAt(report, 30.0, seated), false) << "the first manicure is done";
  EXPECT_EQ(ReadAt(report, 33.0, camera), 2) << "the next customer seated, the player at the table";
  EXPECT_EQ(ReadAt(report, 34.8, seated), true);
  EXPECT_LT(Ground(AsVec3(ReadAt(report, 34.8, "Player.position")), mat), 0.1f) << "still at the table";
  EXPECT_EQ(ReadAt(report, 34.8, camera), 0) << "the worker has started: the view is the player's";
}

// The office walked into with the keys (the script's joystick is the keys' and a gamepad's
// path: no pointer is ever pressed): held on the stand while the keys are down, free once they
// are let go, and closed by walking off with them.
TEST_F(ControlsRun, TheOfficeIsWalkedIntoAndOutOfWithTheKeysAlone) {
  const Vec3 office = TriggerOf("Yard/UpgradeOffice"), stand = Where("Yard/UpgradeOffice/Stand");
  const Vec3 start = office - Vec3(0, 0, 4.0f);
  const std::string held = "Yard/UpgradeOffice:UpgradeBuilding.movementDisabled",
                    camera = "Yard/UpgradeOffice/OfficeCam.active",
                    panel = "UpgradeCanvas/Vertical/Shown.active";
  const Json report = Run(R"([
    {"at": 0.3, "place": "Player", "position": )" +
                          At(start) + R"(},
    {"at": 0.5, "joystick": [0, 1]},
    {"at": 1.9, "read": ")" +
                          held + R"("},
    {"at": 1.9, "read": ")" +
                          camera + R"("},
    {"at": 1.9, "read": "Player.position"},
    {"at": 2.0, "joystick": [0, 0]},
    {"at": 2.2, "read": ")" +
                          held + R"("},
    {"at": 2.2, "read": ")" +
                          panel + R"("},
    {"at": 2.5, "joystick": [0, -1]},
    {"at": 2.6, "read": ")" +
                          camera + R"("},
    {"at": 3.5, "joystick": [0, 0]},
    {"at": 3.6, "read": "Player.position"},
    {"at": 6.0, "read": ")" +
                          panel + R"("},
    {"at": 6.1, "quit": true}
  ])");
  ASSERT_TRUE(report.is_object()) << "no report";
  EXPECT_EQ(ReadAt(report, 1.9, camera), true) << "walked in: the office is open";
  EXPECT_EQ(ReadAt(report, 1.9, held), true) << "held on the stand while the keys are down";
  EXPECT_LT(Ground(AsVec3(ReadAt(report, 1.9, "Player.position")), stand), 0.1f) << "on the stand";
  EXPECT_EQ(ReadAt(report, 2.2, held), false) << "the keys let go: movement is back, no pointer needed";
  EXPECT_EQ(ReadAt(report, 2.2, panel), true) << "the panel still shows";
  EXPECT_EQ(ReadAt(report, 2.6, camera), false) << "walking off with the keys closes it";
  EXPECT_LT(AsVec3(ReadAt(report, 3.6, "Player.position")).z, stand.z - 3.0f) << "walked away";
  EXPECT_EQ(ReadAt(report, 6.0, panel), false);
}

// Money from anywhere on a mat: stepping onto the far corner collects, and a payment landing
// while the player waits on the near corner is taken as it lands.
TEST_F(ControlsRun, MoneyIsCollectedFromTheMatsCornersAndWhileThePlayerStandsOnIt) {
  const Vec3 stack = Where("Salon/MoneyStack");
  const Json* matObject = e2e::FindSceneObject(scene, "Salon/MoneyStack/Mat");
  ASSERT_NE(matObject, nullptr);
  const Vec3 half = e2e::Vec3Of(*matObject, "scale", Vec3(0.0f)) * 0.5f;
  const Vec3 nearCorner = stack + Vec3(-half.x, 0, -half.z), farCorner = stack + Vec3(half.x, 0, half.z);
  const std::string money = "Salon/MoneyStack:MoneyStackerBasic.money",
                    balance = "Managers/ResourceManager:ResourceManager.stats.money";
  const Json report = Run(R"([
    {"at": 0.3, "read": ")" +
                          money + R"("},
    {"at": 0.4, "place": "Player", "position": )" +
                          At(farCorner) + R"(},
    {"at": 0.8, "read": ")" +
                          money + R"("},
    {"at": 0.8, "read": ")" +
                          balance + R"("},
    {"at": 1.0, "place": "Player", "position": [0, 0, -3]},
    {"at": 1.5, "place": "Player", "position": )" +
                          At(nearCorner) + R"(},
    {"at": 2.0, "invoke": "Salon/MoneyStack:MoneyStackerBasic", "call": "Test"},
    {"at": 5.0, "read": ")" +
                          money + R"("},
    {"at": 5.0, "read": ")" +
                          balance + R"("},
    {"at": 5.0, "read": "Player.position"},
    {"at": 5.1, "quit": true}
  ])");
  ASSERT_TRUE(report.is_object()) << "no report";
  const int start = ReadAt(report, 0.3, money).get<int>();
  ASSERT_GT(start, 0) << "the stack starts with money";
  EXPECT_EQ(ReadAt(report, 0.8, money), 0) << "the far corner collects";
  EXPECT_EQ(ReadAt(report, 0.8, balance), start);
  EXPECT_EQ(ReadAt(report, 5.0, money), 0) << "the payment was taken as it landed";
  EXPECT_EQ(ReadAt(report, 5.0, balance), start + 100);
  EXPECT_LT(Ground(AsVec3(ReadAt(report, 5.0, "Player.position")), nearCorner), 0.05f) << "never stepped off";
}

// The desk's money lies on the player's side: from the cashing zone a short walk by the stick
// reaches it, with no desk in between.
TEST_F(ControlsRun, TheDesksMoneyIsAShortWalkFromItsZone) {
  const Vec3 zone = TriggerOf("Salon/Reception/Zone"), money = TriggerOf("Salon/DeskMoney");
  const float distance = Ground(zone, money);
  EXPECT_LT(distance, 3.0f) << "the money lies beside the zone";
  const Vec3 way = (money - zone) / distance;
  const float seconds = distance / 5.0f;  // the walking speed with no upgrade
  const Json report = Run(R"([
    {"at": 0.3, "invoke": "Salon/DeskMoney:MoneyStackerBasic", "call": "Test"},
    {"at": 2.5, "place": "Player", "position": )" +
                          At(zone) + R"(},
    {"at": 3.0, "read": "Salon/DeskMoney:MoneyStackerBasic.money"},
    {"at": 3.0, "joystick": [)" +
                          Num(way.x) + ", " + Num(way.z) + R"(]},
    {"at": )" + Num(3.0f + seconds) +
                          R"(, "joystick": [0, 0]},
    {"at": 4.5, "read": "Salon/DeskMoney:MoneyStackerBasic.money"},
    {"at": 4.5, "read": "Player.position"},
    {"at": 4.6, "quit": true}
  ])");
  ASSERT_TRUE(report.is_object()) << "no report";
  EXPECT_EQ(ReadAt(report, 3.0, "Salon/DeskMoney:MoneyStackerBasic.money"), 100);
  EXPECT_EQ(ReadAt(report, 4.5, "Salon/DeskMoney:MoneyStackerBasic.money"), 0) << "collected";
  EXPECT_LT(Ground(AsVec3(ReadAt(report, 4.5, "Player.position")), money), 0.6f)
      << "nothing stopped the walk";
}

// A bottle from the shelf, then a customer touched away from the waiting rug: no "MAX", the
// customer rides on the back beside the bottle, and the wash chair seats that customer.
// Then the other way: a customer carried to the shelf stays on the back while bottles come.
TEST_F(ControlsRun, ABottleAndACustomerAreCarriedTogetherAndNeitherVanishes) {
  const Vec3 shelfFront = Where("Salon/Shelf") + Vec3(-3.3f, 0, -0.2f);
  const Vec3 customer = Where("Salon/Customers/Customer6"), rug = Where("Salon/Waiting");
  const Vec3 chairMat = Where("Salon/WashChair") - Vec3(0, 0, 1.5f);
  ASSERT_GT(customer.x, rug.x) << "the customer stands on the rug's right side";
  // 2.5 to its right, walked 1.8 towards it: touching it, not yet on the rug (which would
  // switch to the customer stack by itself).
  const Vec3 beside = customer + Vec3(2.5f, 0, 0);
  const std::string items = "Player/Stacks/ItemStack:DelayedStacker.pickups",
                    people = "Player/Stacks/AiStack:Stacker.pickups";
  const Json report = Run(R"([
    {"at": 0.5, "place": "Player", "position": )" +
                          At(shelfFront) + R"(},
    {"at": 0.7, "joystick": [1, 0]},
    {"at": 1.3, "joystick": [0, 0]},
    {"at": 4.0, "read": ")" +
                          items + R"("},
    {"at": 4.1, "place": "Player", "position": )" +
                          At(beside) + R"(},
    {"at": 4.3, "joystick": [-1, 0]},
    {"at": 4.66, "joystick": [0, 0]},
    {"at": 4.7, "read": "Canvas/MaxPopUp/MaxText.active"},
    {"at": 5.5, "read": ")" +
                          people + R"("},
    {"at": 5.5, "read": ")" +
                          items + R"("},
    {"at": 5.5, "read": "Player/Stacks/ItemStack.active"},
    {"at": 5.5, "read": "Player/Stacks/AiStack/Customer6.active"},
    {"at": 5.6, "place": "Player", "position": )" +
                          At(chairMat) + R"(},
    {"at": 6.6, "read": "Salon/WashChair:Skami.hasCustomer"},
    {"at": 6.6, "read": ")" +
                          items + R"("},
    {"at": 6.8, "place": "Player", "position": [-9, 0, 0.35]},
    {"at": 7.5, "read": ")" +
                          people + R"("},
    {"at": 7.6, "place": "Player", "position": )" +
                          At(shelfFront) + R"(},
    {"at": 7.8, "joystick": [1, 0]},
    {"at": 8.4, "joystick": [0, 0]},
    {"at": 9.0, "read": "Player/Stacks/AiStack.active"},
    {"at": 9.0, "read": ")" +
                          people + R"("},
    {"at": 9.1, "quit": true}
  ])");
  ASSERT_TRUE(report.is_object()) << "no report";
  const Json bottles = ReadAt(report, 4.0, items);
  ASSERT_TRUE(bottles.is_array() && !bottles.empty()) << report["reads"].dump();
  EXPECT_EQ(ReadAt(report, 4.7, "Canvas/MaxPopUp/MaxText.active"), false) << "no \"MAX\" for a customer";
  const Json carried = ReadAt(report, 5.5, people);
  ASSERT_TRUE(carried.is_array()) << report["reads"].dump();
  ASSERT_EQ(carried.size(), 1u) << carried.dump();
  EXPECT_NE(carried[0].get<std::string>().find("Customer6"), std::string::npos) << carried.dump();
  EXPECT_EQ(ReadAt(report, 5.5, items), bottles) << "the bottles are still carried";
  EXPECT_EQ(ReadAt(report, 5.5, "Player/Stacks/ItemStack.active"), true) << "and still shown";
  EXPECT_EQ(ReadAt(report, 5.5, "Player/Stacks/AiStack/Customer6.active"), true);
  EXPECT_EQ(ReadAt(report, 6.6, "Salon/WashChair:Skami.hasCustomer"), true)
      << "seated from beside the bottles";
  EXPECT_EQ(ReadAt(report, 6.6, items), bottles);
  const Json picked = ReadAt(report, 7.5, people);
  ASSERT_TRUE(picked.is_array() && !picked.empty()) << report["reads"].dump();
  EXPECT_EQ(ReadAt(report, 9.0, "Player/Stacks/AiStack.active"), true)
      << "the customer stays on the back at the shelf";
  EXPECT_EQ(ReadAt(report, 9.0, people), picked);
}

// Where the guide stands while it asks for a walk, that walk is free: walked by the stick in a
// straight line, it arrives and never passes through the guide (nothing solid stops the player
// there, so a guide on the way is walked through, in plain sight).
TEST_F(ControlsRun, TheGuideNeverStandsInTheWalkItAsksFor) {
  struct Case {
    const char* spot;  // where the guide waits
    Vec3 from, to;     // the walk the player makes meanwhile
  };
  const Vec3 chairMat = Where("Salon/WashChair") - Vec3(0, 0, 1.5f);
  const Vec3 money = Where("Salon/MoneyStack"), site = Where("Salon/CutSite");
  const Vec3 rugEdge = Where("Salon/Waiting") + Vec3(2.5f, 0, 2.0f);
  const Case cases[] = {
      {"CEO/Spots/Chair", rugEdge, chairMat},
      {"CEO/Spots/Money", chairMat, money},
      {"CEO/Spots/Site", money, site},
      // Where it waits for a returning player, whose walks go everywhere.
      {"CEO/Guide", Where("Player"), TriggerOf("Salon/Reception/Zone")},
      {"CEO/Guide", Where("Salon/CutSite") - Vec3(0, 0, 1.5f), Where("Salon/NailSite") - Vec3(0, 0, 1.5f)},
  };
  constexpr int kLooks = 8;
  constexpr float kClear = 1.2f;  // the guide's and the player's widths and a step between
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spot);
    const float distance = Ground(c.from, c.to);
    const float seconds = distance / 5.0f;  // the walking speed with no upgrade
    const Vec3 way = (c.to - c.from) / distance;
    std::string looks;
    for (int i = 1; i <= kLooks; ++i)
      looks += R"({"at": )" + Num(0.5f + seconds * static_cast<float>(i) / kLooks) +
               R"(, "read": "Player.position"},)";
    const Json report = Run(R"([
      {"at": 0.3, "place": "CEO/Guide", "position": )" +
                            At(Where(c.spot)) + R"(},
      {"at": 0.4, "place": "Player", "position": )" +
                            At(c.from) + R"(},
      {"at": 0.5, "joystick": [)" +
                            Num(way.x) + ", " + Num(way.z) + R"(]},)" + looks + R"(
      {"at": )" + Num(0.5f + seconds) +
                            R"(, "joystick": [0, 0]},
      {"at": )" + Num(1.0f + seconds) +
                            R"(, "read": "Player.position"},
      {"at": )" + Num(1.0f + seconds) +
                            R"(, "read": "CEO/Guide.position"},
      {"at": )" + Num(1.1f + seconds) +
                            R"(, "quit": true}
    ])");
    ASSERT_TRUE(report.is_object()) << "no report";
    const Json& reads = report["reads"];
    ASSERT_EQ(reads.size(), static_cast<size_t>(kLooks + 2)) << reads.dump();
    const Vec3 guide = AsVec3(reads.back()["value"]);
    EXPECT_LT(Ground(guide, Where(c.spot)), 0.3f) << "the guide stayed at its spot";
    for (size_t i = 0; i + 1 < reads.size(); ++i)
      EXPECT_GT(Ground(AsVec3(reads[i]["value"]), guide), kClear) << "walked through the guide at " << i;
    EXPECT_LT(Ground(AsVec3(reads[kLooks]["value"]), c.to), 0.5f) << "arrived";
  }
}

}  // namespace

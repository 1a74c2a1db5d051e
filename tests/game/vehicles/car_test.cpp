// The drivable car: getting in by standing in a get-in zone, joystick driving with its minimum
// speed and transparency, parking on a platform and getting out; a car that nobody drives never
// parks.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera/camera.hpp"
#include "engine/camera/virtual_camera.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/joystick.hpp"
#include "engine/ui/ui_rect.hpp"
#include "game/vehicles/car.hpp"
#include "game/vehicles/car_movement.hpp"
#include "game/vehicles/car_platform.hpp"
#include "game/vehicles/get_in_car_trigger.hpp"
#include "tests/game/money/money_rig.hpp"

using engine::Vec3;
using game::Car;
using money_test::MoneyRig;
using money_test::Near;

namespace {

// The car sets off from the origin with the platform straight ahead along +z. The pad is 4 deep,
// so its near edge lies at z = 10 and a stick held at (0, 1) drives onto it.
constexpr Vec3 kCarStart{0.0f, 0.0f, 0.0f};
// In the car's own space, so it moves and turns with the car. The trigger is 1.5 wide and spans x
// -3.25 to -1.75, clear of the car body's radius of 0.8.
constexpr Vec3 kZone{-2.5f, 0.0f, 0.0f};  // the get-in zone, left of the car
constexpr Vec3 kPlatform{0.0f, 0.0f, 12.0f};

class CarRig : public ::testing::Test {
 protected:
  void SetUp() override { Build(kCarStart); }

  // Kept apart from SetUp so that a derived fixture can start the car elsewhere, such as on the
  // platform.
  void Build(Vec3 carAt, float minMoveSpeed = 1.0f) {
    engine::World& w = rig.world();
    rig.AddSalonCamera();
    engine::GameObject& stick = w.CreateObject("Joystick", &rig.uiManager->transform());
    stick.AddComponent<engine::UiRect>().Stretch();
    group = &stick.AddComponent<engine::CanvasGroup>();
    joystick = &stick.AddComponent<engine::Joystick>();
    rig.uiManager->joystick = joystick;
    rig.uiManager->joystickCanvasGroup = group;

    engine::GameObject& platform = w.CreateObject("Platform");
    platform.transform().SetPosition(kPlatform);
    auto& pad = platform.AddComponent<engine::BoxCollider>();
    pad.isTrigger = true;
    pad.size = {4.0f, 2.0f, 4.0f};
    pad.center = {0.0f, 1.0f, 0.0f};
    parkingPoint = &w.CreateObject("ParkingPoint", &platform.transform());
    parkingPoint->transform().SetLocalPosition({0.0f, 0.0f, 1.0f});
    // Turned a quarter from the heading the car arrives with, so a park that moved the car but
    // forgot to turn it would fail the angle check.
    parkingPoint->transform().SetEulerAngles({0.0f, 90.0f, 0.0f});
    auto& p = platform.AddComponent<game::CarPlatform>();
    p.stats.parkingTime = 0.5f;
    p.parkingPoint = parkingPoint;

    engine::GameObject& carObject = w.CreateObject("Car");
    // Put together while switched off: the camera, zone and movement references are all set before
    // the car first goes live at SetActive(true) below.
    carObject.SetActive(false);
    carObject.transform().SetPosition(carAt);
    body = &carObject.AddComponent<engine::CharacterController>();
    body->center = {0.0f, 0.8f, 0.0f};
    body->radius = 0.8f;
    body->height = 1.6f;
    car = &carObject.AddComponent<Car>();
    car->stats.getInTime = 2.0f;
    car->movementStats = {5.0f, minMoveSpeed, 10.0f};
    movement = &carObject.AddComponent<game::CarMovement>();
    // Control starts off. Getting in switches it on and touching a platform switches it off again,
    // which the tests check through enabled().
    movement->SetEnabled(false);
    movement->characterController = body;
    car->carMovement = movement;
    carCamera = &w.CreateObject("CarCam", &carObject.transform());
    carCamera->SetActive(false);
    car->cameraObj = carCamera;
    zoneObject = &w.CreateObject("Zone", &carObject.transform());
    zoneObject->transform().SetLocalPosition(kZone);
    auto& zoneTrigger = zoneObject->AddComponent<engine::BoxCollider>();
    zoneTrigger.isTrigger = true;
    zoneTrigger.size = {1.5f, 2.0f, 1.5f};
    zoneTrigger.center = {0.0f, 1.0f, 0.0f};
    fill = &w.CreateObject("Fill", &zoneObject->transform()).AddComponent<engine::Image>();
    fill->SetFillAmount(0.0f);
    zone = &zoneObject->AddComponent<game::GetInCarTrigger>();
    zone->car = car;
    zone->fillImage = fill;
    // The link runs both ways: the zone knows which car to fill for, and the car knows which zones
    // to hide while it is driven.
    car->getInTriggerObjects.emplace_back(zoneObject);
    carObject.SetActive(true);
    rig.t.Step();
  }

  // Goes through the car's transform because the zone travels with it. Once parked at z = 13 and
  // turned by 90 degrees, the zone's centre is at (0, 0, 15.5), no longer to the left in world
  // terms.
  void StepIntoZone() {
    rig.PlacePlayer(car->transform().TransformPoint(kZone));
    rig.t.Step();
  }
  // Waits 2.1 s, just past getInTime of 2. It has to return void, since ASSERT_EQ leaves the
  // function it stands in with a plain return.
  void GetIn() {
    StepIntoZone();
    rig.t.Advance(2.1);
    ASSERT_EQ(car->state(), Car::State::Driven);
  }

  // Holds the world that the pointers below point into; they own nothing and are set afresh by
  // Build for each test.
  MoneyRig rig;
  engine::Joystick* joystick = nullptr;
  engine::CanvasGroup* group = nullptr;
  engine::CharacterController* body = nullptr;
  Car* car = nullptr;
  game::CarMovement* movement = nullptr;
  engine::GameObject* carCamera = nullptr;
  engine::GameObject* zoneObject = nullptr;
  engine::Image* fill = nullptr;
  game::GetInCarTrigger* zone = nullptr;
  engine::GameObject* parkingPoint = nullptr;
};

TEST_F(CarRig, StandingInAZoneForGetInTimePutsThePlayerInTheCar) {
  StepIntoZone();
  rig.t.Advance(1.9);
  // 1.9 s of 2 gives a fill of 0.95; the tolerance of 0.02 allows for 0.04 s of stepping. The next
  // 0.2 s carries the total past 2 s.
  EXPECT_NEAR(fill->fillAmount(), 1.9f / 2.0f, 0.02f);
  EXPECT_EQ(car->state(), Car::State::Parked);
  rig.t.Advance(0.2);
  EXPECT_EQ(car->state(), Car::State::Driven);
  EXPECT_EQ(car->playerInCar.Get(), rig.player);
  EXPECT_FALSE(rig.player->gameObject().activeSelf());
  // The player is switched off but rides along as a child of the car, which is what later puts it
  // down beside wherever the car has parked.
  EXPECT_EQ(rig.player->transform().parent(), &car->transform());
  EXPECT_TRUE(carCamera->activeSelf());
  EXPECT_FALSE(zoneObject->activeSelf());
  EXPECT_TRUE(movement->enabled());
  EXPECT_FLOAT_EQ(fill->fillAmount(), 0.0f);
}

TEST_F(CarRig, LeavingTheZoneEarlyEmptiesItAtOnceAndComingBackStartsFromZero) {
  StepIntoZone();
  rig.t.Advance(1.0);
  rig.PlacePlayer(money_test::kPlayerAway);
  rig.t.Step();
  EXPECT_FLOAT_EQ(fill->fillAmount(), 0.0f);
  // Long enough to complete the fill if time still counted with the player gone.
  rig.t.Advance(2.0);
  EXPECT_EQ(car->state(), Car::State::Parked);
  StepIntoZone();
  rig.t.Advance(1.0);
  // One second of two is 0.5. Had the second from the first visit been kept, the player would be
  // in the car by now.
  EXPECT_NEAR(fill->fillAmount(), 0.5f, 0.02f);
}

struct DeflectionCase {
  const char* name;
  float deflection;
  bool moves;
};
// Cases print as their names, so test names stay the same from build to build.
void PrintTo(const DeflectionCase& c, std::ostream* os) { *os << c.name; }

class CarDeflection : public CarRig, public ::testing::WithParamInterface<DeflectionCase> {};

// moveSpeed 5, minMoveSpeed 1: the car moves once deflection x 5 reaches 1.
TEST_P(CarDeflection, MovesOnlyFromTheMinimumSpeedOn) {
  GetIn();
  const Vec3 before = car->transform().position();
  joystick->SetScriptedInput(engine::Vec2(0.0f, GetParam().deflection));
  rig.t.Advance(0.5);
  const float moved = glm::length(car->transform().position() - before);
  // Full deflection covers 1 x 5 x 0.5 = 2.5 units, a fifth covers 0.5. A tenth asks for a speed
  // of 0.5, below the minimum, so the car must not creep at all.
  if (GetParam().moves)
    EXPECT_NEAR(moved, GetParam().deflection * 5.0f * 0.5f, 0.05f);
  else
    EXPECT_FLOAT_EQ(moved, 0.0f);
  // Holds for the tenth too: the fade follows the stick even when the car stays put.
  EXPECT_NEAR(group->alpha, GetParam().deflection, 1e-4f) << "the joystick fades with the deflection";
}

// Fifth sits right on the threshold, 0.2 x 5 = 1, and pins down that reaching the minimum is
// enough to move.
INSTANTIATE_TEST_SUITE_P(Deflections, CarDeflection,
                         ::testing::Values(DeflectionCase{"Tenth", 0.1f, false},
                                           DeflectionCase{"Fifth", 0.2f, true},
                                           DeflectionCase{"Full", 1.0f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CarRig, AtRestTheJoystickIsClearAndAZeroMinimumNeverTurnsTheCarToNothing) {
  // With a minimum of 0 a stick at rest also reaches it, so the speed check no longer filters out
  // an empty direction. Normalizing a zero-length direction yields NaN, which would then spread
  // through the car's rotation and position.
  car->movementStats.minMoveSpeed = 0.0f;
  GetIn();
  const Vec3 before = car->transform().position();
  rig.t.Step(10);
  EXPECT_FLOAT_EQ(group->alpha, 0.0f);
  const engine::Quat q = car->transform().rotation();
  EXPECT_FALSE(std::isnan(q.w) || std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z));
  EXPECT_TRUE(Near(car->transform().position(), before, 1e-5f));
}

TEST_F(CarRig, DrivingOntoAPlatformParksTheCarAndLetsThePlayerOut) {
  GetIn();
  joystick->SetScriptedInput(engine::Vec2(0.0f, 1.0f));
  // Stops on the step that starts the parking, so the state in between can be checked. The cap
  // makes a car that misses the platform fail the test rather than hang it.
  for (int i = 0; i < 400 && car->state() == Car::State::Driven; ++i) rig.t.Step();
  ASSERT_EQ(car->state(), Car::State::Parking);
  EXPECT_FALSE(movement->enabled()) << "no control from the moment it touches the platform";
  EXPECT_EQ(car->transform().parent(), &parkingPoint->transform());
  // parkingTime is 0.5 s: 0.3 s lands in the middle of the glide, and another 0.3 s lands past its
  // end.
  rig.t.Advance(0.3);
  EXPECT_FALSE(rig.player->gameObject().activeSelf()) << "still gliding";
  rig.t.Advance(0.3);
  EXPECT_EQ(car->state(), Car::State::Parked);
  EXPECT_TRUE(Near(car->transform().position(), parkingPoint->transform().position(), 1e-3f));
  EXPECT_TRUE(Near(car->transform().eulerAngles(), parkingPoint->transform().eulerAngles(), 0.1f));
  EXPECT_TRUE(rig.player->gameObject().activeSelf());
  EXPECT_EQ(rig.player->transform().parent(), nullptr);
  // The zone point is taken from the car where it now stands, parked and turned, not from where
  // the player got in.
  EXPECT_TRUE(Near(rig.player->transform().position(), car->transform().TransformPoint(kZone), 0.05f))
      << "the player stands where the car carried it";
  EXPECT_FALSE(carCamera->activeSelf());
  EXPECT_TRUE(zoneObject->activeSelf());
  EXPECT_FLOAT_EQ(group->alpha, 1.0f) << "the walking joystick is back as it was";
  EXPECT_EQ(car->playerInCar.Get(), nullptr);
}

// The stick steers in the world. A shot that hangs off the car and turns with it (as the
// salon's first car camera did) would turn every turn again when read as the steering frame:
// held left, the car went round in a small circle. Held to one side, it goes that way straight.
TEST_F(CarRig, HeldToOneSideTheCarDrivesStraightThatWayEvenUnderACameraThatTurnsWithIt) {
  auto& shot = carCamera->AddComponent<engine::VirtualCamera>();
  shot.priority = 100;
  shot.follow = &car->gameObject();
  shot.followOffset = {0.0f, 16.0f, -11.0f};
  carCamera->transform().SetLocalEulerAngles({50.0f, 0.0f, 0.0f});
  GetIn();
  const Vec3 start = car->transform().position();
  // Stick x maps to world x and stick y to world z, whatever way the car or its camera faces.
  struct Case {
    engine::Vec2 stick;
    Vec3 way;
  };
  for (const Case& c : {Case{{-1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}}, Case{{0.0f, -1.0f}, {0.0f, 0.0f, -1.0f}},
                        Case{{1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}}}) {
    SCOPED_TRACE(testing::Message() << c.stick.x << ", " << c.stick.y);
    const Vec3 from = car->transform().position();
    joystick->SetScriptedInput(c.stick);
    rig.t.Advance(1.5);
    joystick->SetScriptedInput(std::nullopt);
    const Vec3 moved = car->transform().position() - from;
    // Splits the move into the part along the expected way and the rest. A car going round in a
    // circle would show a short first part or a large second one.
    const float along = glm::dot(moved, c.way);
    const Vec3 across = moved - c.way * along;
    // 1.5 s at speed 5 is 7.5 units, so this leaves one unit of slack.
    EXPECT_GT(along, 6.5f) << "went the way the stick points";
    EXPECT_LT(std::hypot(across.x, across.z), 0.3f) << "in a straight line";
  }
  // The left and right legs cancel out, which leaves the 7.5 units down. This also catches small
  // drifts that add up over the three legs.
  EXPECT_LT(glm::distance(car->transform().position(), start + Vec3(0.0f, 0.0f, -7.5f)), 0.5f)
      << "left, down, right: back under where it set off";
}

TEST_F(CarRig, GettingInAndParkingAgainAndAgainEndsTheSameWayEachTime) {
  for (int cycle = 0; cycle < 3; ++cycle) {
    SCOPED_TRACE(cycle);
    // Out of the car the player stands in the zone again, which stays empty until the player
    // has walked off and back in.
    if (cycle > 0) {
      rig.t.Advance(2.1);
      EXPECT_EQ(car->state(), Car::State::Parked) << "not taken straight back in";
      // Under 0.1 means less than 0.2 s counted, although the player has stood in the zone for 2.1
      // s.
      EXPECT_LT(fill->fillAmount(), 0.1f);
      // The zone reaches 0.75 from its centre, and being square it does so whether or not the car
      // is turned, so 3 units away is outside it. The step after it lets the exit register before
      // the player walks back in.
      rig.PlacePlayer(car->transform().TransformPoint(kZone) + engine::Vec3(-3.0f, 0.0f, 0.0f));
      rig.t.Step();
    }
    StepIntoZone();
    rig.t.Advance(2.1);
    // From the second cycle on the car is still standing on the pad here, so being there already
    // must not park it; it has to drive off and come on again.
    ASSERT_EQ(car->state(), Car::State::Driven);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.0f);
    joystick->SetScriptedInput(engine::Vec2(0.0f, -1.0f));  // off the platform (from the second cycle on)
    rig.t.Advance(1.5);
    joystick->SetScriptedInput(engine::Vec2(0.0f, 1.0f));  // and back onto it
    // A higher cap than in the single-park test, because the first cycle backs up to about z =
    // -7.5 and then has 17.5 units to the pad's edge instead of 10.
    for (int i = 0; i < 800 && car->state() == Car::State::Driven; ++i) rig.t.Step();
    // Scripted input stays until cleared; left in place, it would drive the car off as soon as the
    // player got in on the next cycle.
    joystick->SetScriptedInput(std::nullopt);
    ASSERT_EQ(car->state(), Car::State::Parking);
    rig.t.Advance(0.6);
    ASSERT_EQ(car->state(), Car::State::Parked);
    EXPECT_TRUE(Near(car->transform().position(), parkingPoint->transform().position(), 1e-3f));
    EXPECT_TRUE(rig.player->gameObject().activeSelf());
    EXPECT_EQ(rig.player->transform().parent(), nullptr);
    EXPECT_FALSE(carCamera->activeSelf());
    EXPECT_FALSE(movement->enabled());
  }
}

class ParkedCar : public CarRig {
 protected:
  // The car's body overlaps the platform's trigger from the first step, with nobody at the wheel.
  void SetUp() override { Build(kPlatform); }
};

TEST_F(ParkedCar, ACarOnAPlatformAtStartStaysAndGetOutWithoutADriverDoesNothing) {
  rig.t.Step(5);
  EXPECT_EQ(car->state(), Car::State::Parked);
  // A platform that had taken the car would have made it a child of the parking point.
  EXPECT_EQ(car->transform().parent(), nullptr);
  // With no driver there is nobody to put down: the state, the player and the car camera must all
  // stay as they were.
  car->GetOut();
  EXPECT_EQ(car->state(), Car::State::Parked);
  EXPECT_TRUE(rig.player->gameObject().activeSelf());
  EXPECT_FALSE(carCamera->activeSelf());
}

}  // namespace

/*
 * Hands a driven car over from the player to a pair of tweens: the trigger filters for driven
 * cars, parking switches movement off, and the end of the glide lets the player out.
 */
#include "game/vehicles/car_platform.hpp"

#include "engine/core/field_codec.hpp"
#include "engine/physics/collider.hpp"
#include "engine/tween/tween.hpp"
#include "game/vehicles/car.hpp"

namespace game {

void CarPlatform::OnTriggerEnter(engine::Collider& other) {
  Car* car = other.gameObject().GetComponent<Car>();
  // A car standing here at start, or one already gliding in, has nobody to let out.
  if (car && car->state() == Car::State::Driven) Park(*car);
}

void CarPlatform::Park(Car& car) {
  engine::GameObject* point = parkingPoint.Get();
  car.DisableMovement();
  // With no parking point there is nothing to glide to, so the player gets out at once where the
  // car stands.
  if (!point) {
    car.GetOut();
    return;
  }
  engine::Transform& t = car.transform();
  t.SetParent(&point->transform(), true);
  engine::Tweens::Rotate(t, point->transform().eulerAngles(), stats.parkingTime);
  // The callback runs only when the glide ends, so it holds a Ref and looks the car up again in
  // case it is gone by then.
  engine::Ref<Car> parked = &car;
  engine::Tweens::Move(t, point->transform().position(), stats.parkingTime).OnComplete([parked] {
    if (Car* c = parked.Get()) c->GetOut();
  });
}

void RegisterCarPlatformTypes() {
  engine::RegisterRecord<CarPlatform::Stats>("CarPlatform.Stats")
      .Field("parkingTime", &CarPlatform::Stats::parkingTime);
  engine::RegisterComponent<CarPlatform>("CarPlatform")
      .Field("stats", &CarPlatform::stats)
      .Field("parkingPoint", &CarPlatform::parkingPoint);
}

}  // namespace game

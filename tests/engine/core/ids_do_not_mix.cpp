// Compiled by ids_do_not_mix.cmake, never linked: with no MIX it must compile, and each MIX case is
// one id handed where another kind is wanted, which must not.
#include "engine/core/object.hpp"
#include "engine/nav/nav_world.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/routine/routine.hpp"

using namespace engine;

void Uses(ObjectId object, RoutineHandle routine, NavAgentId agent, ColliderId collider, VehicleId vehicle) {
  // What every id allows: the one test for none, and comparing with its own kind.
  const bool named = object && routine && agent && collider && vehicle && !VehicleId{};
  (void)named;
  (void)(object == ObjectId{});
#if MIX == 1
  ObjectId fromRoutine = routine;
  (void)fromRoutine;
#elif MIX == 2
  ColliderId fromVehicle = vehicle;
  (void)fromVehicle;
#elif MIX == 3
  (void)(agent == object);
#elif MIX == 4
  (void)ObjectTable::Resolve(routine);
#endif
}

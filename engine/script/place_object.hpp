#pragma once
// Moving an object from outside the game (a script's `place` step, debug tools), so that whatever
// drives its position starts again from the new one.
#include "engine/core/game_object.hpp"
#include "engine/core/math.hpp"

namespace engine {

// Moves the object's transform to a world position. A character controller follows its
// transform by itself; an enabled navigation agent is warped there (onto the mesh: the object
// ends on the nearest mesh point, which is the position itself on a floor).
void PlaceObject(GameObject& object, Vec3 position);

}  // namespace engine

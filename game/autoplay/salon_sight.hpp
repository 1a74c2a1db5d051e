#pragma once
// What the bot and the hired helper see of the salon alike: where a station reacts to someone
// walking in, which chairs can take a customer and which customers stand about waiting for one.
// Both decide from these, so a customer the helper has taken is never chased by the bot.
#include "engine/core/math.hpp"

namespace engine {
class GameObject;
}

namespace game {

class AI;
class Skami;

// The centre of the first active trigger box on the station or below it, on the floor, and how
// far that box reaches; a station with no trigger is reached at its position.
engine::Vec3 MatOf(const engine::GameObject& station, float* reach = nullptr);
// A chair that is active, holds nobody, is not taking someone, and is set up to serve.
bool ChairFree(const Skami& chair);
// A customer that is standing about: not carried, not seated, not sent on to pay and leave.
bool Waiting(const AI& ai);
float FlatDistance(engine::Vec3 a, engine::Vec3 b);

}  // namespace game

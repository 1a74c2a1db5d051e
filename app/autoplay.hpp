#pragma once
// --autoplay: a bot that plays the game in place of the player. The app hands it the world
// before the first frame; the bot drives the game through the same inputs a script does.
#include <string>

#include "engine/core/world.hpp"

namespace app {

// Puts the bot in charge of `world`; false with a one-line reason when it cannot play.
bool StartAutoplay(engine::World& world, std::string* error);

}  // namespace app

#pragma once

namespace game {

// The hired helper, which plays on the bot's sight of the salon.
void RegisterAutoplayTypes();

}  // namespace game

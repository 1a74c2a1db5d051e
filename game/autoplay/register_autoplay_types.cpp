/*
 * Gathers the autoplay component registrations behind one call, the helper's for now.
 */
#include "game/autoplay/register_autoplay_types.hpp"

#include "game/autoplay/salon_helper.hpp"

namespace game {

void RegisterAutoplayTypes() { RegisterSalonHelperType(); }

}  // namespace game

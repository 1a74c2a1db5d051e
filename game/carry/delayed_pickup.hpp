#pragma once
// A pickupable placed where a delayed stacker collects; it behaves exactly like its base and
// only marks the item for the designer.
#include "game/carry/pickupable.hpp"

namespace game {

class DelayedPickup : public Pickupable {};

}  // namespace game

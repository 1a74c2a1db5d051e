/*
 * Registers CustomNumber with its one data field; the digit-string arithmetic is not registered as
 * operations.
 */
#include "game/core/numbers/custom_number.hpp"

#include "engine/core/field_codec.hpp"
#include "game/core/frame/core_registration.hpp"

namespace game {

void RegisterCustomNumberType() {
  engine::RegisterComponent<CustomNumber>("CustomNumber").Field("bigNum", &CustomNumber::bigNum);
}

}  // namespace game

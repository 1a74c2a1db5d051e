/*
 * Binds the parts, colours and effects of one customer look to field names.
 */
#include "game/salon/customer_skin.hpp"

#include "engine/anim/animator.hpp"
#include "engine/core/field_codec.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/render/shape.hpp"

namespace game {

void RegisterCustomerSkinType() {
  // `plainNailsKnown` and `plainNails` stay out of this list: they are taken from the nails at run
  // time, and a value from data would pass for a colour already read.
  engine::RegisterComponent<CustomerSkin>("CustomerSkin")
      .Field("animator", &CustomerSkin::animator)
      .Field("dirtyHair", &CustomerSkin::dirtyHair)
      .Field("washedHair", &CustomerSkin::washedHair)
      .Field("longHair", &CustomerSkin::longHair)
      .Field("shortHair", &CustomerSkin::shortHair)
      .Field("manicuredNailMaterial", &CustomerSkin::manicuredNailMaterial)
      .Field("leftNails", &CustomerSkin::leftNails)
      .Field("rightNails", &CustomerSkin::rightNails)
      .Field("sparkleParticlesOnHands", &CustomerSkin::sparkleParticlesOnHands);
}

}  // namespace game

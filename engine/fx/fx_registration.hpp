#pragma once

namespace engine {

// Registers ParticleEffect, AudioSource and GuideArrowRenderer with their designer-set fields
// and the Play / Stop operations. Safe to call more than once.
void RegisterFxTypes();

}  // namespace engine

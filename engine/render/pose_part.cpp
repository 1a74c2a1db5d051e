/*
 * Binds the registered field names of PosePart, and of the PartBend records in its bends, to their
 * members, so changing a string changes that name.
 */
#include "engine/render/pose_part.hpp"

#include "engine/core/field_codec.hpp"

namespace engine {

void RegisterPosePartTypes() {
  RegisterRecord<PartBend>("PartBend")
      .Field("pose", &PartBend::pose)
      .Field("angles", &PartBend::angles)
      .Field("swing", &PartBend::swing)
      .Field("cycles", &PartBend::cycles)
      .Min(0.0);
  RegisterComponent<PosePart>("PosePart")
      .Field("swing", &PosePart::swing)
      .Field("phase", &PosePart::phase)
      .Field("bends", &PosePart::bends);
}

}  // namespace engine

/*
 * Enabling appends a volume to the camera system's list, so enabling one again puts it last, where
 * it wins.
 */
#include "engine/camera/volume.hpp"

#include "engine/camera/camera_system.hpp"
#include "engine/core/world.hpp"

namespace engine {

void Volume::OnEnable() { world().Service<CameraSystem>().Add(*this); }
void Volume::OnDisable() { world().Service<CameraSystem>().Remove(*this); }

}  // namespace engine

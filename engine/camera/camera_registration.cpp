/*
 * Describes the camera components to the type registry under text names, pairing each name with a
 * member pointer. Cloning copies component state through these entries, so a designer-set field
 * added to one of the classes must be listed here too, or clones keep its default.
 */
#include "engine/camera/camera_registration.hpp"

#include "engine/camera/camera.hpp"
#include "engine/camera/virtual_camera.hpp"
#include "engine/camera/volume.hpp"
#include "engine/core/field_codec.hpp"

namespace engine {

void RegisterCameraTypes() {
  RegisterComponent<Camera>("Camera")
      .Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClip", &Camera::nearClip)
      .Field("farClip", &Camera::farClip);
  RegisterComponent<VirtualCamera>("VirtualCamera")
      .Field("priority", &VirtualCamera::priority)
      .Field("follow", &VirtualCamera::follow)
      .Field("lookAt", &VirtualCamera::lookAt)
      .Field("followOffset", &VirtualCamera::followOffset)
      .Field("fieldOfView", &VirtualCamera::fieldOfView);
  // The vignette is a plain struct inside Volume, so it is registered as a record, not a
  // component.
  RegisterRecord<Volume::Vignette>("Volume.Vignette")
      .Field("intensity", &Volume::Vignette::intensity)
      .Field("smoothness", &Volume::Vignette::smoothness)
      .Field("color", &Volume::Vignette::color);
  RegisterComponent<Volume>("Volume").Field("vignette", &Volume::vignette);
}

}  // namespace engine

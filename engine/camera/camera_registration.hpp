#pragma once

namespace engine {

// Registers Camera, VirtualCamera and Volume with their designer-set fields. Safe to call more
// than once (a second call rebuilds the same entries).
void RegisterCameraTypes();

}  // namespace engine

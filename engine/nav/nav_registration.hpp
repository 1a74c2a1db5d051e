#pragma once

namespace engine {

// Registers NavMeshAgent with its scene fields (and the physics types it builds on). Safe to call
// more than once.
void RegisterNavTypes();

}  // namespace engine

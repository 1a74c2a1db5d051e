#pragma once
// Switches the engine's logger. Errors that stop the game are always reported.
namespace engine {
void SetLoggingEnabled(bool enabled);
bool IsDebugBuild();
}  // namespace engine

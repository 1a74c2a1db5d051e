#pragma once

namespace engine {

// Registers the UI components with the registry (idempotent).
void RegisterUiTypes();

}  // namespace engine

/*
 * Answers key queries by a linear, case-sensitive search through one poll's lists of names; a name
 * that is not in the list gives false, never an error.
 */
#include "engine/platform/platform_events.hpp"

#include <algorithm>

namespace engine {

namespace {
bool Contains(const std::vector<std::string>& keys, std::string_view name) {
  return std::find(keys.begin(), keys.end(), name) != keys.end();
}
}  // namespace

bool PlatformEvents::KeyDown(std::string_view name) const { return Contains(keysDown, name); }
bool PlatformEvents::KeyUp(std::string_view name) const { return Contains(keysUp, name); }
bool PlatformEvents::KeyHeld(std::string_view name) const { return Contains(keysHeld, name); }

}  // namespace engine

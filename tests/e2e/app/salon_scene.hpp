#pragma once
// The salon scene file as data, so tests take positions and colours from it instead of copying
// numbers that change with the scene.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/math.hpp"

namespace e2e {

using Json = nlohmann::json;

// assets/scenes/<name>.json.
Json LoadSceneFile(const std::string& name);
// The object at "Salon/Floor" (names from the root), or null.
const Json* FindSceneObject(const Json& scene, const std::string& path);
// A component of the object by type, or null.
const Json* FindSceneComponent(const Json& object, const std::string& type);
// A list of numbers under `key`, or `fallback` when absent.
engine::Vec2 Vec2Of(const Json& j, const std::string& key, engine::Vec2 fallback);
engine::Vec3 Vec3Of(const Json& j, const std::string& key, engine::Vec3 fallback);
engine::Vec4 Vec4Of(const Json& j, const std::string& key, engine::Vec4 fallback);

}  // namespace e2e

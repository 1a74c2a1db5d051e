/*
 * Turns scene JSON into lookups by name path and typed vectors with fallbacks. The finders return
 * pointers into the caller's Json, so that Json must outlive them and stay unmodified. Absent
 * objects and components come back as null, while an unreadable file or a malformed vector throws.
 */
#include "tests/e2e/app/salon_scene.hpp"

#include <fstream>
#include <stdexcept>

#include "tests/support/test_world.hpp"

namespace e2e {

namespace {

template <int N>
glm::vec<N, float> Numbers(const Json& j, const std::string& key, glm::vec<N, float> fallback) {
  if (!j.contains(key)) return fallback;
  const Json& a = j[key];
  // Only an absent key gets the fallback: a list of two numbers where three are expected throws
  // instead of passing as a default.
  if (!a.is_array() || static_cast<int>(a.size()) != N)
    throw std::runtime_error("'" + key + "' is not a list of numbers");
  glm::vec<N, float> v;
  for (int i = 0; i < N; ++i) v[i] = a[i].get<float>();
  return v;
}

const Json* FindAmong(const Json& list, const std::string& path) {
  const size_t slash = path.find('/');
  // Without a slash this is npos, so the head is the whole path.
  const std::string head = path.substr(0, slash);
  for (const Json& o : list) {
    if (o.value("name", "") != head) continue;
    if (slash == std::string::npos) return &o;
    // The first object with a matching name decides: a later sibling of that name is not searched
    // when the rest of the path fails here.
    if (o.contains("children")) return FindAmong(o["children"], path.substr(slash + 1));
    return nullptr;
  }
  return nullptr;
}

}  // namespace

Json LoadSceneFile(const std::string& name) {
  const std::string file = testing_support::AssetsFolder() + "/scenes/" + name + ".json";
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read " + file);
  return Json::parse(in);
}

const Json* FindSceneObject(const Json& scene, const std::string& path) {
  return FindAmong(scene.at("objects"), path);
}

const Json* FindSceneComponent(const Json& object, const std::string& type) {
  if (!object.contains("components")) return nullptr;
  for (const Json& c : object["components"])
    if (c.value("type", "") == type) return &c;
  return nullptr;
}

engine::Vec2 Vec2Of(const Json& j, const std::string& key, engine::Vec2 fallback) {
  return Numbers<2>(j, key, fallback);
}
engine::Vec3 Vec3Of(const Json& j, const std::string& key, engine::Vec3 fallback) {
  return Numbers<3>(j, key, fallback);
}
engine::Vec4 Vec4Of(const Json& j, const std::string& key, engine::Vec4 fallback) {
  return Numbers<4>(j, key, fallback);
}

}  // namespace e2e

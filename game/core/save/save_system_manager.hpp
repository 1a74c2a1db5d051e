#pragma once
// Typed values in the key-value store: the type's name goes in front of the caller's key
// ("int" + "money"), vectors are split into "_x", "_y", "_z" floats with no prefix.
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/math.hpp"

namespace game {

class ISaveable;

// What SaveField can write: anything else is refused at compile time rather than saved as nothing.
template <class T>
concept SaveableValue = std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, bool> ||
    std::is_convertible_v<T, std::string> || std::is_same_v<T, engine::Vec3> ||
    std::is_same_v<T, engine::Vec2>;
// What LoadField can read back (a string default may also be given as text).
template <class T>
concept LoadableValue = std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, bool> ||
    std::is_same_v<T, std::string> || std::is_same_v<T, engine::Vec3> || std::is_same_v<T, engine::Vec2>;

// The values one Save() wrote, kept to be written again later under the same keys.
struct SaveSnapshot {
  enum class Slot { Int, Float, String };
  struct Value {
    std::string key;  // the stored key, type prefix included
    Slot slot = Slot::Int;
    int i = 0;
    float f = 0;
    std::string s;
  };
  std::vector<Value> values;
};

class SaveSystemManager {
 public:
  static inline bool saveSystemEnabled = true;

  template <class T>
  static void SaveField(const std::string& key, const T& value) {
    static_assert(
        SaveableValue<T>,
        "SaveField saves int, float, bool, a string, Vec2 or Vec3: convert the value to one of them");
    if (!saveSystemEnabled) return;
    if constexpr (std::is_same_v<T, int>)
      SaveInt("int" + key, value);
    else if constexpr (std::is_same_v<T, float>)
      SaveFloat("float" + key, value);
    else if constexpr (std::is_convertible_v<T, std::string>)
      SaveString("string" + key, value);
    else if constexpr (std::is_same_v<T, bool>)
      SaveInt("bool" + key, value ? 1 : 0);
    else if constexpr (std::is_same_v<T, engine::Vec3>) {
      SaveFloat(key + "_x", value.x);
      SaveFloat(key + "_y", value.y);
      SaveFloat(key + "_z", value.z);
    } else if constexpr (std::is_same_v<T, engine::Vec2>) {
      SaveFloat(key + "_x", value.x);
      SaveFloat(key + "_y", value.y);
    }
  }

  template <class T>
  static T LoadField(const std::string& key, const T& defaultValue) {
    static_assert(
        LoadableValue<T>,
        "LoadField reads int, float, bool, std::string, Vec2 or Vec3: load one of them and convert it");
    if (!saveSystemEnabled) return defaultValue;
    if constexpr (std::is_same_v<T, int>)
      return LoadInt("int" + key, defaultValue);
    else if constexpr (std::is_same_v<T, float>)
      return LoadFloat("float" + key, defaultValue);
    else if constexpr (std::is_same_v<T, std::string>)
      return LoadString("string" + key, defaultValue);
    else if constexpr (std::is_same_v<T, bool>)
      return LoadInt("bool" + key, defaultValue ? 1 : 0) != 0;
    else if constexpr (std::is_same_v<T, engine::Vec3>)
      return {LoadFloat(key + "_x", defaultValue.x), LoadFloat(key + "_y", defaultValue.y),
              LoadFloat(key + "_z", defaultValue.z)};
    else
      return {LoadFloat(key + "_x", defaultValue.x), LoadFloat(key + "_y", defaultValue.y)};
  }
  static std::string LoadField(const std::string& key, const char* defaultValue) {
    return LoadField<std::string>(key, std::string(defaultValue));
  }

  static void ClearAllData();

  // Runs `saveable.Save()` with its writes going into the returned snapshot instead of the store.
  static SaveSnapshot Capture(ISaveable& saveable);
  // Writes a snapshot into the store, as the Save() it came from would have.
  static void Write(const SaveSnapshot& snapshot);

 private:
  static inline SaveSnapshot* capture_ = nullptr;
  static void SaveInt(const std::string& key, int value);
  static void SaveFloat(const std::string& key, float value);
  static void SaveString(const std::string& key, const std::string& value);
  static int LoadInt(const std::string& key, int defaultValue);
  static float LoadFloat(const std::string& key, float defaultValue);
  static std::string LoadString(const std::string& key, const std::string& defaultValue);
};

}  // namespace game

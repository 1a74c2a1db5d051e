#pragma once
// Typed values in the key-value store: the type's name goes in front of the caller's key
// ("int" + "money"), vectors are split into "_x", "_y", "_z" floats with no prefix.
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/math.hpp"

namespace game {

class ISaveable;

// What SaveField can write: anything else is refused at compile time rather than saved as nothing.
template <class T>
concept SaveableValue = std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, bool> ||
    std::is_convertible_v<T, std::string_view> || std::is_same_v<T, engine::Vec3> ||
    std::is_same_v<T, engine::Vec2>;
// What LoadField can read back (a string default may also be given as text).
template <class T>
concept LoadableValue = std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, bool> ||
    std::is_same_v<T, std::string> || std::is_same_v<T, engine::Vec3> || std::is_same_v<T, engine::Vec2>;

// The values one Save() wrote, kept to be written again later under the same keys. A snapshot
// captured again reuses its values' strings: the autosave takes one per saveable every few
// seconds, and a saveable's keys and values rarely change length.
struct SaveSnapshot {
  enum class Slot { Int, Float, String };
  struct Value {
    std::string key;  // the stored key, type prefix included
    Slot slot = Slot::Int;
    int i = 0;
    float f = 0;
    std::string s;
  };
  // What the last capture wrote, in the order it wrote it.
  std::span<const Value> written() const { return {values_.data(), count_}; }
  void Clear() { count_ = 0; }
  // The next value, its strings left as an earlier capture made them for the caller to overwrite.
  Value& Next() {
    if (count_ == values_.size()) values_.emplace_back();
    return values_[count_++];
  }

 private:
  std::vector<Value> values_;  // past count_: storage kept for the next capture
  size_t count_ = 0;
};

class SaveSystemManager {
 public:
  static inline bool saveSystemEnabled = true;

  // The stored key is the type's name and `key` ("int" + "money"), or `key` and the axis for a
  // vector's floats ("pos" + "_x").
  template <class T>
  static void SaveField(std::string_view key, const T& value) {
    static_assert(
        SaveableValue<T>,
        "SaveField saves int, float, bool, a string, Vec2 or Vec3: convert the value to one of them");
    if (!saveSystemEnabled) return;
    if constexpr (std::is_same_v<T, int>)
      SaveInt(StoredKey("int", key), value);
    else if constexpr (std::is_same_v<T, float>)
      SaveFloat(StoredKey("float", key), value);
    else if constexpr (std::is_convertible_v<T, std::string_view>)
      SaveString(StoredKey("string", key), std::string_view(value));
    else if constexpr (std::is_same_v<T, bool>)
      SaveInt(StoredKey("bool", key), value ? 1 : 0);
    else if constexpr (std::is_same_v<T, engine::Vec3>) {
      SaveFloat(StoredKey({}, key, "_x"), value.x);
      SaveFloat(StoredKey({}, key, "_y"), value.y);
      SaveFloat(StoredKey({}, key, "_z"), value.z);
    } else if constexpr (std::is_same_v<T, engine::Vec2>) {
      SaveFloat(StoredKey({}, key, "_x"), value.x);
      SaveFloat(StoredKey({}, key, "_y"), value.y);
    }
  }

  template <class T>
  static T LoadField(std::string_view key, const T& defaultValue) {
    static_assert(
        LoadableValue<T>,
        "LoadField reads int, float, bool, std::string, Vec2 or Vec3: load one of them and convert it");
    if (!saveSystemEnabled) return defaultValue;
    if constexpr (std::is_same_v<T, int>)
      return LoadInt(StoredKey("int", key), defaultValue);
    else if constexpr (std::is_same_v<T, float>)
      return LoadFloat(StoredKey("float", key), defaultValue);
    else if constexpr (std::is_same_v<T, std::string>)
      return LoadString(StoredKey("string", key), defaultValue);
    else if constexpr (std::is_same_v<T, bool>)
      return LoadInt(StoredKey("bool", key), defaultValue ? 1 : 0) != 0;
    else if constexpr (std::is_same_v<T, engine::Vec3>) {
      const float x = LoadFloat(StoredKey({}, key, "_x"), defaultValue.x);
      const float y = LoadFloat(StoredKey({}, key, "_y"), defaultValue.y);
      return {x, y, LoadFloat(StoredKey({}, key, "_z"), defaultValue.z)};
    } else {
      const float x = LoadFloat(StoredKey({}, key, "_x"), defaultValue.x);
      return {x, LoadFloat(StoredKey({}, key, "_y"), defaultValue.y)};
    }
  }
  static std::string LoadField(std::string_view key, const char* defaultValue) {
    return LoadField<std::string>(key, std::string(defaultValue));
  }

  static void ClearAllData();

  // Runs `saveable.Save()` with its writes going into `into` (emptied first) instead of the store.
  static void Capture(ISaveable& saveable, SaveSnapshot& into);
  // Writes a snapshot into the store, as the Save() it came from would have.
  static void Write(const SaveSnapshot& snapshot);

 private:
  static inline SaveSnapshot* capture_ = nullptr;
  // One key buffer for the whole game (main thread only): each stored key is built in it and
  // used before the next one is, so saving builds no strings once the buffer is long enough.
  static inline std::string keyBuffer_;
  static const std::string& StoredKey(std::string_view prefix, std::string_view key,
                                      std::string_view suffix = {}) {
    keyBuffer_.assign(prefix).append(key).append(suffix);
    return keyBuffer_;
  }
  static void SaveInt(const std::string& key, int value);
  static void SaveFloat(const std::string& key, float value);
  static void SaveString(const std::string& key, std::string_view value);
  static int LoadInt(const std::string& key, int defaultValue);
  static float LoadFloat(const std::string& key, float defaultValue);
  static std::string LoadString(const std::string& key, const std::string& defaultValue);
};

}  // namespace game

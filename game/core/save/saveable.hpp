#pragma once
#include <string>
#include <string_view>

namespace game {

// A stored key made of a name and a fixed ending ("WashMoney" + "money"), built again only when
// the name changes, so a Save() that runs at every autosave does not build its key each time.
class NamedKey {
 public:
  const std::string& Of(std::string_view name, std::string_view ending) {
    const bool same =
        key_.size() == name.size() + ending.size() && key_.starts_with(name) && key_.ends_with(ending);
    if (!same) key_.assign(name).append(ending);
    return key_;
  }

 private:
  std::string key_;
};

// A component whose state is kept between runs.
class ISaveable {
 public:
  virtual ~ISaveable() = default;
  virtual void Save() = 0;
  virtual void Load() = 0;
};

}  // namespace game

#pragma once

namespace game {

// A component whose state is kept between runs.
class ISaveable {
 public:
  virtual ~ISaveable() = default;
  virtual void Save() = 0;
  virtual void Load() = 0;
};

}  // namespace game

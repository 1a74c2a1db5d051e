#pragma once
// Easing curves: maps the linear progress of a tween (0 to 1) to the progress of its value.
// Every curve gives 0 at 0 and 1 at 1; Back and Elastic leave [0, 1] in between, Bounce does not.
// Designers name curves in data ("OutBack"); include engine/tween/ease_names.hpp where Ease
// fields are registered so they read and write by name.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Order matters: scene files written as integers and the name table both follow it.
enum class Ease : uint8_t {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
  Count
};

// What a tween uses when nobody sets an ease.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// `t` is the linear progress, normally in [0, 1].
float EaseValue(Ease ease, float t);

// Names in enum order ("Linear", "InSine", ...).
const std::vector<std::string>& EaseNames();
const char* EaseName(Ease ease);
// False (and `out` untouched) for an unknown name.
bool ParseEase(std::string_view name, Ease& out);

}  // namespace engine

#pragma once
// Lets scene and asset files name ease kinds ("OutBack") instead of numbers. Include it in every
// registration file that has an Ease field, before the field is registered.
#include "engine/core/field_codec.hpp"
#include "engine/tween/ease.hpp"

namespace engine {

template <>
struct EnumNames<Ease> {
  static const std::vector<std::string>* Names() { return &EaseNames(); }
};

}  // namespace engine

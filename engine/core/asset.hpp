#pragma once
#include <string>

#include "engine/core/object.hpp"

namespace engine {

struct TypeInfo;

// A designer-made data record loaded by resource path ("Scriptable Objects/GeneralData").
class Asset : public Object {
 public:
  std::string resourcePath;
  const TypeInfo* typeInfo = nullptr;
};

}  // namespace engine

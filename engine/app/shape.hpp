#pragma once
// Shape moved to engine/render; this keeps code that still includes it from here building.
#include "engine/render/shape.hpp"

#pragma once
// The customers' flow as designer data ("Scriptable Objects/CustomerFlow"): how often a customer
// walks in, how many may wait, and how both grow with the stations the salon has built.
#include <string>
#include <vector>

#include "engine/core/asset.hpp"
#include "engine/core/math.hpp"

namespace game {

class CustomerFlow : public engine::Asset {
 public:
  // From `stations` service chairs built on (the last step whose count is reached applies).
  struct Step {
    int stations = 1;
    float arrivalInterval = 6.0f;  // seconds between two customers walking in
    int lineLength = 4;            // customers waiting at most (placed ones count too)
  };

  std::string prefab = "Customer";  // assets/prefabs/<prefab>.json
  int poolSize = 40;                // customers made at start, so arrivals allocate nothing
  float firstArrivalDelay = 2.0f;
  std::vector<Step> steps;
  std::vector<engine::Color> hairColors;
  // The badge over a customer's head, by service (wash, haircut, manicure).
  std::vector<engine::Color> serviceColors;

  // The step for `stations` built chairs (a default one when the list is empty).
  const Step& StepFor(int stations) const;
};

// Registers the CustomerFlow asset and its steps with the engine; register_salon_types.cpp calls it.
void RegisterCustomerFlowTypes();

}  // namespace game

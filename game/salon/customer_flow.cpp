/*
 * Binds the customer flow's designer data to field names, so that a data file can set the arrival
 * pace, the line length and the colours. StepFor, which picks a step, is defined in
 * customer_spawner.cpp.
 */
#include "game/salon/customer_flow.hpp"

#include "engine/core/field_codec.hpp"

namespace game {

void RegisterCustomerFlowTypes() {
  using FS = CustomerFlow::Step;
  engine::RegisterRecord<FS>("CustomerFlow.Step")
      .Field("stations", &FS::stations)
      .Field("arrivalInterval", &FS::arrivalInterval)
      .Field("lineLength", &FS::lineLength);
  engine::RegisterAsset<CustomerFlow>("CustomerFlow")
      .Field("prefab", &CustomerFlow::prefab)
      .Field("poolSize", &CustomerFlow::poolSize)
      .Field("firstArrivalDelay", &CustomerFlow::firstArrivalDelay)
      .Field("steps", &CustomerFlow::steps)
      .Field("hairColors", &CustomerFlow::hairColors)
      .Field("serviceColors", &CustomerFlow::serviceColors);
}

}  // namespace game

#pragma once

namespace game {
// Registers the customers, queues, chairs, workers, desk, bin, exchange, trigger and car.
void RegisterSalonTypes();
}  // namespace game

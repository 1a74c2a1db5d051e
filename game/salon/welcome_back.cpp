#include "game/salon/welcome_back.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/field_codec.hpp"
#include "engine/core/world.hpp"
#include "game/core/save/save_load_handler.hpp"
#include "game/core/save/save_system_manager.hpp"
#include "game/money/money_amount.hpp"
#include "game/money/resource_manager.hpp"
#include "game/salon/cashier.hpp"

namespace game {

void WelcomeBack::OnCreate() {
  if (engine::GameObject* p = panel.Get()) p->SetActive(false);
  engine::Ref<WelcomeBack> self = this;
  if (engine::Button* b = collectBtn.Get())
    b->onClick.AddListener([self] {
      if (WelcomeBack* w = self.Get()) w->Collect();
    });
}

int64_t WelcomeBack::EarningsFor(double seconds) const {
  // Values out of their sense (a cap or a pace that is no number, a pace of 0) give nothing
  // rather than an endless offer, and the count of pays stays far inside what a sum can hold.
  if (!std::isfinite(seconds) || !std::isfinite(capSeconds) || !(secondsPerCustomer > 0) ||
      seconds < minimumSeconds)
    return 0;
  const double counted = std::min(seconds, static_cast<double>(std::max(capSeconds, 0.0f)));
  const double payCount = std::floor(counted / secondsPerCustomer);
  const auto pays = static_cast<int64_t>(std::min(payCount, 1e9));
  std::vector<Cashier*> desks;
  world().FindAll(desks);  // active only: a desk in a building not built yet earns nothing
  int64_t sum = 0;
  for (const Cashier* d : desks)
    if (d->automateCashing && d->enabled())
      sum =
          std::min<int64_t>(sum + pays * std::max(d->stats.moneyPerPay, 0), std::numeric_limits<int>::max());
  return sum;
}

// After the handler's start hook, which reads the time away and loads this offer; start hooks
// run in no fixed order, so the offer waits for the first frame tick that finds it started.
void WelcomeBack::OnUpdate() {
  if (offered_) return;
  SaveLoadHandler* handler = world().FindFirst<SaveLoadHandler>();
  if (!handler || !handler->hasStarted()) return;
  offered_ = true;
  Offer();
}

void WelcomeBack::Offer() {
  SaveLoadHandler* handler = world().FindFirst<SaveLoadHandler>();
  const int64_t cap =
      EarningsFor(std::max(static_cast<double>(capSeconds), static_cast<double>(minimumSeconds)));
  const int64_t now = EarningsFor(handler ? handler->secondsAway() : 0.0);
  // A saved offer stays whole even past today's cap (a desk may be gone since): it was promised.
  offer_ = offer_ >= cap ? offer_ : ClampMoney(std::min<int64_t>(static_cast<int64_t>(offer_) + now, cap));
  if (offer_ > 0) ShowPanel();
}

void WelcomeBack::ShowPanel() {
  if (engine::Text* t = amountTxt.Get()) t->SetText("+" + std::to_string(offer_));
  if (engine::GameObject* p = panel.Get()) p->SetActive(true);
}

void WelcomeBack::Collect() {
  ResourceManager* bank = ResourceManager::Instance();
  if (!bank) return;  // kept on offer: there is no balance to credit yet
  const int amount = offer_;
  offer_ = 0;
  if (engine::GameObject* p = panel.Get()) p->SetActive(false);
  if (amount <= 0) return;
  bank->UpdateMoney(amount);
  SaveLoadHandler::SaveSoon();
}

void WelcomeBack::Save() { SaveSystemManager::SaveField(kSaveKey, offer_); }

void WelcomeBack::Load() { offer_ = std::max(SaveSystemManager::LoadField(kSaveKey, offer_), 0); }

void RegisterWelcomeBackType() {
  engine::RegisterComponent<WelcomeBack>("WelcomeBack")
      .Field("capSeconds", &WelcomeBack::capSeconds)
      .Field("minimumSeconds", &WelcomeBack::minimumSeconds)
      .Field("secondsPerCustomer", &WelcomeBack::secondsPerCustomer)
      .Field("panel", &WelcomeBack::panel)
      .Field("amountTxt", &WelcomeBack::amountTxt)
      .Field("collectBtn", &WelcomeBack::collectBtn)
      .Op("Collect", &WelcomeBack::Collect);
}

}  // namespace game

#pragma once
// A construction site beside the money rig's player, bank and bill pool: the site object holds
// the Construction; its "Site" child (the price box with its trigger, fill, text and receive
// point) is constructionObj, its inactive "Building" child is buildingObj.
#include <vector>

#include "engine/physics/collider.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/build/construction.hpp"
#include "tests/game/money/money_rig.hpp"

namespace build_test {

inline constexpr engine::Vec3 kSitePosition{0.0f, 0.0f, 0.0f};

inline game::Construction::Stats SiteStats() {
  game::Construction::Stats s;
  s.initialDelay = 0.5f;
  s.spawnDelay = 0.25f;
  s.priceBoxScaleValue = 1.2f;
  s.priceBoxScaleDuration = 0.1f;
  s.moneyJumpPower = 1.0f;
  s.initialMoneyTransferFrequency = 2.0f;
  s.increaseFrequencyPerTransfer = 0.0f;
  s.maxMoneyTransferFrequency = 2.0f;
  s.initialMoneyAmountPerTransfer = 10;
  s.increaseMoneyAmountPerTransfer = 5;
  s.moneyTransferTime = 0.3f;
  s.buildingPunchSize = 0.2f;
  s.punchDuration = 0.3f;
  return s;
}

struct Site {
  game::Construction* c = nullptr;
  engine::GameObject* root = nullptr;
  engine::GameObject* site = nullptr;
  engine::GameObject* building = nullptr;
  engine::Image* fill = nullptr;
  engine::Text* text = nullptr;
};

// Built inactive and then switched on, so the creation hook sees the values set here.
inline Site AddSite(money_test::MoneyRig& rig, const std::string& name, int cost,
                    const game::Construction::Stats& stats, engine::Vec3 at = kSitePosition,
                    engine::Vec3 buildingAt = engine::Vec3(0.0f),
                    engine::Vec3 buildingScale = engine::Vec3(1.0f)) {
  engine::World& w = rig.world();
  Site s;
  s.root = &w.CreateObject(name);
  s.root->SetActive(false);
  s.root->transform().SetPosition(at);
  s.site = &w.CreateObject("Site", &s.root->transform());
  auto& trigger = s.site->AddComponent<engine::BoxCollider>();
  trigger.isTrigger = true;
  trigger.size = {3.0f, 2.0f, 3.0f};
  trigger.center = {0.0f, 1.0f, 0.0f};
  engine::GameObject& receive = w.CreateObject("Receive", &s.site->transform());
  receive.transform().SetLocalPosition({0.0f, 1.0f, 0.0f});
  s.fill = &w.CreateObject("Fill", &s.site->transform()).AddComponent<engine::Image>();
  s.fill->SetFillAmount(0.0f);
  s.text = &w.CreateObject("Price", &s.site->transform()).AddComponent<engine::Text>();
  s.building = &w.CreateObject("Building", &s.root->transform());
  s.building->SetActive(false);
  s.building->transform().SetLocalPosition(buildingAt);
  s.building->transform().SetLocalScale(buildingScale);
  s.c = &s.root->AddComponent<game::Construction>();
  s.c->overrideStats = true;
  s.c->stats = stats;
  s.c->moneyCost = cost;
  // The payment's own timing from the entry; the stand before it is tested on its own.
  s.c->standTime = 0.0f;
  s.c->buildingObj = s.building;
  s.c->constructionObj = s.site;
  s.c->moneyReceivePoint = &receive;
  s.c->fillImage = s.fill;
  s.c->moneyValueTxt = s.text;
  s.c->scaler = s.site;
  s.root->SetActive(true);
  return s;
}

// The signed balance changes with the game time each was announced at.
struct TimedMoneyEvents {
  std::vector<int> changes;
  std::vector<double> times;
  engine::SubscriptionId id;
  explicit TimedMoneyEvents(engine::World& w) {
    id = game::ResourceManager::onMoneyChanged.Subscribe([this, &w](int c) {
      changes.push_back(c);
      times.push_back(w.time.time);
    });
  }
  ~TimedMoneyEvents() { game::ResourceManager::onMoneyChanged.Unsubscribe(id); }
};

}  // namespace build_test

#include "game/build/construction.hpp"

#include <algorithm>
#include <string>

#include "engine/tween/tween.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/build/checked_field.hpp"
#include "game/core/data/tunable_stats.hpp"
#include "game/core/debug/setup_report.hpp"
#include "game/core/frame/helpers.hpp"
#include "game/core/pools/object_pooler.hpp"
#include "game/core/pools/particles_manager.hpp"
#include "game/core/save/save_load_handler.hpp"
#include "game/core/save/save_system_manager.hpp"
#include "game/money/money_amount.hpp"
#include "game/money/resource_manager.hpp"
#include "game/player/player.hpp"

namespace game {

namespace {

int Balance() {
  ResourceManager* bank = ResourceManager::Instance();
  return bank ? bank->stats.money : 0;
}

}  // namespace

std::string Construction::CheckStats(const Stats& s) {
  if (!(s.initialMoneyTransferFrequency > 0.0f))
    return "initialMoneyTransferFrequency must be above 0, got " +
           std::to_string(s.initialMoneyTransferFrequency);
  if (s.initialMoneyAmountPerTransfer < 0)
    return "initialMoneyAmountPerTransfer must not be negative, got " +
           std::to_string(s.initialMoneyAmountPerTransfer);
  if (s.increaseMoneyAmountPerTransfer < 0)
    return "increaseMoneyAmountPerTransfer must not be negative, got " +
           std::to_string(s.increaseMoneyAmountPerTransfer);
  return {};
}

void Construction::OnCreate() {
  ApplySharedStats(overrideStats, stats, &GeneralData::construction);
  // The scene's own values were checked when it loaded; shared ones arrive only now.
  std::string problem = CheckStats(stats);
  if (problem.empty() && moneyCost < kMinMoneyCost)
    problem =
        "moneyCost must be at least " + std::to_string(kMinMoneyCost) + ", got " + std::to_string(moneyCost);
  if (!problem.empty()) {
    refused_ = true;
    SetupReport::Problem(*this, "Construction", problem, "the site stays closed");
  }
  if (engine::GameObject* b = buildingObj.Get()) {
    buildingPosition_ = b->transform().localPosition();
    buildingScale_ = b->transform().localScale();
  }
  SetMoneyValueText();
}

void Construction::SetMoneyValueText() {
  if (engine::Text* t = moneyValueTxt.Get()) t->SetText(std::to_string(moneyCost - currentMoney));
}

float Construction::Progress() const {
  if (moneyCost <= 0) return 1.0f;
  return static_cast<float>(currentMoney) / static_cast<float>(moneyCost);
}

engine::Vec3 Construction::ReceivePosition() const {
  return moneyReceivePoint ? moneyReceivePoint->transform().position() : transform().position();
}

void Construction::StartInteracting(Player& player) {
  if (built_ || refused_) return;
  if (engine::GameObject* s = scaler.Get()) {
    engine::Tweens::Kill(scaleTween_);
    scaleTween_ =
        engine::Tweens::Scale(s->transform(), stats.priceBoxScaleValue, stats.priceBoxScaleDuration);
  }
  // One payment routine per site: a visit that overlapped the last one's waits would pay twice
  // as fast and could build twice.
  StopRoutine(buildingCoroutine);
  isBuilding = true;
  visitor_ = &player;
  engine::Ref<engine::GameObject> spawnPoint = player.moneySpawnPoint;
  if (!spawnPoint) spawnPoint = &player.gameObject();
  buildingCoroutine = StartRoutine(BuildCoroutine(spawnPoint));
}

void Construction::StopInteracting() {
  if (engine::GameObject* s = scaler.Get()) {
    engine::Tweens::Kill(scaleTween_);
    scaleTween_ = engine::Tweens::Scale(s->transform(), 1.0f, stats.priceBoxScaleDuration);
  }
  // The routine carries on to its completion check: a bill still in the air may finish the site.
  isBuilding = false;
}

void Construction::OnUpdate() { StillVisited(); }

engine::Vec3 Construction::VisitorPosition() const {
  const Player* p = visitor_.Get();
  return p ? p->transform().position() : engine::Vec3(0.0f);
}

bool Construction::StillVisited() {
  if (!isBuilding) return false;
  // A switched-off player gets no exit hook, and would go on paying from wherever it is taken.
  const Player* p = visitor_.Get();
  if (p && p->gameObject().activeInHierarchy()) return true;
  StopInteracting();
  return false;
}

engine::Routine Construction::BuildCoroutine(engine::Ref<engine::GameObject> moneySpawnPoint) {
  // A frame that moved fast starts the count again: crossing the pad never adds up to a stand.
  double still = 0.0;
  engine::Vec3 last = VisitorPosition();
  while (still < standTime) {
    co_await engine::NextFrame{};
    if (!StillVisited()) co_return;
    const engine::Vec3 now = VisitorPosition();
    const engine::Vec3 step = now - last;
    last = now;
    const double dt = world().time.deltaTime;
    if (dt > 0.0 && glm::length(engine::Vec2(step.x, step.z)) > kStandSpeed * dt)
      still = 0.0;
    else
      still += dt;
  }
  co_await engine::WaitForSeconds{stats.initialDelay};
  int amount = stats.initialMoneyAmountPerTransfer;
  float frequency = stats.initialMoneyTransferFrequency;
  double wait = 1.0 / frequency;
  while (!built_ && currentMoney != moneyCost && StillVisited() && Balance() > 0) {
    const engine::Vec3 from =
        moneySpawnPoint ? moneySpawnPoint->transform().position() : transform().position();
    TransferMoney(amount, from);
    // No cap on the growth but the int's own: past it the sum would wrap into a negative bill.
    amount = AddMoney(amount, stats.increaseMoneyAmountPerTransfer);
    co_await engine::WaitForSeconds{wait};
    // Tested before adding, so the rate may end above the maximum by less than one step.
    if (stats.increaseFrequencyPerTransfer > 0.0f && frequency < stats.maxMoneyTransferFrequency) {
      frequency += stats.increaseFrequencyPerTransfer;
      wait = 1.0 / frequency;
    }
  }
  co_await engine::WaitForSeconds{stats.spawnDelay};
  if (!built_ && currentMoney == moneyCost) Build();
}

void Construction::TransferMoney(int moneyAmount, engine::Vec3 moneySpawnPos) {
  const engine::Vec3 target = ReceivePosition();
  engine::GameObject* bill = nullptr;
  if (ObjectPooler* pool = ObjectPooler::Instance())
    bill = pool->SpawnFromPool("money", moneySpawnPos, engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
  engine::Ref<Construction> site = this;
  engine::Ref<engine::GameObject> flying = bill;
  auto land = [site, flying, moneyAmount] {
    engine::GameObject* b = flying.Get();
    if (Construction* c = site.Get())
      c->Land(moneyAmount, b);
    else if (b)
      b->SetActive(false);  // the site is gone: the money never left the balance
  };
  if (!bill) {
    // No bill to fly (no pool): the payment still lands when a bill would have.
    engine::Tweens::Float(0.0f, 1.0f, stats.moneyTransferTime, [](float) {}).SetLink(*this).OnComplete(land);
    return;
  }
  engine::Tweens::Jump(bill->transform(), target, stats.moneyJumpPower, 1, stats.moneyTransferTime)
      .OnComplete(land);
  engine::Tweens::Rotate(bill->transform(), Helpers::RandomVector(180.0f), stats.moneyTransferTime);
}

void Construction::Land(int moneyAmount, engine::GameObject* bill) {
  const int remaining = built_ ? 0 : moneyCost - currentMoney;
  moneyAmount = std::min(moneyAmount, remaining);
  moneyAmount = std::min(moneyAmount, Balance());
  moneyAmount = std::max(moneyAmount, 0);
  GetMoney(moneyAmount);
  if (engine::Image* img = fillImage.Get()) {
    engine::Ref<engine::Image> image = img;
    engine::Tweens::To([image] { return image ? image->fillAmount() : 0.0f; },
                       [image](float v) {
                         if (image) image->SetFillAmount(v);
                       },
                       Progress(), stats.moneyTransferTime)
        .SetLink(*img);
  }
  if (bill) bill->SetActive(false);
  OnMoneyReceive();
}

void Construction::GetMoney(int amount) {
  currentMoney += amount;
  if (ResourceManager* bank = ResourceManager::Instance()) bank->UpdateMoney(-amount);
  SetMoneyValueText();
}

void Construction::OnMoneyReceive() {
  if (ParticlesManager* fx = ParticlesManager::Instance())
    fx->SpawnParticle("moneyReceive", ReceivePosition());
}

void Construction::ShowBuilt() {
  built_ = true;
  isBuilding = false;
  if (engine::GameObject* b = buildingObj.Get()) b->SetActive(true);
  if (engine::GameObject* c = constructionObj.Get()) c->SetActive(false);
}

void Construction::Build() {
  // A built site saves only its flag: anything still owed back must be in the balance by now.
  Refund();
  ShowBuilt();
  SaveLoadHandler::SaveSoon();
  if (engine::GameObject* b = buildingObj.Get()) {
    if (ParticlesManager* fx = ParticlesManager::Instance())
      fx->SpawnParticle("spawn", b->transform().position());
    Grow(*b);
  }
}

void Construction::Grow(engine::GameObject& building) {
  engine::Transform& t = building.transform();
  engine::Tweens::KillTweensOf(t);
  if (growDuration <= 0.0f) {
    t.SetLocalPosition(buildingPosition_);
    t.SetLocalScale(buildingScale_);
    RaiseDust();
    return;
  }
  t.SetLocalScale(buildingScale_ * kGrowFrom);
  t.SetLocalPosition(buildingPosition_ - engine::Vec3(0.0f, growDepth, 0.0f));
  engine::Tweens::Scale(t, buildingScale_, growDuration).SetEase(engine::Ease::OutBack);
  // Up first and landed while it still swells, so the dust comes with the thump.
  engine::Ref<Construction> self = this;
  engine::Tweens::LocalMove(t, buildingPosition_, growDuration * kRiseShare)
      .SetEase(engine::Ease::OutQuad)
      .OnComplete([self] {
        if (Construction* c = self.Get()) c->RaiseDust();
      });
}

void Construction::RaiseDust() {
  ParticlesManager* fx = ParticlesManager::Instance();
  engine::GameObject* b = buildingObj.Get();
  if (!fx || !b) return;
  const engine::Vec3 at = b->transform().position();
  for (const engine::Vec3 side :
       {engine::Vec3(1, 0, 0), engine::Vec3(-1, 0, 0), engine::Vec3(0, 0, 1), engine::Vec3(0, 0, -1)})
    fx->SpawnParticle("walk", at + side * kDustReach + engine::Vec3(0, 0.05f, 0));
}

void Construction::Save() {
  const std::string& key = gameObject().name;
  // The save layer puts the type into the stored key, so the flag and the amount never collide.
  if (built_ || (buildingObj && buildingObj->activeSelf()))
    SaveSystemManager::SaveField(key, true);
  else
    SaveSystemManager::SaveField(key, AddMoney(currentMoney, overpaid_));
}

void Construction::Load() {
  const std::string& key = gameObject().name;
  if (SaveSystemManager::LoadField(key, false)) {
    // A built site is a paid one: with its amount left at 0 it would still read as open to
    // anything that asks, and take money again through any trigger outside the site object.
    ShowBuilt();
    overpaid_ = 0;
    currentMoney = moneyCost;
    if (engine::Image* img = fillImage.Get()) img->SetFillAmount(1.0f);
    SetMoneyValueText();
    return;
  }
  // A stored amount beyond the price (the price was lowered since) pays the full price, and the
  // routine of the next visit builds the site; the rest goes back to the player.
  const int stored = std::max(SaveSystemManager::LoadField(key, 0), 0);
  currentMoney = std::min(stored, std::max(moneyCost, 0));
  overpaid_ = refunded_ ? 0 : stored - currentMoney;
  if (overpaid_ > 0) StartRoutine(RefundLater());
  if (engine::Image* img = fillImage.Get()) img->SetFillAmount(Progress());
  SetMoneyValueText();
}

// The balance may be loaded after this site in the same pass, which would overwrite a refund
// made at once.
engine::Routine Construction::RefundLater() {
  co_await engine::NextFrame{};
  Refund();
}

void Construction::Refund() {
  if (overpaid_ <= 0) return;
  ResourceManager* bank = ResourceManager::Instance();
  if (!bank) return;  // kept, and saved with the site, until there is a balance to pay it into
  const int amount = overpaid_;
  overpaid_ = 0;
  refunded_ = true;
  bank->UpdateMoney(amount);
}

void RegisterConstructionType() {
  engine::RegisterComponent<Construction>("Construction");
  {
    engine::TypeInfo& info = RegisteredType("Construction");
    CheckedField(info, "moneyCost", &Construction::moneyCost, [](int v, const engine::Json&) {
      return AtLeast("moneyCost", v, Construction::kMinMoneyCost);
    });
    CheckedField(info, "currentMoney", &Construction::currentMoney,
                 [](int v, const engine::Json&) { return AtLeast("currentMoney", v, 0); });
  }
  engine::TypeBuilder<Construction>(RegisteredType("Construction"))
      .Field("overrideStats", &Construction::overrideStats);
  // Only values the scene gives are checked here (shared stats are checked when a site starts):
  // a partial record keeps the defaults it does not name.
  CheckedField(RegisteredType("Construction"), "stats", &Construction::stats,
               [](const Construction::Stats& s, const engine::Json& j) {
                 Construction::Stats named;
                 named.initialMoneyTransferFrequency = 1.0f;
                 if (j.contains("initialMoneyTransferFrequency"))
                   named.initialMoneyTransferFrequency = s.initialMoneyTransferFrequency;
                 if (j.contains("initialMoneyAmountPerTransfer"))
                   named.initialMoneyAmountPerTransfer = s.initialMoneyAmountPerTransfer;
                 if (j.contains("increaseMoneyAmountPerTransfer"))
                   named.increaseMoneyAmountPerTransfer = s.increaseMoneyAmountPerTransfer;
                 return Construction::CheckStats(named);
               });
  engine::TypeBuilder<Construction>(RegisteredType("Construction"))
      .Field("buildingObj", &Construction::buildingObj)
      .Field("constructionObj", &Construction::constructionObj)
      .Field("moneyReceivePoint", &Construction::moneyReceivePoint)
      .Field("fillImage", &Construction::fillImage)
      .Field("moneyValueTxt", &Construction::moneyValueTxt)
      .Field("scaler", &Construction::scaler)
      .Field("isBuilding", &Construction::isBuilding)
      .Field("standTime", &Construction::standTime)
      .Field("growDuration", &Construction::growDuration)
      .Min(0.0)
      .Field("growDepth", &Construction::growDepth)
      .Op("Save", &Construction::Save)
      .Op("Load", &Construction::Load)
      .Op("SetMoneyValueText", &Construction::SetMoneyValueText);
}

}  // namespace game

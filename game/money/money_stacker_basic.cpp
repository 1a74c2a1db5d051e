#include "game/money/money_stacker_basic.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/core/field_codec.hpp"
#include "engine/tween/tween.hpp"
#include "game/core/debug/setup_report.hpp"
#include "game/core/fx/sfx_manager.hpp"
#include "game/core/ui/ui_manager.hpp"
#include "game/money/money_amount.hpp"
#include "game/money/resource_manager.hpp"

namespace game {

namespace {
// Seconds to whole milliseconds, truncated, as every delay of the game counts them.
int Ms(float seconds) { return static_cast<int>(seconds * 1000.0f); }
}  // namespace

// A grid of no columns or no rows has no slot to put a bill in (and the layout would divide by
// zero); the designer hears about it once, by name, and the stack goes on as one bill wide.
void MoneyStackerBasic::OnCreate() {
  const auto mend = [this](int& size, const char* field) {
    if (size >= 1) return;
    SetupReport::Problem(*this, "MoneyStackerBasic",
                         "'stats." + std::string(field) + "' is " + std::to_string(size) +
                             ", but a money grid needs at least 1",
                         "using 1");
    size = 1;
  };
  mend(stats.sizeX, "sizeX");
  mend(stats.sizeZ, "sizeZ");
}

// Worked out wide: three designer ints can multiply past the int range.
int MoneyStackerBasic::capacity() const {
  constexpr int64_t kTop = std::numeric_limits<int>::max();
  const int64_t perLayer =
      std::min(kTop, static_cast<int64_t>(std::max(stats.sizeX, 1)) * std::max(stats.sizeZ, 1));
  const int64_t bills = perLayer * stats.maxHeight;
  return static_cast<int>(std::clamp<int64_t>(bills, std::numeric_limits<int>::min(), kTop));
}

// The saved money is loaded by the save handler's own start hook, which may run after this one:
// one frame later it has.
void MoneyStackerBasic::OnStart() {
  layOutDue_ = true;
  StartRoutine(LayOutAfterLoad());
}

void MoneyStackerBasic::OnEnable() {
  if (layOutDue_ && hasStarted()) StartRoutine(LayOutAfterLoad());
}

void MoneyStackerBasic::OnDestroy() { ReleaseFrom(moneyStack, 0); }

engine::Routine MoneyStackerBasic::LayOutAfterLoad() {
  co_await engine::NextFrame{};
  if (!layOutDue_) co_return;  // a second routine (re-enabled meanwhile) found it done
  layOutDue_ = false;
  LoadMoneyMeshes();
}

engine::Vec3 MoneyStackerBasic::Anchor() const {
  return startPoint ? startPoint->transform().position() : transform().position();
}

// Sizes are read as at least 1 here too: a script may set them after the creation hook.
engine::Vec3 MoneyStackerBasic::GetMoneyPosition() const {
  const int64_t n = static_cast<int64_t>(moneyStack.size());
  const engine::Vec3 s = stats.itemSpacing;
  const engine::Vec3 p = Anchor();
  const int64_t sizeX = std::max(stats.sizeX, 1);
  const int64_t sizeZ = std::max(stats.sizeZ, 1);
  return {p.x + s.x * static_cast<float>(n % sizeX) - 0.5f * s.x * static_cast<float>(sizeX - 1),
          p.y + s.y * static_cast<float>(n / (sizeX * sizeZ)),
          p.z - s.z * static_cast<float>((n / sizeX) % sizeZ)};
}

void MoneyStackerBasic::LoadMoneyMeshes() {
  const int count = BillsFor(money);
  for (int i = 0; i < count; ++i) {
    engine::GameObject* bill = TakeBill(GetMoneyPosition());
    if (!bill) return;
    moneyStack.emplace_back(bill);
  }
}

void MoneyStackerBasic::ShowFullText() {
  if (!fullTxt) return;
  fullTxt->SetActive(true);
  fullTxt->transform().SetLocalPosition(
      {0.0f, stats.itemSpacing.y * static_cast<float>(stats.maxHeight), 0.0f});
}

void MoneyStackerBasic::ReceiveMoney(engine::Vec3 sourcePos, int meshAmount, int moneyAmount) {
  Receive(sourcePos, meshAmount, moneyAmount);
}

void MoneyStackerBasic::Test() { ReceiveMoney({0, 0, 0}, 30, 100); }

engine::Async MoneyStackerBasic::Receive(engine::Vec3 sourcePos, int meshAmount, int moneyAmount) {
  co_await engine::HostedBy{*this};
  const int n = static_cast<int>(moneyStack.size());
  // Capacity limits the picture, never the money: a full grid flies no more bills but counts
  // every payment (a stack loaded with 1,000 or more is full from the start, and a payment
  // dropped there would be money gone without a word).
  if (stats.hasCapacity) {
    const int cap = capacity();
    if (static_cast<int64_t>(n) + meshAmount >= cap) {
      meshAmount = std::max(cap - n, 0);  // only the bills that fit fly
      ShowFullText();
    }
  }
  arriving_ += moneyAmount;  // saved with the stack from the first bill on
  for (int i = 0; i < meshAmount; ++i) {
    // Each bill takes the slot free at its own spawn, so payments running at once interleave.
    if (engine::GameObject* bill = TakeBill(sourcePos)) {
      const engine::Vec3 target = GetMoneyPosition();
      moneyStack.emplace_back(bill);
      FlyIn(*bill, target, stats.jumpPower, stats.receiveDuration);
      // A whole turn on the way lands it square on the grid, as the shortest turn would.
      engine::Tweens::Rotate(bill->transform(), {0, 360, 0}, stats.receiveDuration,
                             engine::RotateMode::FastBeyond360);
    }
    if (stats.receiveInterval > 0) co_await engine::Delay{Ms(stats.receiveInterval)};
  }
  co_await engine::Delay{Ms(stats.receiveDuration)};
  Arrived(moneyAmount);
}

void MoneyStackerBasic::Collect() {
  const int amount = money;
  if (amount == 0) return;
  TakeAll();
  SpawnBlast(MeanXZ(moneyStack, Anchor()));
  for (size_t i = moneyStack.size(); i-- > 0;)
    if (engine::GameObject* bill = moneyStack[i].Get())
      FlyToPlayer(*bill, CollectDelay(moneyStack.size() - 1 - i));
  SpawnCollectEffect();
  moneyStack.clear();
  if (ResourceManager* bank = ResourceManager::Instance()) bank->UpdateMoney(amount);
  if (UiManager* ui = UiManager::Instance(); ui && ui->moneyPopUp) ui->moneyPopUp->PopUp(amount);
  if (fullTxt && fullTxt->activeSelf()) fullTxt->SetActive(false);
  if (SFXManager* sfx = SFXManager::instance()) sfx->PlayPickUp_3();
}

void RegisterMoneyStackerBasicTypes() {
  using B = MoneyStackerBasic::Stats;
  engine::RegisterRecord<B>("MoneyStackerBasic.Stats")
      .Field("hasCapacity", &B::hasCapacity)
      .Field("maxHeight", &B::maxHeight)
      .Field("spreadDuration", &B::spreadDuration)
      .Field("shrinkDuration", &B::shrinkDuration)
      .Field("receiveDuration", &B::receiveDuration)
      .Field("receiveInterval", &B::receiveInterval)
      .Field("jumpPower", &B::jumpPower)
      .Field("sizeX", &B::sizeX)
      .Field("sizeZ", &B::sizeZ)
      .Field("itemSpacing", &B::itemSpacing)
      .Field("minFroce", &B::minFroce)
      .Field("maxForce", &B::maxForce)
      .Field("torqueForce", &B::torqueForce);
  // The bills on a stack are run-time state, never scene data: moneyStack is not a field.
  engine::RegisterComponent<MoneyStackerBasic>("MoneyStackerBasic")
      .Field("money", &MoneyStacker::money)
      .Field("stats", &MoneyStackerBasic::stats)
      .Field("fullTxt", &MoneyStackerBasic::fullTxt)
      .Field("startPoint", &MoneyStackerBasic::startPoint)
      .Op("Collect", &MoneyStackerBasic::Collect)
      .Op("Test", &MoneyStackerBasic::Test)
      .Op("ShowFullText", &MoneyStackerBasic::ShowFullText)
      .Op("Save", &MoneyStackerBasic::Save)
      .Op("Load", &MoneyStackerBasic::Load);
}

}  // namespace game

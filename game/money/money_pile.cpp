#include "game/money/money_pile.hpp"

#include <algorithm>

#include "engine/core/field_codec.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/tween/tween.hpp"
#include "game/core/debug/setup_report.hpp"
#include "game/core/ui/ui_manager.hpp"
#include "game/money/money_amount.hpp"
#include "game/money/resource_manager.hpp"
#include "game/player/player.hpp"

namespace game {

namespace {
int Ms(float seconds) { return static_cast<int>(seconds * 1000.0f); }

constexpr float kBlastRadius = 10.0f;
constexpr float kBlastUpwards = 2.0f;
constexpr float kBlastDepth = -1.0f;  // the burst comes from below the pile
constexpr int kCreditDelayMs = 500;
}  // namespace

// The points are markers only: they are read, never shown.
void MoneyPile::OnCreate() {
  // Played on, with no point to lay a bill on: every bill vanishes into the pile itself.
  if (!SetupReport::Require(*this, "MoneyPile", "moneyParent", bool(moneyParent),
                            "the pile has no money points and shows no bills"))
    return;
  for (engine::Transform* point : moneyParent->transform().children())
    moneyPoints.emplace_back(&point->gameObject());
  moneyParent->SetActive(false);
}

// As for the grid: the saved money is there one frame after start.
void MoneyPile::OnStart() {
  layOutDue_ = true;
  StartRoutine(LayOutAfterLoad());
}

void MoneyPile::OnEnable() {
  if (layOutDue_ && hasStarted()) StartRoutine(LayOutAfterLoad());
}

// Bills flying home go back to the pool when they arrive; one that has arrived may already lie on
// another stack, so the flyers' entries are not touched.
void MoneyPile::OnDestroy() { ReleaseFrom(moneyStack, std::min(flying_, moneyStack.size())); }

engine::Routine MoneyPile::LayOutAfterLoad() {
  co_await engine::NextFrame{};
  if (!layOutDue_) co_return;  // a second routine (re-enabled meanwhile) found it done
  layOutDue_ = false;
  const int count = BillsFor(money);
  for (int i = 0; i < count; ++i) {
    engine::Transform* point = GetMoneyPoint();
    if (!point) break;
    engine::GameObject* bill = TakeBill(point->position(), point->rotation());
    if (!bill) break;
    moneyStack.emplace_back(bill);
  }
}

// Bills a collection is flying home stay in moneyStack until the credit, but their points are
// empty already: the next point is the count of the bills lying after them. Counting the flyers
// would put a bill that lands in the credit wait on a later point, and once the flyers leave the
// list, list index and point would no longer match (the next payment stacking two bills on one
// point and leaving another bare).
engine::Transform* MoneyPile::GetMoneyPoint() const {
  const size_t n = moneyStack.size() - std::min(flying_, moneyStack.size());
  if (n >= moneyPoints.size() || !moneyPoints[n]) return nullptr;
  return &moneyPoints[n]->transform();
}

void MoneyPile::ReceiveMoney(engine::Vec3 sourcePos, int meshAmount, int moneyAmount) {
  Receive(sourcePos, meshAmount, moneyAmount);
}

void MoneyPile::Test() { ReceiveMoney({0, 0, 0}, 30, 100); }
void MoneyPile::Test2() { Collect(); }

engine::Async MoneyPile::Receive(engine::Vec3 sourcePos, int meshAmount, int moneyAmount) {
  co_await engine::HostedBy{*this};
  arriving_ += moneyAmount;  // saved with the pile from the first bill on
  for (int i = 0; i < meshAmount; ++i) {
    if (engine::GameObject* bill = TakeBill(sourcePos)) {
      if (engine::Transform* point = GetMoneyPoint()) {
        moneyStack.emplace_back(bill);
        FlyIn(*bill, point->position(), stats.jumpPower, stats.receiveTime);
        bill->transform().SetRotation(point->rotation());
      } else {
        // No room: the bill is seen going into the pile, then it is gone.
        const engine::Vec3 into = moneyParent ? moneyParent->transform().position() : transform().position();
        engine::Ref<engine::GameObject> spare(bill);
        engine::Tweens::Jump(bill->transform(), into, stats.jumpPower, 1, stats.receiveTime)
            .OnComplete([spare] {
              if (spare) spare->SetActive(false);
            });
      }
    }
    if (stats.receiveInterval > 0) co_await engine::Delay{Ms(stats.receiveInterval)};
  }
  co_await engine::Delay{Ms(stats.receiveTime)};
  Arrived(moneyAmount);  // always in full: the points limit the bills, not the money
}

void MoneyPile::Collect() { CollectAsync(); }

// Both ends can come out, and bounds given the wrong way round still span the range between
// them: a designer's negative torqueForce spins as much as its positive twin.
float MoneyPile::Uniform(float lo, float hi) {
  const double u = static_cast<double>(rng_() - std::minstd_rand::min()) /
                   static_cast<double>(std::minstd_rand::max() - std::minstd_rand::min());
  return static_cast<float>(static_cast<double>(lo) +
                            (static_cast<double>(hi) - static_cast<double>(lo)) * u);
}

engine::Vec3 MoneyPile::Centre() const {
  return MeanXZ(moneyStack, moneyParent ? moneyParent->transform().position() : transform().position());
}

engine::Async MoneyPile::CollectAsync() {
  co_await engine::HostedBy{*this};
  const int amount = money;
  if (amount == 0) co_return;
  TakeAll();
  leaving_ += amount;  // still saved with the pile until the balance has it

  const engine::Vec3 centre = Centre();
  SpawnBlast(centre);
  const engine::Vec3 blastOrigin{centre.x, kBlastDepth, centre.z};
  for (size_t i = moneyStack.size(); i-- > flying_;) {  // from the top; flyers are an earlier collection's
    engine::GameObject* bill = moneyStack[i].Get();
    if (!bill) continue;
    engine::Tweens::KillTweensOf(bill->transform());  // a bill still landing bursts from where it is
    // A bill can still carry the body of an unfinished earlier collection: one body is enough.
    engine::Rigidbody* body = bill->GetComponent<engine::Rigidbody>();
    if (!body) body = &bill->AddComponent<engine::Rigidbody>();
    body->AddExplosionForce(Uniform(stats.minFroce, stats.maxForce), blastOrigin, kBlastRadius, kBlastUpwards,
                            engine::ForceMode::Impulse);
    const float tx = Uniform(-stats.torqueForce, stats.torqueForce);
    const float ty = Uniform(-stats.torqueForce, stats.torqueForce);
    const float tz = Uniform(-stats.torqueForce, stats.torqueForce);
    body->AddTorque({tx, ty, tz}, engine::ForceMode::Impulse);
  }

  co_await engine::Delay{Ms(stats.spreadDuration)};

  // Bills that land from here on are not part of this collection; they stay for the next one.
  // This collection's bills are the block after the flyers of earlier collections, which credit
  // first (every collection waits the same), so at its credit they are the front of the list.
  const size_t released = moneyStack.size() - std::min(flying_, moneyStack.size());
  Player* player = Player::Instance();
  for (size_t i = moneyStack.size(); i-- > moneyStack.size() - released;) {
    engine::Ref<engine::GameObject> ref = moneyStack[i];
    engine::GameObject* bill = ref.Get();
    if (!bill) continue;
    if (engine::Rigidbody* body = bill->GetComponent<engine::Rigidbody>()) world().Destroy(*body);
    engine::Tweens::KillTweensOf(bill->transform());
    if (player && player->moneySpawnPoint) {
      // Up out of the scatter and over to the player, not along the ground.
      engine::Tweens::JumpTowardsTarget(bill->transform(), player->moneySpawnPoint->transform(), kCollectArc,
                                        stats.shrinkTime)
          .OnComplete([ref] {
            if (ref) ref->SetActive(false);
          });
    } else {
      ReleaseBill(*bill);
    }
  }
  flying_ += released;

  co_await engine::Delay{kCreditDelayMs};

  SpawnCollectEffect();
  // By entry, not by bill: a bill that arrived home before the credit may already be back from
  // the pool and lying on the pile again, a new entry that must stay.
  const size_t done = std::min({released, flying_, moneyStack.size()});
  moneyStack.erase(moneyStack.begin(), moneyStack.begin() + static_cast<std::ptrdiff_t>(done));
  flying_ -= done;
  leaving_ -= amount;
  if (ResourceManager* bank = ResourceManager::Instance()) bank->UpdateMoney(amount);
  if (UiManager* ui = UiManager::Instance(); ui && ui->moneyPopUp) ui->moneyPopUp->PopUp(amount);
}

void RegisterMoneyPileTypes() {
  using P = MoneyPile::Stats;
  engine::RegisterRecord<P>("MoneyPile.Stats")
      .Field("spreadDuration", &P::spreadDuration)
      .Field("shrinkTime", &P::shrinkTime)
      .Field("receiveTime", &P::receiveTime)
      .Field("receiveInterval", &P::receiveInterval)
      .Field("jumpPower", &P::jumpPower)
      .Field("minFroce", &P::minFroce)
      .Field("maxForce", &P::maxForce)
      .Field("torqueForce", &P::torqueForce);
  // moneyPoints and moneyStack are filled at run time.
  engine::RegisterComponent<MoneyPile>("MoneyPile")
      .Field("money", &MoneyStacker::money)
      .Field("moneyParent", &MoneyPile::moneyParent)
      .Field("stats", &MoneyPile::stats)
      .Op("Collect", &MoneyPile::Collect)
      .Op("Test", &MoneyPile::Test)
      .Op("Test2", &MoneyPile::Test2)
      .Op("Save", &MoneyPile::Save)
      .Op("Load", &MoneyPile::Load);
}

}  // namespace game

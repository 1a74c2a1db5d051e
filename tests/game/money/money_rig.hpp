#pragma once
// A headless salon corner for the money tests: the bill pool (the "money" pool of the
// ObjectPooler data asset, cloning the MoneyBill prefab), the effects of the Particles data asset,
// the pick-up sound, the money text and "+" pop-up, the bank and a real player with a character collider and
// a money point, standing out of the way until a test walks it somewhere.
#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <mutex>

#include <string>
#include <vector>

#include "engine/camera/camera.hpp"
#include "engine/core/game_object.hpp"
#include "engine/fx/audio_source.hpp"
#include "engine/fx/audio_system.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_registration.hpp"
#include "engine/ui/text.hpp"
#include "game/core/frame/register_core_types.hpp"
#include "game/core/fx/sfx_manager.hpp"
#include "game/core/pools/object_pooler.hpp"
#include "game/core/pools/particles_manager.hpp"
#include "game/core/ui/money_pop_up.hpp"
#include "game/core/ui/ui_manager.hpp"
#include "game/money/money_pile.hpp"
#include "game/money/money_stacker_basic.hpp"
#include "game/money/register_money_types.hpp"
#include "game/money/resource_manager.hpp"
#include "game/player/player.hpp"
#include "game/player/register_player_types.hpp"
#include "tests/support/test_world.hpp"

namespace money_test {

inline void RegisterTypes() {
  testing_support::RegisterAllTypes();
  engine::RegisterPhysicsTypes();
  game::RegisterCoreTypes();
  game::RegisterPlayerTypes();
  game::RegisterMoneyTypes();
}

inline constexpr engine::Vec3 kPlayerAway{30.0f, 0.0f, 30.0f};
inline constexpr const char* kPickUpClip = "pickUp_3";

// Errors the game logs while it lives.
class ErrorLog : public spdlog::sinks::base_sink<std::mutex> {
 public:
  std::vector<std::string> errors;

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    if (msg.level >= spdlog::level::err) errors.emplace_back(msg.payload.data(), msg.payload.size());
  }
  void flush_() override {}
};

// Sends errors to a fresh ErrorLog while it lives.
struct CapturedErrors {
  std::shared_ptr<ErrorLog> sink = std::make_shared<ErrorLog>();
  std::shared_ptr<spdlog::logger> previous = spdlog::default_logger();
  CapturedErrors() { spdlog::set_default_logger(std::make_shared<spdlog::logger>("captured", sink)); }
  ~CapturedErrors() { spdlog::set_default_logger(previous); }
  const std::vector<std::string>& errors() const { return sink->errors; }
};

// Counts the signed changes announced by ResourceManager while it lives.
struct MoneyEvents {
  std::vector<int> changes;
  engine::SubscriptionId id;
  MoneyEvents() {
    id = game::ResourceManager::onMoneyChanged.Subscribe([this](int c) { changes.push_back(c); });
  }
  ~MoneyEvents() { game::ResourceManager::onMoneyChanged.Unsubscribe(id); }
};

class MoneyRig {
 public:
  explicit MoneyRig(engine::KeyValueStore* store = nullptr, int startBalance = 100,
                    bool bankOverridesStats = true)
      : t(store) {
    RegisterTypes();
    engine::World& w = t.world();

    engine::GameObject& ui = w.CreateObject("Canvas");
    uiManager = &ui.AddComponent<game::UiManager>();
    moneyText = &w.CreateObject("MoneyText", &ui.transform()).AddComponent<engine::Text>();
    engine::GameObject& popUpObject = w.CreateObject("MoneyPopUp", &ui.transform());
    popUp = &popUpObject.AddComponent<game::MoneyPopUp>();
    popUpText = &w.CreateObject("Value", &popUpObject.transform()).AddComponent<engine::Text>();
    popUp->valueTxt = popUpText;
    popUpObject.SetActive(false);
    uiManager->moneyText = moneyText;
    uiManager->moneyPopUp = popUp;

    pooler = &w.CreateObject("ObjectPooler").AddComponent<game::ObjectPooler>();

    // The effects of "Scriptable Objects/Particles" ("moneyBlast", "moneyCollect", ...).
    effects = &w.CreateObject("ParticlesManager").AddComponent<game::ParticlesManager>();

    engine::GameObject& sfxObject = w.CreateObject("SFX");
    sfx = &sfxObject.AddComponent<game::SFXManager>();
    auto& source = w.CreateObject("PickUp3", &sfxObject.transform()).AddComponent<engine::AudioSource>();
    source.clip = kPickUpClip;
    source.playOnAwake = false;
    sfx->pickUp_3 = &source;

    engine::GameObject& bankObject = w.CreateObject("ResourceManager");
    bankObject.SetActive(false);  // the creation hook reads the fields set here
    bank = &bankObject.AddComponent<game::ResourceManager>();
    bank->overrideStats = bankOverridesStats;
    bank->stats.money = startBalance;
    bankObject.SetActive(true);

    engine::GameObject& playerObject = w.CreateObject("Player");
    playerObject.transform().SetPosition(kPlayerAway);
    playerBody = &playerObject.AddComponent<engine::CharacterController>();
    playerBody->center = {0.0f, 1.0f, 0.0f};
    player = &playerObject.AddComponent<game::Player>();
    moneyPoint = &w.CreateObject("MoneySpawnPoint", &playerObject.transform());
    moneyPoint->transform().SetLocalPosition({0.0f, 1.5f, 0.0f});
    player->moneySpawnPoint = moneyPoint;
  }

  engine::World& world() { return t.world(); }
  engine::AudioSystem& audio() { return t->Service<engine::AudioSystem>(); }

  // A grid stack whose anchor sits at `anchor`, with a trigger over it.
  // The main camera where the salon's scene has it: behind the room and above it, looking down.
  engine::Camera& AddSalonCamera() {
    engine::GameObject& cam = world().CreateObject("Main Camera");
    cam.tag = engine::Camera::kMainTag;
    engine::Camera& camera = cam.AddComponent<engine::Camera>();
    cam.transform().SetPosition({0.0f, 16.0f, -13.0f});
    cam.transform().SetEulerAngles({50.0f, 0.0f, 0.0f});
    return camera;
  }

  game::MoneyStackerBasic& AddStack(const std::string& name, const game::MoneyStackerBasic::Stats& stats,
                                    int money, engine::Vec3 anchor = {0, 0, 0}) {
    engine::World& w = t.world();
    engine::GameObject& go = w.CreateObject(name);
    go.transform().SetPosition(anchor);
    auto& trigger = go.AddComponent<engine::BoxCollider>();
    trigger.isTrigger = true;
    trigger.size = {3.0f, 1.0f, 3.0f};
    trigger.center = {0.0f, 0.5f, -1.0f};
    auto& stack = go.AddComponent<game::MoneyStackerBasic>();
    stack.stats = stats;
    stack.money = money;
    engine::GameObject& start = w.CreateObject("StartPoint", &go.transform());
    stack.startPoint = &start;
    engine::GameObject& full = w.CreateObject("FullTxt", &go.transform());
    full.SetActive(false);
    stack.fullTxt = &full;
    return stack;
  }

  // A pile at `position` with one money point per entry of `points` (local to the parent).
  game::MoneyPile& AddPile(const std::string& name, const game::MoneyPile::Stats& stats, int money,
                           const std::vector<engine::Vec3>& points, engine::Vec3 position = {0, 0, 0}) {
    engine::World& w = t.world();
    engine::GameObject& go = w.CreateObject(name);
    go.SetActive(false);  // the creation hook reads moneyParent
    go.transform().SetPosition(position);
    auto& trigger = go.AddComponent<engine::BoxCollider>();
    trigger.isTrigger = true;
    trigger.size = {3.0f, 1.0f, 3.0f};
    trigger.center = {0.0f, 0.5f, 0.0f};
    auto& pile = go.AddComponent<game::MoneyPile>();
    pile.stats = stats;
    pile.money = money;
    engine::GameObject& parent = w.CreateObject("MoneyParent", &go.transform());
    for (size_t i = 0; i < points.size(); ++i) {
      engine::GameObject& p = w.CreateObject("Point" + std::to_string(i), &parent.transform());
      p.transform().SetLocalPosition(points[i]);
      p.transform().SetLocalEulerAngles({0.0f, 15.0f * static_cast<float>(i), 0.0f});
    }
    pile.moneyParent = &parent;
    go.SetActive(true);
    return pile;
  }

  // Every bill the pool has made, in use or idle.
  std::vector<engine::GameObject*> Bills() {
    std::vector<engine::GameObject*> out;
    auto it = pooler->poolDictionary.find("money");
    if (it == pooler->poolDictionary.end()) return out;
    for (auto& bill : it->second)
      if (bill) out.push_back(bill.Get());
    return out;
  }
  int ActiveBills() {
    int n = 0;
    for (engine::GameObject* bill : Bills()) n += bill->activeSelf() ? 1 : 0;
    return n;
  }
  // Effect objects of `tag` that are playing now.
  int ActiveEffects(const std::string& tag) {
    int n = 0;
    for (auto& e : effects->particleDictionary[tag]) n += e && e->activeSelf() ? 1 : 0;
    return n;
  }
  engine::GameObject* ActiveEffect(const std::string& tag) {
    for (auto& e : effects->particleDictionary[tag])
      if (e && e->activeSelf()) return e.Get();
    return nullptr;
  }

  // Walks the player (teleporting its collider) to `position`; the next physics phase sees it.
  void PlacePlayer(engine::Vec3 position) { player->transform().SetPosition(position); }

  testing_support::TestWorld t;
  game::UiManager* uiManager = nullptr;
  engine::Text* moneyText = nullptr;
  game::MoneyPopUp* popUp = nullptr;
  engine::Text* popUpText = nullptr;
  game::ObjectPooler* pooler = nullptr;
  game::ParticlesManager* effects = nullptr;
  game::SFXManager* sfx = nullptr;
  game::ResourceManager* bank = nullptr;
  game::Player* player = nullptr;
  engine::CharacterController* playerBody = nullptr;
  engine::GameObject* moneyPoint = nullptr;
};

// Positions compared to a hundredth.
inline ::testing::AssertionResult Near(engine::Vec3 actual, engine::Vec3 expected, float tolerance = 0.01f) {
  if (glm::all(glm::lessThanEqual(glm::abs(actual - expected), engine::Vec3(tolerance))))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x << ", "
         << expected.y << ", " << expected.z << ")";
}

}  // namespace money_test

#pragma once
// A small salon for carrying tests: the heads-up display with its full-stack pop-up, the
// pick-up sounds (recorded by the audio system), pooled "resourceReceive" and "aiPickup"
// effects, and builders for the player, its stacks, items and customers. Contacts are delivered
// by calling the player's trigger hooks, as the physics phase would.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/fx/audio_source.hpp"
#include "engine/fx/audio_system.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/nav/nav_registration.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_registration.hpp"
#include "game/carry/pickupable_ai.hpp"
#include "game/carry/register_carry_types.hpp"
#include "game/carry/stacker.hpp"
#include "game/core/data/data_manager.hpp"
#include "game/core/fx/sfx_manager.hpp"
#include "game/core/pools/particles_manager.hpp"
#include "game/core/ui/ui_manager.hpp"
#include "game/player/player.hpp"
#include "game/player/register_player_types.hpp"
#include "tests/support/test_world.hpp"

namespace carry_testing {

inline game::StackerStats Grid(int sizeX, int sizeZ, int maxHeight,
                               engine::Vec3 spacing = {0.5f, 0.3f, 0.4f}) {
  game::StackerStats s;
  s.sizeX = sizeX;
  s.sizeZ = sizeZ;
  s.maxHeight = maxHeight;
  s.itemSpacing = spacing;
  return s;
}

class CarryFixture : public ::testing::Test {
 protected:
  static constexpr float kTransfer = 0.3f;  // the items' jump time

  void SetUp() override {
    testing_support::RegisterAllTypes();
    engine::RegisterPhysicsTypes();
    engine::RegisterNavTypes();
    game::RegisterCarryTypes();
    game::RegisterPlayerTypes();
    Rebuild();
  }
  void TearDown() override { tw.reset(); }
  // A fresh world with the same salon, for tables of cases that each need their own scene.
  void Rebuild() {
    tw.reset();  // the old world goes first, so the new one is the current world
    tw = std::make_unique<testing_support::TestWorld>();
    effects.clear();
    BuildHud();
    BuildSounds();
    BuildEffects({"resourceReceive", "aiPickup"});
  }

  engine::World& world() { return tw->world(); }
  void Step(int frames = 1) { tw->Step(frames); }
  void Advance(double seconds) { tw->Advance(seconds); }

  // --- the salon around the player ----------------------------------------------------------
  void BuildHud() {
    engine::GameObject& hud = world().CreateObject("Hud");
    ui = &hud.AddComponent<game::UiManager>();
    engine::GameObject& popObj = world().CreateObject("MaxPopUp", &hud.transform());
    popUp = &popObj.AddComponent<game::MaxResourcePopUp>();
    engine::GameObject& text = world().CreateObject("FullText", &popObj.transform());
    text.SetActive(false);
    popUp->textObj = &text;
    popUpText = &text;
    ui->maxResourcePopUp = popUp;
    markers = &world().CreateObject("Markers", &hud.transform());
    ui->objectsParent = markers;
  }
  bool PopUpShown() const { return popUpText->activeSelf(); }

  void BuildSounds() {
    engine::GameObject& obj = world().CreateObject("Sfx");
    obj.SetActive(false);  // no source plays on its first activation
    sfx = &obj.AddComponent<game::SFXManager>();
    auto source = [&](const char* clip) {
      auto& s = obj.AddComponent<engine::AudioSource>();
      s.clip = clip;
      s.playOnAwake = false;
      return &s;
    };
    sfx->chayrisXma = source("chayrisXma");
    sfx->pickUp_1 = source("pickUp_1");
    sfx->pickUp_2 = source("pickUp_2");
    sfx->pickUp_3 = source("pickUp_3");
    obj.SetActive(true);
  }
  int Plays(const std::string& clip) { return world().Service<engine::AudioSystem>().PlayCount(clip); }

  // Pools filled by hand (no prefabs): four idle effects per tag.
  void BuildEffects(const std::vector<std::string>& tags) {
    engine::GameObject& obj = world().CreateObject("Particles");
    particles = &obj.AddComponent<game::ParticlesManager>();
    particles->overrideParticles = true;
    for (const std::string& tag : tags)
      for (int i = 0; i < 4; ++i) {
        engine::GameObject& fx = world().CreateObject(tag + std::to_string(i), &obj.transform());
        fx.SetActive(false);
        auto& effect = fx.AddComponent<engine::ParticleEffect>();
        effect.stopAction = engine::ParticleStopAction::Deactivate;
        particles->particleDictionary[tag].emplace_back(&fx);
        effects[tag].emplace_back(&fx);
      }
  }
  // Effects of `tag` playing now; with `parent`, only those parented to it.
  std::vector<engine::GameObject*> Playing(const std::string& tag,
                                           const engine::Transform* parent = nullptr) {
    std::vector<engine::GameObject*> out;
    for (auto& fx : effects[tag])
      if (fx && fx->activeSelf() && (!parent || fx->transform().parent() == parent)) out.push_back(fx.Get());
    return out;
  }

  // --- the player and what it carries ---------------------------------------------------------
  // "Player/Stacks/{ItemStack, AiStack}"; the customer stack starts inactive unless asked.
  game::Player& MakePlayer(game::StackerStats itemGrid = Grid(1, 1, 4),
                           game::StackerStats aiGrid = Grid(1, 1, 4), bool aiActive = false) {
    engine::GameObject& obj = world().CreateObject("Player");
    player = &obj.AddComponent<game::Player>();
    engine::GameObject& stacks = world().CreateObject("Stacks", &obj.transform());
    stacks.transform().SetLocalPosition({0, 1, -0.5f});
    itemStack = &MakeStacker<game::Stacker>("ItemStack", stacks.transform(), itemGrid);
    aiStack = &MakeStacker<game::Stacker>("AiStack", stacks.transform(), aiGrid);
    aiStack->gameObject().SetActive(aiActive);
    player->item_stacker = itemStack;
    player->ai_stacker = aiStack;
    return *player;
  }

  template <class S>
  S& MakeStacker(const std::string& name, engine::Transform& parent, game::StackerStats grid) {
    engine::GameObject& obj = world().CreateObject(name, &parent);
    S& s = obj.AddComponent<S>();
    s.overrideStats = true;
    s.stats = grid;
    return s;
  }

  template <class P = game::Pickupable>
  P& MakeItem(const std::string& name, engine::Vec3 position, bool playSound = false) {
    engine::GameObject& obj = world().CreateObject(name);
    obj.transform().SetPosition(position);
    obj.transform().SetEulerAngles({0, 40, 10});
    obj.AddComponent<engine::BoxCollider>();
    P& p = obj.AddComponent<P>();
    p.overrideStats = true;
    p.stats.transferDuration = kTransfer;
    p.stats.jumpPower = 1.0f;
    p.stats.punchScale = 0.2f;
    p.playSound = playSound;
    return p;
  }

  // A customer with its own animator and a navigation agent.
  game::PickupableAi& MakeCustomer(const std::string& name, engine::Vec3 position) {
    game::PickupableAi& ai = MakeItem<game::PickupableAi>(name, position);
    ai.type = game::Pickupable::Type::humanoid;
    ai.scaleSize = 0.6f;
    ai.scaleTime = 0.1f;
    ai.runTimeAnimController = "customer_carried";
    ai.gameObject().AddComponent<engine::NavMeshAgent>();
    engine::GameObject& skin = world().CreateObject("Skin", &ai.transform());
    skin.AddComponent<engine::Animator>().SetController("customer");
    return ai;
  }

  void Touch(engine::Collider& c) { player->OnTriggerEnter(c); }
  void Touch(game::Pickupable& p) { Touch(*p.GetComponent<engine::Collider>()); }
  void Leave(engine::Collider& c) { player->OnTriggerExit(c); }
  void Leave(game::Pickupable& p) { Leave(*p.GetComponent<engine::Collider>()); }

  std::unique_ptr<testing_support::TestWorld> tw;
  game::UiManager* ui = nullptr;
  game::MaxResourcePopUp* popUp = nullptr;
  engine::GameObject* popUpText = nullptr;
  engine::GameObject* markers = nullptr;
  game::SFXManager* sfx = nullptr;
  game::ParticlesManager* particles = nullptr;
  std::map<std::string, std::vector<engine::Ref<engine::GameObject>>> effects;
  game::Player* player = nullptr;
  game::Stacker* itemStack = nullptr;
  game::Stacker* aiStack = nullptr;
};

}  // namespace carry_testing

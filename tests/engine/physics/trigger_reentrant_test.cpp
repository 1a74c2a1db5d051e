// Trigger hooks that change the world under the delivery: destroy either side, disable or
// deactivate, move into another zone, clone, reparent. Nothing may crash or reach freed memory
// (run under the sanitizers), and no hook may reach a component destroyed or an object gone or
// inactive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/physics/component_world.hpp"
#include "tests/support/random_world.hpp"

namespace engine {
namespace {

using testing_support::SeededRng;

struct Chaos;

class Meddler : public Component {
 public:
  Chaos* chaos = nullptr;
  void OnTriggerEnter(Collider& other) override { Meddle(other, "enter"); }
  void OnTriggerExit(Collider& other) override { Meddle(other, "exit"); }

 private:
  void Meddle(Collider& other, const char* what);
};

struct Chaos {
  SeededRng rng;
  World world;
  std::vector<std::string> faults;
  int hooks = 0;

  explicit Chaos(uint64_t seed) : rng{seed} { RegisterPhysicsTypes(); }

  GameObject& Make(bool character) {
    GameObject& g = world.CreateObject(character ? "walker" : "zone");
    g.transform().SetPosition(
        {static_cast<float>(rng.Below(12)) - 6.0f, 0, static_cast<float>(rng.Below(12)) - 6.0f});
    if (character) {
      g.AddComponent<CharacterController>().center = {0, 1, 0};
    } else {
      auto& box = g.AddComponent<BoxCollider>();
      box.size = {2, 2, 2};
      box.isTrigger = true;
    }
    g.AddComponent<Meddler>().chaos = this;
    return g;
  }
};

void Meddler::Meddle(Collider& other, const char* what) {
  Chaos& c = *chaos;
  ++c.hooks;
  if (isDestroyQueued() || gameObject().isDestroyQueued() || !gameObject().activeInHierarchy())
    c.faults.push_back(std::string(what) + " reached a component that is going or inactive");
  // `other` may have been disabled or destroyed by a hook of this very contact (an earlier
  // component's); it is still a live object until the end of the frame, which the sanitizers hold.
  (void)other.gameObject().name.size();
  GameObject& self = gameObject();
  switch (c.rng.Below(10)) {
    case 0:
      c.world.Destroy(other.gameObject());
      break;
    case 1:
      c.world.Destroy(self);
      break;
    case 2:
      if (auto* col = self.GetComponent<Collider>()) col->SetEnabled(false);
      break;
    case 3:
      other.gameObject().SetActive(false);
      break;
    case 4:
      other.transform().SetPosition({static_cast<float>(c.rng.Below(12)) - 6.0f, 0, 0});
      break;
    case 5:
      c.world.Instantiate(self);
      break;
    case 6:
      // Under its own descendant is a broken contract (the assert test has it), not a move.
      if (!self.transform().IsChildOf(other.transform())) other.transform().SetParent(&self.transform());
      break;
    case 7:
      c.world.Destroy(other);
      break;
    default:
      break;
  }
}

TEST(TriggerReentrantHooks, HooksThatChangeTheWorldReachOnlyWhatIsThere) {
  int hooks = 0;
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    Chaos c(seed);
    for (int i = 0; i < 12; ++i) c.Make(i % 2 == 0);
    for (int frame = 0; frame < 60; ++frame) {
      for (GameObject* g : testing_support::AllObjects(c.world)) {
        if (!g->activeInHierarchy() && c.rng.Chance(10)) g->SetActive(true);
        if (auto* col = g->GetComponent<Collider>(); col && !col->enabled() && c.rng.Chance(10))
          col->SetEnabled(true);
        if (auto* cc = g->GetComponent<CharacterController>(); cc && c.rng.Chance(50))
          cc->Move({c.rng.Chance(50) ? 0.7f : -0.7f, 0, c.rng.Chance(50) ? 0.7f : -0.7f});
      }
      if (testing_support::AllObjects(c.world).size() < 8) c.Make(c.rng.Chance(50));
      c.world.Step(1);
    }
    hooks += c.hooks;
    EXPECT_TRUE(c.faults.empty()) << testing_support::SeedFaults(seed, c.faults);
  }
  EXPECT_GT(hooks, 100);
}

}  // namespace
}  // namespace engine

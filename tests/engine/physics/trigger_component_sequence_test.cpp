// Seeded random sequences through the components: objects with colliders, kinematic rigid bodies
// and characters, in hierarchies, moved, turned, scaled, teleported far away and back, walked,
// reparented, deactivated, their colliders changed, enabled, disabled, added and destroyed
// between frames. Each frame the hooks delivered must be exactly those that the change between a
// brute-force overlap of last frame's shapes and this frame's gives: every component of the
// collider's object, and of its Rigidbody's object when that is another, told of the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/physics/world_shape.hpp"
#include "tests/engine/physics/component_world.hpp"
#include "tests/support/random_world.hpp"

namespace engine {
namespace {

using testing_support::ObjectKey;
using testing_support::SeededRng;

// One hook as delivered: the object reached, the other collider, enter or exit.
using Hook = std::tuple<uint64_t, uint64_t, bool>;

struct Sequence;

class HookLog : public Component {
 public:
  Sequence* sequence = nullptr;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
};

struct Sequence {
  explicit Sequence(uint64_t seed) : rng{seed} { RegisterPhysicsTypes(); }

  SeededRng rng;
  World world;
  std::vector<ObjectId> objects;                   // made by the sequence, some gone since
  std::set<std::pair<uint64_t, uint64_t>> before;  // last frame's contacts, as collider keys
  std::multiset<Hook> hooks;                       // this frame's
  std::vector<std::string> faults;
  int frame = 0;

  // Destroyed, or under an object that is: it goes at the end of the frame.
  static bool Going(const GameObject& g) {
    for (const Transform* t = &g.transform(); t; t = t->parent())
      if (t->gameObject().isDestroyQueued()) return true;
    return false;
  }

  float Uniform(float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(rng.Below(10001)) / 10000.0f;
  }

  std::vector<GameObject*> Live() const {
    std::vector<GameObject*> out;
    for (ObjectId id : objects)
      if (auto* g = dynamic_cast<GameObject*>(ObjectTable::Resolve(id)); g && !Going(*g)) out.push_back(g);
    return out;
  }
  std::vector<Collider*> Colliders() const {
    std::vector<Collider*> out;
    for (GameObject* g : Live())
      for (auto& c : g->components())
        if (auto* col = dynamic_cast<Collider*>(c.get()); col && !col->isDestroyQueued()) out.push_back(col);
    return out;
  }

  Vec3 Position() {
    Vec3 p{Uniform(-8, 8), Uniform(-1, 3), Uniform(-8, 8)};
    if (rng.Chance(15)) p.x = 2.0f * static_cast<float>(static_cast<int>(rng.Below(9)) - 4);
    if (rng.Chance(10)) p.z += 128.0f;
    return p;
  }
  Quat Rotation() {
    if (rng.Chance(50)) return {1, 0, 0, 0};
    return glm::angleAxis(glm::radians(Uniform(-180, 180)),
                          glm::normalize(Vec3(Uniform(-1, 1), Uniform(0.1f, 1), Uniform(-1, 1))));
  }

  Collider& AddCollider(GameObject& g) {
    switch (rng.Below(4)) {
      case 0: {
        auto& c = g.AddComponent<BoxCollider>();
        c.size = {Uniform(0.1f, 4), Uniform(0.1f, 3), Uniform(0.1f, 4)};
        if (rng.Chance(5)) c.size *= 60.0f;
        return c;
      }
      case 1: {
        auto& c = g.AddComponent<SphereCollider>();
        c.radius = Uniform(0.1f, 2);
        return c;
      }
      case 2: {
        auto& c = g.AddComponent<CapsuleCollider>();
        c.radius = Uniform(0.1f, 1);
        c.height = Uniform(0.2f, 4);
        return c;
      }
      default: {
        auto& c = g.AddComponent<CharacterController>();
        c.center = {0, 1, 0};
        return c;
      }
    }
  }

  void Create() {
    const auto live = Live();
    Transform* parent = !live.empty() && rng.Chance(35) ? &rng.AnyOf(live)->transform() : nullptr;
    GameObject& g = world.CreateObject("o" + std::to_string(objects.size()), parent);
    objects.push_back(g.objectId());
    g.transform().SetPosition(Position());
    g.transform().SetRotation(Rotation());
    if (rng.Chance(15))
      g.transform().SetLocalScale(Vec3(Uniform(0.5f, 2), Uniform(0.5f, 2), Uniform(0.5f, 2)));
    g.AddComponent<HookLog>().sequence = this;
    if (rng.Chance(25)) {
      auto& rb = g.AddComponent<Rigidbody>();
      rb.isKinematic = true;
      rb.useGravity = false;
    }
    const int colliders = rng.Chance(20) ? 0 : (rng.Chance(15) ? 2 : 1);
    for (int i = 0; i < colliders; ++i) {
      Collider& c = AddCollider(g);
      c.isTrigger = rng.Chance(45);
      if (rng.Chance(20)) c.center = {Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1)};
    }
  }

  void Mutate() {
    const auto live = Live();
    if (live.empty() || rng.Chance(6)) return Create();
    GameObject& g = *rng.AnyOf(live);
    Transform& t = g.transform();
    Collider* c = g.GetComponent<Collider>();
    switch (rng.Below(16)) {
      case 0:
        if (rng.Chance(40)) world.Destroy(g);
        break;
      case 1:
        g.SetActive(!g.activeSelf());
        break;
      case 2: {
        GameObject* p = rng.Chance(30) ? nullptr : rng.AnyOf(live);
        // Under its own descendant is a broken contract (the assert test has it), not a move.
        if (p && p->transform().IsChildOf(t)) break;
        t.SetParent(p ? &p->transform() : nullptr, rng.Chance(70));
        break;
      }
      case 3:
        t.SetPosition(Position());
        break;
      case 4:
        t.SetRotation(Rotation());
        break;
      case 5:
        t.SetLocalScale(Vec3(Uniform(0.3f, 2.5f), Uniform(0.3f, 2.5f), Uniform(0.3f, 2.5f)));
        break;
      case 6: {
        // Far away and back before the next frame.
        const Vec3 p = t.position();
        t.SetPosition(p + Vec3(4e4f, 0, 0));
        t.SetPosition(p);
        break;
      }
      case 7:
        if (c) c->SetEnabled(!c->enabled());
        break;
      case 8:
        if (c) c->isTrigger = !c->isTrigger;
        break;
      case 9:
        if (c) c->center = {Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1)};
        break;
      case 10:
        if (auto* box = dynamic_cast<BoxCollider*>(c))
          box->size = {Uniform(0.1f, 4), Uniform(0.1f, 3), Uniform(0.1f, 4)};
        if (auto* sphere = dynamic_cast<SphereCollider*>(c)) sphere->radius = Uniform(0.1f, 2);
        break;
      case 11:
        // A body component's destroy takes effect with its destroy hooks at the end of the
        // frame, after this frame's physics; its object's colliders are left to the object's.
        if (c && !dynamic_cast<KinematicBody*>(c) && rng.Chance(50))
          world.Destroy(*c);
        else
          AddCollider(g).isTrigger = rng.Chance(50);
        break;
      case 12:
        if (auto* rb = g.GetComponent<Rigidbody>()) {
          rb->SetEnabled(!rb->enabled());
        } else {
          auto& added = g.AddComponent<Rigidbody>();
          added.isKinematic = true;
          added.useGravity = false;
        }
        break;
      case 13:
        if (auto* cc = g.GetComponent<CharacterController>())
          cc->Move({Uniform(-1, 1), Uniform(-0.3f, 0.3f), Uniform(-1, 1)});
        break;
      default:
        t.SetLocalPosition(t.localPosition() + Vec3(Uniform(-0.4f, 0.4f), 0, Uniform(-0.4f, 0.4f)));
        break;
    }
  }

  // The world's rule, from the components alone.
  static const GameObject* Owner(const Collider& c) {
    for (const Transform* t = &c.transform(); t; t = t->parent()) {
      const GameObject& o = t->gameObject();
      for (auto& k : o.components())
        if (k->enabled() && !k->isDestroyQueued() &&
            (dynamic_cast<const Rigidbody*>(k.get()) || dynamic_cast<const KinematicBody*>(k.get())))
          return &o;
    }
    return nullptr;
  }
  static WorldShape Placed(const Collider& c) {
    const Transform& t = c.transform();
    const Vec3 scale = t.lossyScale();
    return MakeWorldShape(c.ScaledShape(scale), c.center * scale, t.position(), t.rotation());
  }
  static uint64_t Key(const Component& c) { return ObjectKey(c.objectId()); }

  std::set<std::pair<uint64_t, uint64_t>> BruteForce(const std::vector<Collider*>& all) const {
    std::set<std::pair<uint64_t, uint64_t>> out;
    for (Collider* a : all)
      for (Collider* b : all) {
        if (a == b || !a->isTrigger || !a->isActiveAndEnabled() || !b->isActiveAndEnabled()) continue;
        if (b->isTrigger && Key(*b) < Key(*a)) continue;
        const GameObject* oa = Owner(*a);
        const GameObject* ob = Owner(*b);
        if ((!oa && !ob) || oa == ob) continue;
        if (ShapesOverlap(Placed(*a), Placed(*b))) out.insert(std::minmax(Key(*a), Key(*b)));
      }
    return out;
  }

  // What a contact's start or end delivers: to every component of each side's object, and of its
  // Rigidbody's object when that is another.
  void Expect(std::multiset<Hook>& out, Collider& self, Collider& other, bool enter) const {
    out.insert({ObjectKey(self.gameObject().objectId()), Key(other), enter});
    if (Rigidbody* rb = self.attachedRigidbody(); rb && &rb->gameObject() != &self.gameObject())
      out.insert({ObjectKey(rb->gameObject().objectId()), Key(other), enter});
  }

  // A collider that stopped being there (disabled, deactivated, destroyed) ended its contacts
  // with no hooks.
  void DropGone() {
    std::set<uint64_t> present;
    for (Collider* c : Colliders())
      if (c->isActiveAndEnabled()) present.insert(Key(*c));
    std::erase_if(before, [&](const auto& p) { return !present.count(p.first) || !present.count(p.second); });
  }

  void Frame() {
    const int changes = static_cast<int>(rng.Below(5));
    for (int i = 0; i < changes; ++i) {
      Mutate();
      DropGone();
    }
    hooks.clear();
    world.Step(1);
    const std::vector<Collider*> all = Colliders();
    std::map<uint64_t, Collider*> byKey;
    for (Collider* c : all) byKey[Key(*c)] = c;
    const auto now = BruteForce(all);
    PhysicsWorld& pw = world.Service<PhysicsSystem>().physicsWorld();
    for (Collider* c : all) {
      if (!c->isActiveAndEnabled()) continue;
      const Transform& t = c->transform();
      const ShapeDesc want = SanitizeShape(c->ScaledShape(t.lossyScale()));
      const ShapeDesc got = pw.GetColliderShape(c->id());
      const Pose pose = pw.GetColliderPose(c->id());
      if (want.type != got.type || want.halfExtents != got.halfExtents || want.radius != got.radius ||
          want.height != got.height || pose.position != t.position() || pose.rotation != t.rotation())
        faults.push_back("frame " + std::to_string(frame) + ": collider of " +
                         std::to_string(c->gameObject().objectId().index) + " out of step");
    }
    std::multiset<Hook> expected;
    for (const auto& p : now)
      if (!before.count(p)) {
        Expect(expected, *byKey[p.first], *byKey[p.second], true);
        Expect(expected, *byKey[p.second], *byKey[p.first], true);
      }
    for (const auto& p : before)
      if (!now.count(p)) {
        Expect(expected, *byKey[p.first], *byKey[p.second], false);
        Expect(expected, *byKey[p.second], *byKey[p.first], false);
      }
    if (expected != hooks) {
      std::string got, want;
      for (const Hook& h : hooks) got += Describe(h);
      for (const Hook& h : expected) want += Describe(h);
      faults.push_back("frame " + std::to_string(frame) + ": hooks" + got + "; expected" + want);
    }
    before = now;
    ++frame;
  }

  static std::string Describe(const Hook& h) {
    return std::string(" ") + std::to_string(std::get<0>(h) >> 32) + (std::get<2>(h) ? "+" : "-") +
           std::to_string(std::get<1>(h) >> 32);
  }
};

void HookLog::OnTriggerEnter(Collider& other) {
  sequence->hooks.insert({ObjectKey(gameObject().objectId()), Sequence::Key(other), true});
}
void HookLog::OnTriggerExit(Collider& other) {
  sequence->hooks.insert({ObjectKey(gameObject().objectId()), Sequence::Key(other), false});
}

TEST(TriggerComponentSequence, HooksFollowABruteForceOverlapOfTheComponentsShapes) {
  size_t hooksSeen = 0;
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    Sequence s(seed);
    for (int i = 0; i < 20; ++i) s.Create();
    while (s.frame < 50 && s.faults.size() < 4) {
      s.Frame();
      hooksSeen += s.hooks.size();
    }
    EXPECT_TRUE(s.faults.empty()) << testing_support::SeedFaults(seed, s.faults);
  }
  EXPECT_GT(hooksSeen, 500u);  // the sequences do make contacts
}

}  // namespace
}  // namespace engine

/*
 * Puts together the parts of a salon in a stepped test world, so a test can time a service and
 * read back what was paid. SetUp prepares the carrying fixture's world, drops old setup messages
 * and lays the floor; the test then adds customers and chairs, brings them together with Carry,
 * and advances time with Step, Advance or TimeWhen. Chairs pay through their worker's AnimEvent
 * into one shared RecordingStacker, kept in `pays`, so payments from several chairs line up in one
 * list in the order they were made. The objects belong to the world, and the pointers and
 * references handed out last only as long as it does.
 */
#pragma once
// A small salon built in code for the service tests: the carrying fixture's player and effects,
// a walkable floor, customers with their skin, chairs with a worker, and a money stack that
// records every payment with the time it was made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/camera/virtual_camera.hpp"
#include "engine/camera/volume.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/input/input.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/shape.hpp"
#include "game/core/debug/setup_report.hpp"
#include "game/money/money_stacker.hpp"
#include "game/salon/ai.hpp"
#include "game/salon/ai_animator.hpp"
#include "game/salon/ai_tile_target.hpp"
#include "game/salon/anim_event.hpp"
#include "game/salon/customer_skin.hpp"
#include "game/salon/skami.hpp"
#include "tests/game/carry/carry_fixture.hpp"

namespace salon_testing {

// Payments as they are asked for; nothing flies and nothing is held.
class RecordingStacker : public game::MoneyStacker {
 public:
  // One payment request: the game time it came in, the point the money leaves from, how many
  // meshes were asked for and the sum.
  struct Call {
    double at;
    engine::Vec3 from;
    int meshes;
    int money;
  };
  std::vector<Call> calls;
  // The time is read from the world at the moment of the call, so a test can compare it with the
  // end of a jump or a clip without watching every frame.
  void ReceiveMoney(engine::Vec3 from, int meshes, int amount) override {
    calls.push_back({world().time.time, from, meshes, amount});
  }
  // Collecting leaves `calls` alone, so a player walking onto this stack cannot shorten the record
  // that a test counts.
  void Collect() override {}
};

enum class Role { Wash, Haircut, Manikur };

// The defaults give a plain wash chair with every extra switched off, so a test sets only the
// option it is about. MakeChair copies each flag to the chair field of the same name.
struct ChairOptions {
  Role role = Role::Wash;
  bool needsItemToStart = false;
  bool changeStackerHere = false;
  bool haveCameraTransition = false;
  bool displayPopUp = false;
  bool delayOnCustomerGo = false;
};

class SalonFixture : public carry_testing::CarryFixture {
 public:
  // The three durations differ from one another, so a measured time shows which phase it belongs
  // to.
  static constexpr float kJumpTime = 0.5f;
  static constexpr float kRotateTime = 1.0f;
  static constexpr float kItemJumpTime = 0.3f;

 protected:
  // The base must run first, because the floor needs its world. The setup messages are static and
  // outlive a world, so without the Clear a test that counts them would also count those of an
  // earlier test.
  void SetUp() override {
    CarryFixture::SetUp();
    game::SetupReport::Clear();
    BuildFloor();
  }
  // The box is 1 high and centred at y = -0.5, which puts its top at y = 0, where customers are
  // placed; it reaches 20 units from the origin along x and z. A test that rebuilds the world has
  // to call this again.
  void BuildFloor() {
    engine::GameObject& floor = world().CreateObject("Floor");
    floor.navigationStatic = true;
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<engine::BoxCollider>().size = {40, 1, 40};
  }
  double Now() { return world().time.time; }

  // A customer with three parts of hair, two nails and a capsule (or, when asked, a box).
  game::AI& MakeSalonCustomer(const std::string& name, engine::Vec3 at, bool capsule = true) {
    engine::GameObject& obj = world().CreateObject(name);
    obj.transform().SetPosition(at);
    if (capsule) {
      auto& c = obj.AddComponent<engine::CapsuleCollider>();
      c.isTrigger = true;
      c.center = {0, 1, 0};
      c.radius = 0.45f;
    } else {
      obj.AddComponent<engine::BoxCollider>().isTrigger = true;
    }
    obj.AddComponent<engine::NavMeshAgent>().speed = 2.5f;
    auto& p = obj.AddComponent<game::PickupableAi>();
    p.type = game::Pickupable::Type::humanoid;
    p.overrideStats = true;
    // Taken from the carrying fixture, because Carry waits by the same constant before it counts
    // the customer as being on the stack.
    p.stats.transferDuration = kTransfer;
    p.stats.jumpPower = 1.0f;
    p.runTimeAnimController = "customer_carried";
    auto& ai = obj.AddComponent<game::AI>();
    obj.AddComponent<game::AiTileTarget>();
    obj.AddComponent<game::AiAnimator>();
    ai.customerSkins.emplace_back(&MakeSkin("Skin", obj.transform()));
    ai.popUpTrans = &Child("PopUp", obj.transform(), false);
    ai.hairCutParticle = &Effect("HairCut", obj.transform());
    ai.hairCutImpactParticle = &Effect("HairCutImpact", obj.transform());
    ai.nailMakingParticle = &Effect("NailMaking", obj.transform());
    return ai;
  }
  // Starts as an unserved customer: dirty and long hair shown, washed and short hair hidden, nails
  // not yet in the manicured colour. A finished service can therefore be read from which parts are
  // active and from the nail colour.
  game::CustomerSkin& MakeSkin(const std::string& name, engine::Transform& parent, bool active = true) {
    engine::GameObject& obj = world().CreateObject(name, &parent);
    obj.SetActive(active);
    auto& skin = obj.AddComponent<game::CustomerSkin>();
    auto& anim = obj.AddComponent<engine::Animator>();
    anim.SetController("customer");
    skin.animator = &anim;
    skin.dirtyHair = &Child("DirtyHair", obj.transform(), true);
    skin.washedHair = &Child("WashedHair", obj.transform(), false);
    skin.longHair = &Child("LongHair", obj.transform(), true);
    skin.shortHair = &Child("ShortHair", obj.transform(), false);
    skin.leftNails = &Child("LeftNails", obj.transform(), true).AddComponent<engine::Shape>();
    skin.rightNails = &Child("RightNails", obj.transform(), true).AddComponent<engine::Shape>();
    skin.manicuredNailMaterial = {0.9f, 0.1f, 0.4f, 1.0f};
    skin.sparkleParticlesOnHands.emplace_back(&Effect("Sparkle", obj.transform()));
    return skin;
  }
  engine::GameObject& Child(const std::string& name, engine::Transform& parent, bool active) {
    engine::GameObject& obj = world().CreateObject(name, &parent);
    obj.SetActive(active);
    return obj;
  }
  engine::ParticleEffect& Effect(const std::string& name, engine::Transform& parent) {
    auto& fx = Child(name, parent, true).AddComponent<engine::ParticleEffect>();
    // With playOnAwake off, an effect found playing was started by the code under test; looping
    // keeps it from running out before a test looks.
    fx.playOnAwake = false;
    fx.looping = true;
    return fx;
  }

  // A chair at `at` whose worker pays into `money` (a recording stack unless given).
  game::Skami& MakeChair(const ChairOptions& o, engine::Vec3 at = {0, 0, 6}) {
    engine::GameObject& root = world().CreateObject("Chair");
    root.transform().SetPosition(at);
    engine::GameObject& mesh = world().CreateObject("Mesh", &root.transform());
    // The seat hangs under the mesh, not the root, so any turn or scaling of the mesh carries the
    // seat and whoever is parented to it.
    engine::GameObject& seat = world().CreateObject("Seat", &mesh.transform());
    seat.transform().SetLocalPosition({0, 0.6f, 0});
    engine::GameObject& itemPoint = world().CreateObject("ItemPoint", &root.transform());
    itemPoint.transform().SetLocalPosition({1, 1, 0});
    auto& chair = root.AddComponent<game::Skami>();
    // One role gives exactly one true flag of the three, so a chair made here never has two
    // services.
    chair.washerSkam = o.role == Role::Wash;
    chair.haircutSkam = o.role == Role::Haircut;
    chair.manikurshka = o.role == Role::Manikur;
    chair.needsItemToStart = o.needsItemToStart;
    chair.changeStackerHere = o.changeStackerHere;
    chair.haveCameraTransition = o.haveCameraTransition;
    chair.displayPopUp = o.displayPopUp;
    chair.delayOnCustomerGo = o.delayOnCustomerGo;
    chair.dropPoint = &seat;
    chair.mesh = &mesh;
    chair.ease = engine::Ease::Linear;
    chair.jumpPower = 1.0f;
    chair.jumpTime = kJumpTime;
    chair.meshScale = 0.8f;
    chair.meshScaleTime = 0.1f;
    chair.rotateTime = kRotateTime;
    chair.itemDropPoint = &itemPoint;
    chair.item_jumpPower = 1.0f;
    chair.item_jumpTime = kItemJumpTime;
    chair.itemPuffParticle = &Child("ItemPuff", root.transform(), false);
    chair.washingParticle = &Effect("Washing", root.transform());
    chair.chairSpinParticle = &Effect("Spin", root.transform());
    engine::GameObject& cam = world().CreateObject("ChairCam", &root.transform());
    auto& vcam = cam.AddComponent<engine::VirtualCamera>();
    vcam.priority = 0;
    chair.virtualCM = &vcam;
    engine::GameObject& volume = world().CreateObject("Volume", &root.transform());
    chair.globalVolume = &volume.AddComponent<engine::Volume>();
    chair.globalVolume->vignette.smoothness = 0.2f;

    engine::GameObject& worker = world().CreateObject("Worker", &root.transform());
    auto& anim = worker.AddComponent<engine::Animator>();
    anim.SetController("worker");
    chair.workerAnimator = &anim;
    auto& events = worker.AddComponent<game::AnimEvent>();
    events.ownerSkami = &chair;
    // Made by the first chair or desk that needs it and reused by the later ones. A test that
    // wants its own stack sets `pays` before calling.
    if (!pays) pays = &world().CreateObject("Pays").AddComponent<RecordingStacker>();
    events.moneyStacker = pays;
    events.source = &worker;
    events.stats = {3, 40};
    return chair;
  }

  // The player with the customer stack current, the customer already on its back.
  void Carry(game::AI& customer) {
    // The step lets freshly made objects start before the touch. The wait runs 0.3 s past the
    // transfer, so the customer has landed when this returns.
    if (!player) MakeCarrier();
    Step();
    Touch(*customer.GetComponent<engine::Collider>());
    Advance(kTransfer + 0.3);
  }
  // The player with both stacks, the customer stack current.
  void MakeCarrier() {
    MakePlayer(carry_testing::Grid(1, 1, 4), carry_testing::Grid(1, 1, 4), /*aiActive=*/true);
    Step();
    player->ChangeStackerTo_AI();
  }
  game::PickupableAi& Pickup(game::AI& ai) { return *ai.GetComponent<game::PickupableAi>(); }
  void Key(const char* key) { world().Service<engine::Input>().TapKey(key); }

  // Steps until `done` holds (at most `seconds`); returns the game time it first held, or -1.
  template <class F>
  double TimeWhen(F done, double seconds) {
    // The condition is checked before each step and once more after the last, so one that already
    // holds costs no step. Callers test the result with > 0, which tells a real time from the -1
    // of a timeout.
    const double end = Now() + seconds;
    while (Now() < end) {
      if (done()) return Now();
      Step();
    }
    return done() ? Now() : -1.0;
  }

  // Not owned: it points into the current world and has to be set back to null when that world is
  // replaced, or the next chair or desk would pay into a destroyed object.
  RecordingStacker* pays = nullptr;
};

}  // namespace salon_testing

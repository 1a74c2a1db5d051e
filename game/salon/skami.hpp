#pragma once
// A service chair: a worker serves one customer at a time, washing (washerSkam), cutting
// (haircutSkam) or doing nails (manikurshka).
//
// Guarantees. GetCustomer (wired to the chair's trigger) takes the top of the player's current
// stack only when it is a customer, jumps it onto `dropPoint` and, once it lands, marks the chair
// occupied, bounces the mesh and runs the role's steps up to the worker's trigger ("Banva",
// "Chra", "Manikur"); the worker's clip events pay and call UnJumpCustomer, which shows the
// result, lets the customer go by the direct or the delayed path and frees the chair when the
// customer lands. The chair is reserved from the moment it takes a customer, so a second call
// during the seating jump never seats a second one. An item is delivered (DropItem) only at a
// chair with needsItemToStart whose item has not landed, and only when a plain item is on top of
// the player's stack; nothing else is swallowed. A camera transition is undone (priority and
// vignette) when the released customer lands; chairs sharing one volume restore its vignette
// only when the last of them lets go. The chair's camera is live only while the player stays
// within kCameraLeaveDistance of the chair and until the worker starts: walking away or the
// service starting gives the view back. A customer destroyed anywhere between being taken and
// walking off frees the chair for the next one. Each release holds its own customer, so a delay
// never sends away somebody seated in between. A released customer walks off with its collider
// on (queue tiles and exits see it) and can no longer be picked up.
// Debug keys in every chair's frame tick: U (the item counts as landed), I (the player's
// animator back to its default controller), C (the chair's camera lowered).
// Assumptions. The designer sets dropPoint, mesh and workerAnimator; a chair missing one reports
// it once and takes no customers. The worker's AnimEvent names this chair as its owner.
#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/routine/routine.hpp"
#include "engine/tween/ease.hpp"

namespace engine {
class Animator;
class Input;
class ParticleEffect;
class VirtualCamera;
class Volume;
}  // namespace engine

namespace game {

class AI;
class Pickupable;
class PickupableAi;

class Skami : public engine::Component {
 public:
  bool hasCustomer = false;
  bool haircutSkam = false;
  bool washerSkam = false;
  bool manikurshka = false;
  engine::Ref<engine::Animator> workerAnimator;
  engine::Ref<PickupableAi> customerPickupable;
  engine::Ref<engine::GameObject> customerr;
  engine::Ref<engine::GameObject> dropPoint;
  engine::Ease ease = engine::kDefaultEase;
  float jumpPower = 0.0f;
  float jumpTime = 0.0f;
  engine::Ref<engine::GameObject> mesh;
  engine::Ease meshEase = engine::kDefaultEase;
  float meshDefScale = 1.0f;
  float meshScale = 1.0f;
  float meshScaleTime = 0.0f;
  engine::Ref<engine::ParticleEffect> chairSpinParticle;
  engine::Ref<engine::ParticleEffect> washingParticle;
  float rotateTime = 0.0f;
  engine::Ease rotateEaseStart = engine::kDefaultEase;
  engine::Ease rotateEaseFinish = engine::kDefaultEase;
  bool needsItemToStart = false;
  bool changeStackerHere = false;
  bool itemReceived = false;
  engine::Ref<Pickupable> itemPickupable;
  engine::Ref<engine::GameObject> itemDropPoint;
  engine::Ease item_ease = engine::kDefaultEase;
  float item_jumpPower = 0.0f;
  float item_jumpTime = 0.0f;
  engine::Ref<engine::GameObject> itemPuffParticle;
  bool haveCameraTransition = false;
  engine::Ref<engine::VirtualCamera> virtualCM;
  engine::Ref<engine::Volume> globalVolume;
  bool displayPopUp = false;
  bool delayOnCustomerGo = false;
  // Customers seated here since the start (the seating jump landed).
  int customersSeated = 0;

  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

  void GetCustomer();
  // Seats a customer brought by someone other than the player (a hired helper); false, and
  // nothing changes, when the chair is taken or cannot serve.
  bool SeatCustomer(PickupableAi& customer);
  void DropWasher(engine::Transform& customer, engine::Transform& parent, engine::Vec3 desLocalPos,
                  engine::Ease e, float power, float time);
  void DropHaircut(engine::Transform& customer, engine::Transform& parent, engine::Vec3 desLocalPos,
                   engine::Ease e, float power, float time);
  void DropManikur(engine::Transform& customer, engine::Transform& parent, engine::Vec3 desLocalPos,
                   engine::Ease e, float power, float time);
  void UnJumpCustomer();

  // Taken from the moment GetCustomer takes a customer until the released one lands.
  bool isReserved() const { return reserved_; }
  bool receiveItemOnce() const { return receiveItemOnce_; }
  // The service this chair gives (AI::kWash, kHaircut or kManikur), by its role flags.
  int Service() const;

  static constexpr int kLivePriority = 2;
  static constexpr float kVignetteSmoothness = 0.5f;
  static constexpr float kVignetteTime = 1.0f;
  static constexpr float kSpinDegrees = 960.0f;
  static constexpr float kFinishDegrees = 900.0f;
  static constexpr float kPopUpDelay = 1.3f;
  static constexpr float kPopUpTime = 2.0f;
  static constexpr float kManikurCameraWait = 1.5f;
  static constexpr float kManikurTime = 2.0f;
  static constexpr float kReleaseDelay = 0.05f;
  static constexpr float kDelayedReleaseWait = 2.0f;
  static constexpr float kDelayedWalkWait = 1.5f;
  static constexpr float kWalkAwayDistance = 20.0f;
  static constexpr float kDirectJumpBack = 4.0f;
  static constexpr float kCameraLeaveDistance = 3.5f;

 private:
  enum class Role { Wash, Haircut, Manikur };
  bool SetupComplete();
  void TakeCustomer(PickupableAi& customer);
  void Seat(Role role, engine::Transform& customer, engine::Transform& parent, engine::Vec3 desLocalPos,
            engine::Ease e, float power, float time);
  void OnSeated(Role role, engine::Ref<PickupableAi> customer);
  void DropItem();
  void ScaleMesh();
  void RotateChair();
  void CameraTransition();
  void RestoreCamera();
  void FreeChair();
  void LetGoOfVignette();
  bool PlayerNearby() const;
  void ReleaseDirect(engine::Ref<PickupableAi> customer);
  void SpinBack();
  void OnReleaseLanded(engine::Ref<PickupableAi> customer);
  engine::Routine WashWaitItem();
  engine::Routine HaircutWaitItem(engine::Ref<PickupableAi> customer);
  engine::Routine ManikurWaitItem(engine::Ref<PickupableAi> customer);
  engine::Routine DelayMain(engine::Ref<PickupableAi> customer, engine::Vec3 target);
  engine::Routine Delay(engine::Ref<PickupableAi> customer);
  engine::Animator* CustomerAnimator(PickupableAi& customer) const;

  bool reserved_ = false;
  bool releasing_ = false;
  bool receiveItemOnce_ = false;
  bool cameraRaised_ = false;
  int savedPriority_ = 0;
  engine::ObjectId raisedVolume_;
  engine::Input* input_ = nullptr;
  engine::RoutineHandle serviceRoutine_;
};

// Registers Skami with the engine; register_salon_types.cpp calls it.
void RegisterSkamiType();

}  // namespace game

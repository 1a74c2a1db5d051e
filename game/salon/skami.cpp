#include "game/salon/skami.hpp"

#include <optional>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/camera/virtual_camera.hpp"
#include "engine/camera/volume.hpp"
#include "engine/core/field_codec.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/input/input.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/shape.hpp"
#include "engine/tween/ease_names.hpp"
#include "engine/tween/tween.hpp"
#include "game/carry/pickupable_ai.hpp"
#include "game/core/debug/setup_report.hpp"
#include "game/core/fx/sfx_manager.hpp"
#include "game/player/player.hpp"
#include "game/player/player_animator.hpp"
#include "game/salon/ai.hpp"

namespace game {

namespace {
void Play(const engine::Ref<engine::ParticleEffect>& fx) {
  if (fx) fx->Play();
}
void Stop(const engine::Ref<engine::ParticleEffect>& fx) {
  if (fx) fx->Stop();
}
void SetActive(const engine::Ref<engine::GameObject>& obj, bool active) {
  if (obj) obj->SetActive(active);
}
void PlayChairSound() {
  if (SFXManager* sfx = SFXManager::instance()) sfx->PlayChayrisXma();
}

// The salon has one post-processing volume and several chairs with a camera may use it at once:
// the vignette belongs to all of them, so only the first to raise it keeps the look to go back
// to, and only the last to let go restores it. Otherwise a chair raising it while another's
// tween is on would keep the raised look as its own "before".
struct VignetteShare {
  engine::ObjectId volume;
  int raisers = 0;
  float original = 0.0f;
};
std::vector<VignetteShare>& VignetteShares() {
  static std::vector<VignetteShare> shares;
  return shares;
}
void RaiseVignette(const engine::Volume& volume) {
  auto& shares = VignetteShares();
  // A volume destroyed while raised (a scene unloaded mid-service) leaves nothing to restore.
  std::erase_if(shares, [](const VignetteShare& s) { return !engine::ObjectTable::Resolve(s.volume); });
  for (VignetteShare& s : shares)
    if (s.volume == volume.objectId()) {
      ++s.raisers;
      return;
    }
  shares.push_back({volume.objectId(), 1, volume.vignette.smoothness});
}
// The look to go back to when this was the last chair holding the vignette.
std::optional<float> LowerVignette(engine::ObjectId volume) {
  auto& shares = VignetteShares();
  for (auto it = shares.begin(); it != shares.end(); ++it)
    if (it->volume == volume) {
      if (--it->raisers > 0) return std::nullopt;
      const float original = it->original;
      shares.erase(it);
      return original;
    }
  return std::nullopt;
}
}  // namespace

void Skami::OnStart() {
  if (mesh) meshDefScale = mesh->transform().localScale().y;
  input_ = &world().Service<engine::Input>();
  SetupComplete();  // say what is missing at load, not when the first customer arrives
}

bool Skami::SetupComplete() {
  const char* effect = "the chair takes no customers";
  bool ok = SetupReport::Require(*this, "Skami", "dropPoint", bool(dropPoint), effect);
  ok = SetupReport::Require(*this, "Skami", "mesh", bool(mesh), effect) && ok;
  ok = SetupReport::Require(*this, "Skami", "workerAnimator", bool(workerAnimator), effect) && ok;
  return ok;
}

void Skami::OnUpdate() {
  if (!input_) return;
  if (input_->KeyDown("U")) itemReceived = true;
  if (input_->KeyDown("I"))
    if (Player* player = Player::Instance())
      if (auto* pa = player->GetComponent<PlayerAnimator>(); pa && pa->animator)
        pa->animator->SetController(pa->defAnimation);
  if (input_->KeyDown("C") && virtualCM) {
    virtualCM->priority = 0;
    LetGoOfVignette();
  }
  // The close-up is of the player's own work: walking off to fetch something takes the view along.
  if (cameraRaised_ && !PlayerNearby()) RestoreCamera();
}

bool Skami::PlayerNearby() const {
  const Player* player = Player::Instance();
  if (!player) return true;  // nobody to walk away
  engine::Vec3 d = player->transform().position() - transform().position();
  d.y = 0.0f;
  return glm::length(d) <= kCameraLeaveDistance;
}

// ---- taking a customer --------------------------------------------------------------------------

void Skami::GetCustomer() {
  // A customer destroyed anywhere between being taken and walking off (in the seating jump, in
  // the seat, in the release) takes with it the landing that would free the chair.
  if ((reserved_ || hasCustomer) && !customerPickupable) FreeChair();
  if (!hasCustomer && !reserved_) {
    Player* player = Player::Instance();
    // From whichever of the player's stacks has a customer on top: one carried beside bottles
    // is seated too.
    Stacker* stack = player ? player->StackHolding(Pickupable::Type::humanoid) : nullptr;
    if (!stack || stack->pickups.empty()) return;
    // Looked at, not taken: walking past with an item (or nothing) leaves the stack alone.
    auto* top = dynamic_cast<PickupableAi*>(stack->pickups.back().Get());
    AI* ai = top ? top->GetComponent<AI>() : nullptr;
    // A customer who came for another service is not seated here.
    if (!ai || !ai->Wants(Service())) return;
    if (!SetupComplete()) return;
    stack->GetLastPickup();
    TakeCustomer(*top);
    return;
  }
  if (needsItemToStart && !itemReceived) DropItem();
}

bool Skami::SeatCustomer(PickupableAi& customer) {
  if ((reserved_ || hasCustomer) && !customerPickupable) FreeChair();
  const AI* ai = customer.GetComponent<AI>();
  if (!isActiveAndEnabled() || hasCustomer || reserved_ || !ai || !ai->Wants(Service()) || !SetupComplete())
    return false;
  TakeCustomer(customer);
  return true;
}

void Skami::TakeCustomer(PickupableAi& customer) {
  if (AI* ai = customer.GetComponent<AI>()) {
    // The scene's own customers take what the first chair gives; a restart needs to know which.
    if (ai->wantedService == AI::kNoService) ai->wantedService = Service();
    if (ai->wantBadge) ai->wantBadge->gameObject().SetActive(false);
  }
  customerPickupable = &customer;
  reserved_ = true;
  engine::Transform& seat = dropPoint->transform();
  if (washerSkam) DropWasher(customer.transform(), seat, engine::Vec3(0.0f), ease, jumpPower, jumpTime);
  if (haircutSkam) DropHaircut(customer.transform(), seat, engine::Vec3(0.0f), ease, jumpPower, jumpTime);
  if (manikurshka) DropManikur(customer.transform(), seat, engine::Vec3(0.0f), ease, jumpPower, jumpTime);
  PlayChairSound();
}

void Skami::DropWasher(engine::Transform& customer, engine::Transform& parent, engine::Vec3 desLocalPos,
                       engine::Ease e, float power, float time) {
  Seat(Role::Wash, customer, parent, desLocalPos, e, power, time);
}
void Skami::DropHaircut(engine::Transform& customer, engine::Transform& parent, engine::Vec3 desLocalPos,
                        engine::Ease e, float power, float time) {
  Seat(Role::Haircut, customer, parent, desLocalPos, e, power, time);
}
void Skami::DropManikur(engine::Transform& customer, engine::Transform& parent, engine::Vec3 desLocalPos,
                        engine::Ease e, float power, float time) {
  Seat(Role::Manikur, customer, parent, desLocalPos, e, power, time);
}

int Skami::Service() const { return washerSkam ? AI::kWash : haircutSkam ? AI::kHaircut : AI::kManikur; }

engine::Animator* Skami::CustomerAnimator(PickupableAi& customer) const {
  return customer.animator ? customer.animator.Get() : customer.anim.Get();
}

void Skami::Seat(Role role, engine::Transform& customer, engine::Transform& parent, engine::Vec3 desLocalPos,
                 engine::Ease e, float power, float time) {
  auto* pickupable = customer.gameObject().GetComponent<PickupableAi>();
  if (!pickupable) return;
  // The carry jump and its scale pop would fight the seating jump.
  engine::Tweens::KillTweensOf(customer);
  customer.SetParent(&parent, true);
  if (engine::Animator* anim = CustomerAnimator(*pickupable)) anim->SetTrigger("Sit");
  engine::Ref<Skami> self(this);
  engine::Ref<PickupableAi> who(pickupable);
  engine::Tweens::LocalJump(customer, desLocalPos, power, 1, time).SetEase(e).OnComplete([self, role, who] {
    if (self) self->OnSeated(role, who);
  });
  // Backs to the basin to lean into it and faces to the nail table to lay the hands on it; the
  // haircut chair faces out, where the camera sees the new hair.
  const engine::Vec3 facing = role == Role::Manikur ? engine::Vec3(0.0f) : engine::Vec3(0.0f, 180.0f, 0.0f);
  engine::Tweens::LocalRotate(customer, facing, time, engine::RotateMode::Fast);
  engine::Tweens::Scale(customer, engine::Vec3(1.0f), 0.0f);
}

void Skami::OnSeated(Role role, engine::Ref<PickupableAi> customer) {
  if (!customer) {
    reserved_ = false;  // the customer vanished mid-jump: the chair is free again
    return;
  }
  Pickupable::Squish(customer->gameObject(), Pickupable::kLandSquash, Pickupable::kLandSquashTime);
  engine::Animator* anim = CustomerAnimator(*customer);
  customerr = &customer->gameObject();
  hasCustomer = true;
  ++customersSeated;
  switch (role) {
    case Role::Wash:
      if (anim) anim->SetTrigger("Sit2");
      if (changeStackerHere)
        if (Player* player = Player::Instance()) player->ChangeStackerTo_Item();
      serviceRoutine_ = StartRoutine(WashWaitItem());
      ScaleMesh();
      break;
    case Role::Haircut:
      ScaleMesh();
      RotateChair();
      break;
    case Role::Manikur:
      if (anim) anim->SetTrigger("Sit3");
      ScaleMesh();
      CameraTransition();
      serviceRoutine_ = StartRoutine(ManikurWaitItem(customer));
      break;
  }
}

engine::Routine Skami::WashWaitItem() {
  if (needsItemToStart) {
    engine::WaitUntil landed{[this] { return itemReceived; }};
    co_await landed;
  }
  SetActive(itemPuffParticle, true);
  if (workerAnimator) workerAnimator->SetTrigger("Banva");
  Play(washingParticle);
}

void Skami::RotateChair() {
  CameraTransition();
  Play(chairSpinParticle);
  engine::Ref<Skami> self(this);
  engine::Ref<PickupableAi> who = customerPickupable;
  if (!mesh) {  // gone since the customer was taken: no spin, the service goes on
    serviceRoutine_ = StartRoutine(HaircutWaitItem(who));
    return;
  }
  engine::Tweens::Rotate(mesh->transform(), {0.0f, kSpinDegrees, 0.0f}, rotateTime,
                         engine::RotateMode::FastBeyond360)
      .SetEase(rotateEaseStart)
      .OnComplete([self, who] {
        // Gone during the spin: the chair was (or will be) freed and may hold somebody new.
        if (!self || !who) return;
        if (self->changeStackerHere)
          if (Player* player = Player::Instance()) player->ChangeStackerTo_Item();
        self->serviceRoutine_ = self->StartRoutine(self->HaircutWaitItem(who));
      });
}

engine::Routine Skami::HaircutWaitItem(engine::Ref<PickupableAi> customer) {
  AI* ai = customer ? customer->GetComponent<AI>() : nullptr;
  engine::Ref<engine::GameObject> popUp = ai ? ai->popUpTrans : nullptr;
  if (displayPopUp) {
    co_await engine::WaitForSeconds{kPopUpDelay};
    SetActive(popUp, true);
    co_await engine::WaitForSeconds{kPopUpTime};
    SetActive(popUp, false);
  }
  if (needsItemToStart) {
    engine::WaitUntil landed{[this] { return itemReceived; }};
    co_await landed;
  }
  if (mesh)
    engine::Tweens::Rotate(mesh->transform(), {0.0f, kFinishDegrees, 0.0f}, rotateTime * 0.5f,
                           engine::RotateMode::Fast)
        .SetEase(rotateEaseFinish);
  RestoreCamera();  // the service is under way: the view goes back to the player
  if (workerAnimator) workerAnimator->SetTrigger("Chra");
  if (customer)
    if (AI* a = customer->GetComponent<AI>()) Play(a->hairCutParticle);
}

engine::Routine Skami::ManikurWaitItem(engine::Ref<PickupableAi> customer) {
  if (needsItemToStart) {
    engine::WaitUntil landed{[this] { return itemReceived; }};
    co_await landed;
  }
  if (haveCameraTransition) co_await engine::WaitForSeconds{kManikurCameraWait};
  RestoreCamera();  // the service is under way: the view goes back to the player
  if (workerAnimator) workerAnimator->SetTrigger("Manikur");
  AI* ai = customer ? customer->GetComponent<AI>() : nullptr;
  if (ai) Play(ai->nailMakingParticle);
  co_await engine::WaitForSeconds{kManikurTime};
  ai = customer ? customer->GetComponent<AI>() : nullptr;
  if (!ai) co_return;
  Stop(ai->nailMakingParticle);
  if (CustomerSkin* skin = ai->activeCustomerSkin.Get()) {
    if (skin->leftNails) skin->leftNails->color = skin->manicuredNailMaterial;
    if (skin->rightNails) skin->rightNails->color = skin->manicuredNailMaterial;
    for (const auto& fx : skin->sparkleParticlesOnHands) Play(fx);
  }
}

// ---- the item ------------------------------------------------------------------------------------

void Skami::DropItem() {
  if (!needsItemToStart || itemReceived || receiveItemOnce_) return;
  Player* player = Player::Instance();
  Stacker* stack = player ? player->StackHolding(Pickupable::Type::basic) : nullptr;
  if (!stack || stack->pickups.empty()) return;
  Pickupable* top = stack->pickups.back().Get();
  // Only a salon item is delivered; a customer on top is never flown in and destroyed.
  if (!top || top->type != Pickupable::Type::basic) return;
  if (!SetupReport::Require(*this, "Skami", "itemDropPoint", bool(itemDropPoint),
                            "the chair cannot take its item"))
    return;
  receiveItemOnce_ = true;
  stack->GetLastPickup();
  itemPickupable = top;
  top->transform().SetParent(&itemDropPoint->transform(), true);
  engine::Ref<Skami> self(this);
  engine::Ref<engine::GameObject> item(&top->gameObject());
  engine::Tweens::LocalJump(top->transform(), engine::Vec3(0.0f), item_jumpPower, 1, item_jumpTime)
      .SetEase(item_ease)
      .OnComplete([self, item] {
        if (!self) return;
        self->itemReceived = true;
        self->ScaleMesh();
        // Used up: switched off, it goes back to the shelf that stocked it.
        if (item) item->SetActive(false);
      });
  PlayChairSound();
}

// ---- the chair's own moves -----------------------------------------------------------------------

void Skami::ScaleMesh() {
  if (!mesh) return;
  engine::Ref<engine::GameObject> m = mesh;
  const float back = meshDefScale, time = meshScaleTime;
  const engine::Ease e = meshEase;
  engine::Tweens::ScaleY(mesh->transform(), meshScale, meshScaleTime)
      .SetEase(meshEase)
      .OnComplete([m, back, time, e] {
        if (m) engine::Tweens::ScaleY(m->transform(), back, time).SetEase(e);
      });
}

void Skami::CameraTransition() {
  // A player who walked off during the seating jump is not pulled back into the close-up.
  if (!haveCameraTransition || !PlayerNearby()) return;
  if (!SetupReport::Require(*this, "Skami", "virtualCM", bool(virtualCM), "the chair keeps the current view"))
    return;
  if (!cameraRaised_) {
    savedPriority_ = virtualCM->priority;
    raisedVolume_ = globalVolume ? globalVolume->objectId() : engine::ObjectId{};
    if (globalVolume) RaiseVignette(*globalVolume);
    cameraRaised_ = true;
  }
  virtualCM->priority = kLivePriority;
  if (globalVolume)
    engine::Tweens::To(&globalVolume->vignette.smoothness, globalVolume.Get(), kVignetteSmoothness,
                       kVignetteTime);
}

void Skami::RestoreCamera() {
  if (!cameraRaised_) return;
  cameraRaised_ = false;
  if (virtualCM) virtualCM->priority = savedPriority_;
  const std::optional<float> back = LowerVignette(raisedVolume_);
  if (back && globalVolume && globalVolume->objectId() == raisedVolume_)
    engine::Tweens::To(&globalVolume->vignette.smoothness, globalVolume.Get(), *back, kVignetteTime);
}

void Skami::LetGoOfVignette() {
  // The view goes back at once (key C, the chair gone); the vignette is left as it is, but this
  // chair no longer holds it, so the last other chair restores it.
  if (cameraRaised_) LowerVignette(raisedVolume_);
  cameraRaised_ = false;
}

void Skami::OnDestroy() { LetGoOfVignette(); }

// ---- letting the customer go ---------------------------------------------------------------------

void Skami::UnJumpCustomer() {
  // An end event with nobody seated, or a second one for the same service, has nothing to do.
  PickupableAi* customer = customerPickupable.Get();
  if (hasCustomer && (!customer || !customerr)) {
    // The seated customer was destroyed in the chair: nobody to release, but the chair is free.
    FreeChair();
    return;
  }
  if (!customer || !customerr || releasing_) return;
  releasing_ = true;
  AI* ai = customer->GetComponent<AI>();
  CustomerSkin* skin = ai ? ai->activeCustomerSkin.Get() : nullptr;
  if (haircutSkam) {
    if (skin) {
      SetActive(skin->longHair, false);
      SetActive(skin->shortHair, true);
    }
    if (ai) {
      Stop(ai->hairCutParticle);
      Play(ai->hairCutImpactParticle);
    }
  }
  if (washerSkam) {
    if (skin) {
      SetActive(skin->dirtyHair, false);
      SetActive(skin->washedHair, true);
    }
    Stop(washingParticle);
  }
  customer->transform().SetParent(nullptr, true);
  engine::Ref<PickupableAi> who(customer);
  if (delayOnCustomerGo) {
    const engine::Vec3 target =
        customer->transform().position() + engine::Vec3(0, 0, 1) + engine::Vec3(-1, 0, 0) * 1.5f;
    StartRoutine(DelayMain(who, target));
    return;
  }
  ReleaseDirect(who);
}

void Skami::ReleaseDirect(engine::Ref<PickupableAi> customer) {
  const float delay = kReleaseDelay + (haircutSkam ? rotateTime : 0.0f);
  if (engine::Animator* anim = CustomerAnimator(*customer))
    anim->SetController(customer->initialAnimController);
  engine::Transform& t = customer->transform();
  engine::Ref<Skami> self(this);
  engine::Tweens::LocalJump(t, t.localPosition() + engine::Vec3(0, 0, -kDirectJumpBack), jumpPower, 1,
                            jumpTime)
      .SetEase(ease)
      .SetDelay(delay)
      .OnComplete([self, customer] {
        if (self) self->OnReleaseLanded(customer);
      });
  engine::Tweens::LocalRotate(t, {0.0f, -180.0f, 0.0f}, jumpTime, engine::RotateMode::FastBeyond360);
  engine::Tweens::Scale(t, engine::Vec3(1.0f), 0.0f);
  Pickupable::Squish(customer->gameObject(), Pickupable::kLeaveStretch, Pickupable::kLeaveStretchTime);
  if (haircutSkam) SpinBack();
}

void Skami::SpinBack() {
  Play(chairSpinParticle);
  if (mesh)
    engine::Tweens::Rotate(mesh->transform(), engine::Vec3(0.0f), rotateTime,
                           engine::RotateMode::FastBeyond360)
        .SetEase(rotateEaseStart);
}

engine::Routine Skami::DelayMain(engine::Ref<PickupableAi> customer, engine::Vec3 target) {
  co_await engine::WaitForSeconds{kDelayedReleaseWait};
  if (!customer) co_return;
  if (engine::Animator* anim = CustomerAnimator(*customer))
    anim->SetController(customer->initialAnimController);
  engine::Ref<Skami> self(this);
  engine::Tweens::LocalJump(customer->transform(), target, 1.0f, 1, jumpTime)
      .SetEase(ease)
      .OnComplete([self, customer] {
        if (self) self->OnReleaseLanded(customer);
      });
  Pickupable::Squish(customer->gameObject(), Pickupable::kLeaveStretch, Pickupable::kLeaveStretchTime);
  if (haircutSkam) SpinBack();
}

void Skami::FreeChair() {
  // A service still waiting (for its item, its pop-up) would start the worker for nobody.
  StopRoutine(serviceRoutine_);
  customerr = nullptr;
  hasCustomer = false;
  reserved_ = releasing_ = false;
  RestoreCamera();
}

void Skami::OnReleaseLanded(engine::Ref<PickupableAi> customer) {
  customerr = nullptr;
  hasCustomer = false;
  reserved_ = false;
  releasing_ = false;
  ScaleMesh();
  RestoreCamera();
  if (!customer) return;
  if (engine::Collider* c = customer->GetComponent<engine::Collider>()) c->SetEnabled(false);
  if (auto* agent = customer->GetComponent<engine::NavMeshAgent>()) agent->SetEnabled(true);
  StartRoutine(Delay(customer));
}

engine::Routine Skami::Delay(engine::Ref<PickupableAi> customer) {
  if (delayOnCustomerGo) co_await engine::WaitForSeconds{kDelayedWalkWait};
  if (!customer) co_return;
  // Served: it walks to the desk's line and the exit by itself, and both must see it coming.
  customer->canBePickedUp = false;
  if (engine::Collider* c = customer->GetComponent<engine::Collider>()) c->SetEnabled(true);
  if (auto* agent = customer->GetComponent<engine::NavMeshAgent>()) {
    // The navigation mesh does not snap a destination past its edge, and a salon is rarely 20
    // units deep in front of its chairs: walk as far along -Z as the floor goes.
    const engine::Vec3 from = customer->transform().position();
    for (float d = kWalkAwayDistance; d > 0.0f; d -= 1.0f)
      if (agent->SetDestination(from + engine::Vec3(0, 0, -d))) break;
  }
}

void RegisterSkamiType() {
  engine::RegisterComponent<Skami>("Skami")
      .Field("hasCustomer", &Skami::hasCustomer)
      .Field("haircutSkam", &Skami::haircutSkam)
      .Field("washerSkam", &Skami::washerSkam)
      .Field("manikurshka", &Skami::manikurshka)
      .Field("workerAnimator", &Skami::workerAnimator)
      .Field("customerPickupable", &Skami::customerPickupable)
      .Field("customerr", &Skami::customerr)
      .Field("dropPoint", &Skami::dropPoint)
      .Field("ease", &Skami::ease)
      .Field("jumpPower", &Skami::jumpPower)
      .Field("jumpTime", &Skami::jumpTime)
      .Field("mesh", &Skami::mesh)
      .Field("meshEase", &Skami::meshEase)
      .Field("meshDefScale", &Skami::meshDefScale)
      .Field("meshScale", &Skami::meshScale)
      .Field("meshScaleTime", &Skami::meshScaleTime)
      .Field("chairSpinParticle", &Skami::chairSpinParticle)
      .Field("washingParticle", &Skami::washingParticle)
      .Field("rotateTime", &Skami::rotateTime)
      .Field("rotateEaseStart", &Skami::rotateEaseStart)
      .Field("rotateEaseFinish", &Skami::rotateEaseFinish)
      .Field("needsItemToStart", &Skami::needsItemToStart)
      .Field("changeStackerHere", &Skami::changeStackerHere)
      .Field("itemReceived", &Skami::itemReceived)
      .Field("itemPickupable", &Skami::itemPickupable)
      .Field("itemDropPoint", &Skami::itemDropPoint)
      .Field("item_ease", &Skami::item_ease)
      .Field("item_jumpPower", &Skami::item_jumpPower)
      .Field("item_jumpTime", &Skami::item_jumpTime)
      .Field("itemPuffParticle", &Skami::itemPuffParticle)
      .Field("haveCameraTransition", &Skami::haveCameraTransition)
      .Field("virtualCM", &Skami::virtualCM)
      .Field("globalVolume", &Skami::globalVolume)
      .Field("displayPopUp", &Skami::displayPopUp)
      .Field("delayOnCustomerGo", &Skami::delayOnCustomerGo)
      .Field("customersSeated", &Skami::customersSeated)
      .Op("GetCustomer", &Skami::GetCustomer)
      .Op("UnJumpCustomer", &Skami::UnJumpCustomer);
}

}  // namespace game

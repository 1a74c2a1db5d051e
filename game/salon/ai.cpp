/*
 * Runs a customer's look and its reset between visits. OnStart settles the active skin, BeginVisit
 * undoes everything the previous visit left and chooses a new skin, and ShowServed puts the result
 * of one service on that skin. Choosing a skin also redirects the carrying and walking components
 * to its animator, so visible body and animation stay together.
 */
#include "game/salon/ai.hpp"

#include <algorithm>

#include "engine/anim/animator.hpp"
#include "engine/core/field_codec.hpp"
#include "engine/fx/particle_effect.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/shape.hpp"
#include "engine/tween/tween.hpp"
#include "game/carry/pickupable_ai.hpp"
#include "game/salon/ai_animator.hpp"
#include "game/salon/ai_tile_target.hpp"

namespace game {

namespace {
void SetActive(const engine::Ref<engine::GameObject>& obj, bool active) {
  if (obj) obj->SetActive(active);
}
// A hair style may be several shapes (a knot and its tail): all of it takes the colour. Walked
// by hand, so a visit beginning allocates nothing.
void TintAll(engine::Transform& t, engine::Color c) {
  if (auto* shape = t.gameObject().GetComponent<engine::Shape>()) shape->color = c;
  for (engine::Transform* child : t.children()) TintAll(*child, c);
}
void Tint(const engine::Ref<engine::GameObject>& obj, engine::Color c) {
  if (obj) TintAll(obj->transform(), c);
}
}  // namespace

// Blue is darkened slightly less than red and green, and alpha is kept: (1.0, 0.8, 0.5) becomes
// (0.55, 0.44, 0.3).
engine::Color AI::WetHair(engine::Color hair) {
  // Wet hair reads darker; light hair keeps a little of its tone so it is not simply black.
  return {hair.r * 0.55f, hair.g * 0.55f, hair.b * 0.6f, hair.a};
}

void AI::OnStart() {
  SetUpFsm();
  // No early exit: with several skins left on, the last one listed is the look.
  for (const auto& skin : customerSkins)
    if (skin && skin->gameObject().activeInHierarchy()) activeCustomerSkin = skin;
  if (PickupableAi* pickupable = GetComponent<PickupableAi>(); pickupable && activeCustomerSkin)
    pickupable->animator = activeCustomerSkin->animator;
}

void AI::SetUpFsm() {
  // A repeated call keeps the existing machine. idle_ owns the single state and the machine gets a
  // raw pointer to it, so idle_ must not be replaced while the machine is in use.
  if (fsm) return;
  idle_ = std::make_unique<FsmState>();
  fsm = std::make_unique<FiniteStateMachine>(idle_.get());
}

void AI::OnUpdate() {
  if (fsm) fsm->Execute(fsm->Tick());
}

// Returns 0 also when the active skin is not in the list, so 0 does not prove that the first skin
// is showing.
int AI::SkinIndex() const {
  for (size_t i = 0; i < customerSkins.size(); ++i)
    if (customerSkins[i].Get() == activeCustomerSkin.Get()) return static_cast<int>(i);
  return 0;
}

void AI::PickSkin(int index) {
  // An empty list must leave before the clamp, whose upper bound would be -1, below its lower one.
  // With three skins, index 7 becomes 2 and -1 becomes 0.
  if (customerSkins.empty()) return;
  index = std::clamp(index, 0, static_cast<int>(customerSkins.size()) - 1);
  for (size_t i = 0; i < customerSkins.size(); ++i)
    if (CustomerSkin* s = customerSkins[i].Get()) s->gameObject().SetActive(static_cast<int>(i) == index);
  activeCustomerSkin = customerSkins[static_cast<size_t>(index)];
  CustomerSkin* skin = activeCustomerSkin.Get();
  if (!skin) return;
  // Everyone who fires triggers or feeds the walk reads the visible skin's animator.
  if (auto* pickupable = GetComponent<PickupableAi>()) {
    pickupable->animator = skin->animator;
    pickupable->anim = skin->animator;
  }
  if (auto* walk = GetComponent<AiAnimator>()) walk->anim = skin->animator;
}

void AI::BeginVisit(int skin, engine::Color hair, int service, engine::Color badge) {
  // Stopped first, because a tween still running on this transform could overwrite the scale set
  // below.
  engine::Tweens::KillTweensOf(transform());
  transform().SetParent(nullptr, true);
  // Set after detaching: without a parent, a local scale of 1 is the customer's full size in the
  // world.
  transform().SetLocalScale(engine::Vec3(1.0f));
  // Has to precede the SetController call below, since it points PickupableAi's `anim` at the new
  // skin's animator, the one that must receive the initial controller.
  PickSkin(skin);
  // Resets every skin, not just the chosen one, so a later visit cannot show an old haircut or
  // wash on another skin.
  for (const auto& ref : customerSkins) {
    CustomerSkin* s = ref.Get();
    if (!s) continue;
    SetActive(s->dirtyHair, true);
    SetActive(s->washedHair, false);
    SetActive(s->longHair, true);
    SetActive(s->shortHair, false);
    Tint(s->dirtyHair, hair);
    Tint(s->longHair, hair);
    Tint(s->shortHair, hair);
    Tint(s->washedHair, WetHair(hair));
    // The plain colour is read once and kept, because ShowServed paints the same shapes. Reading
    // it again on a later visit would take the manicure for the natural colour. The left hand's
    // colour serves both hands.
    if (!s->plainNailsKnown && s->leftNails) {
      s->plainNails = s->leftNails->color;
      s->plainNailsKnown = true;
    }
    if (s->plainNailsKnown) {
      if (s->leftNails) s->leftNails->color = s->plainNails;
      if (s->rightNails) s->rightNails->color = s->plainNails;
    }
  }
  SetActive(popUpTrans, false);
  wantedService = service;
  servicePaid = false;
  if (engine::Shape* b = wantBadge.Get()) {
    b->color = badge;
    b->gameObject().SetActive(badge.a > 0.0f);
  }
  if (auto* pickupable = GetComponent<PickupableAi>()) {
    pickupable->canBePickedUp = true;
    if (pickupable->anim && !pickupable->initialAnimController.empty())
      pickupable->anim->SetController(pickupable->initialAnimController);
  }
  if (auto* target = GetComponent<AiTileTarget>()) target->BeginVisit();
  if (auto* collider = GetComponent<engine::Collider>()) collider->SetEnabled(true);
  if (auto* agent = GetComponent<engine::NavMeshAgent>()) agent->SetEnabled(true);
}

// Changes only the active skin, so the skin must be chosen before this is called. A service
// outside the three known ones alters no hair or nails but still hides the badge. wantedService
// and servicePaid are left as they are.
void AI::ShowServed(int service) {
  CustomerSkin* s = activeCustomerSkin.Get();
  if (!s) return;
  if (service == kWash) {
    SetActive(s->dirtyHair, false);
    SetActive(s->washedHair, true);
  } else if (service == kHaircut) {
    SetActive(s->longHair, false);
    SetActive(s->shortHair, true);
  } else if (service == kManikur) {
    if (s->leftNails) s->leftNails->color = s->manicuredNailMaterial;
    if (s->rightNails) s->rightNails->color = s->manicuredNailMaterial;
  }
  if (wantBadge) wantBadge->gameObject().SetActive(false);
}

void RegisterAiType() {
  engine::RegisterComponent<AI>("AI")
      .Field("activeCustomerSkin", &AI::activeCustomerSkin)
      .Field("customerSkins", &AI::customerSkins)
      .Field("hairCutParticle", &AI::hairCutParticle)
      .Field("hairCutImpactParticle", &AI::hairCutImpactParticle)
      .Field("nailMakingParticle", &AI::nailMakingParticle)
      .Field("popUpTrans", &AI::popUpTrans)
      .Field("wantedService", &AI::wantedService)
      .Field("servicePaid", &AI::servicePaid)
      .Field("wantBadge", &AI::wantBadge);
}

}  // namespace game

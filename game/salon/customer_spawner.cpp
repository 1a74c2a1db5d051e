/*
 * Feeds customers into the salon and carries them across restarts. The first OnUpdate fills the
 * pool and replays what Load stored; after that, updates recount the chairs at intervals, steer
 * the line and let a customer in when time and room allow. New and restored customers both pass
 * through Arrive, which wakes a pooled clone. The order of `members_` is the line itself: removing
 * an entry shifts those behind it, and Steer walks them to their new spots. Save turns live
 * customers back into visits.
 */
#include "game/salon/customer_spawner.hpp"

#include <algorithm>
#include <cstdio>
#include <span>
#include <sstream>
#include <string_view>

#include "engine/core/field_codec.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/shape.hpp"
#include "game/carry/pickupable_ai.hpp"
#include "game/carry/stacker.hpp"
#include "game/core/debug/setup_report.hpp"
#include "game/core/save/save_system_manager.hpp"
#include "game/salon/ai.hpp"
#include "game/salon/ai_tile_target.hpp"
#include "game/salon/skami.hpp"

namespace game {

// The steps need not be sorted: the highest count not above `stations` wins, and of equal counts
// the later entry. With steps at 1, 3 and 6, four chairs get the step at 3.
const CustomerFlow::Step& CustomerFlow::StepFor(int stations) const {
  // Static because the caller receives a reference, which must outlive this call.
  static const Step kDefault;
  const Step* best = nullptr;
  for (const Step& s : steps)
    if (s.stations <= stations && (!best || s.stations >= best->stations)) best = &s;
  // Fewer chairs than any step asks for: the first listed step applies, whatever its count.
  if (!best && !steps.empty()) best = &steps.front();
  return best ? *best : kDefault;
}

namespace {

engine::ObjectId ParentId(const engine::Transform& t) {
  // A root object yields the default id, so two readings taken without a parent compare equal in
  // PlacedTaken.
  return t.parent() ? t.parent()->gameObject().objectId() : engine::ObjectId{};
}

// A served customer walks off toward -z as a chair lets it go, as far as the floor goes, and
// finds a desk's line on the way.
bool WalkOn(engine::NavMeshAgent& agent, engine::Vec3 from) {
  // The longest walk is tried first and shortened by 1 until the agent accepts one: a distance of
  // 3 would try 3, 2, then 1. False tells SendServedOn to keep the customer for another try.
  for (float d = Skami::kWalkAwayDistance; d > 0.0f; d -= 1.0f)
    if (agent.SetDestination(from + engine::Vec3(0, 0, -d))) return true;
  return false;
}

bool Seated(const engine::Transform& t) {
  // The search climbs through all ancestors, since a customer may hang from a seat point deep
  // inside the chair's tree.
  for (const engine::Transform* p = t.parent(); p; p = p->parent())
    if (p->gameObject().GetComponent<Skami>()) return true;
  return false;
}

// Written into `text` rather than a new string: the autosave encodes every customer each time.
std::string_view Encode(const CustomerSpawner::Visit& v, std::span<char> text) {
  const int n = std::snprintf(text.data(), text.size(), "%d %d %d %d %.3f %.3f", static_cast<int>(v.state),
                              v.service, v.skin, v.hair, v.at.x, v.at.z);
  // snprintf returns the length it wanted to write, which can exceed the buffer, or a negative
  // number on error. The view points into the caller's buffer, so it must be used before that
  // buffer is written again.
  return {text.data(), n < 0 ? 0 : std::min(static_cast<size_t>(n), text.size() - 1)};
}

bool Decode(const std::string& text, CustomerSpawner::Visit& v) {
  std::istringstream in(text);
  int state = 0;
  float x = 0, z = 0;
  // All six numbers must parse. A failure can leave `v` half filled, so the caller drops it.
  if (!(in >> state >> v.service >> v.skin >> v.hair >> x >> z)) return false;
  if (state != 0 && state != 1) return false;
  v.state = static_cast<CustomerSpawner::Visit::State>(state);
  // Pulled into range because the service later serves as an array index; kNoService stays as it
  // is.
  v.service = std::clamp(v.service, AI::kNoService, AI::kServiceCount - 1);
  v.at = {x, 0.0f, z};
  return true;
}

}  // namespace

std::string CustomerSpawner::Key(const char* what) const { return gameObject().name + what; }

// Load builds the same ending, "Visit" plus the index, by hand, so both must change together. Use
// the result before asking for a higher index: growing `visitKeys_` can move its entries.
const std::string& CustomerSpawner::VisitKey(size_t i) {
  if (visitKeys_.size() <= i) visitKeys_.resize(i + 1);
  char ending[32];
  const int n = std::snprintf(ending, sizeof ending, "Visit%zu", i);
  return visitKeys_[i].Of(gameObject().name, std::string_view(ending, static_cast<size_t>(std::max(n, 0))));
}

void CustomerSpawner::OnStart() {
  rng_.seed(static_cast<uint32_t>(seed));
  // A customer on the player's back has left the line: the others move up.
  Stacker::OnPikcupAction.Subscribe(*this, [this](Pickupable& p) { LeaveLine(p); });
}

AI* CustomerSpawner::Waiting(int index) const {
  if (index < 0 || index >= static_cast<int>(members_.size())) return nullptr;
  return members_[static_cast<size_t>(index)].ai.Get();
}

int CustomerSpawner::offered(int service) const {
  return service >= 0 && service < AI::kServiceCount ? offered_[service] : 0;
}

// Indices outside the line are clamped: with 5 spots, index 7 gives the last one, 4. A line
// without spots falls back to the street, then to the spawner itself.
engine::Vec3 CustomerSpawner::Spot(int index) const {
  if (spots_.empty()) return street ? street->transform().position() : transform().position();
  return spots_[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(spots_.size()) - 1))];
}

bool CustomerSpawner::IsPooled(const AI& ai) const {
  for (const auto& p : pool_)
    if (p.Get() == &ai) return true;
  return false;
}

void CustomerSpawner::Warm() {
  ready_ = true;
  // The scene's own customers, before any of ours exists.
  std::vector<AI*> found;
  world().FindAll(found, /*includeInactive=*/true);
  // The parent is noted now because a later change of parent is how PlacedTaken sees that somebody
  // was carried off or seated.
  for (AI* ai : found) placed_.push_back({engine::Ref<AI>(ai), ParentId(ai->transform())});
  if (line)
    for (const engine::Transform* spot : line->transform().children()) spots_.push_back(spot->position());
  chairs_.reserve(32);
  const CustomerFlow* f = flow.Get();
  SetupReport::Require(*this, "CustomerSpawner", "flow", f != nullptr, "nobody walks in");
  const int poolSize = f ? std::max(0, f->poolSize) : 0;
  pool_.reserve(static_cast<size_t>(poolSize) * 2);
  members_.reserve(spots_.size() + 8);
  // A failed MakeOne adds nothing to the pool, so without the break this loop would not end.
  while (static_cast<int>(pool_.size()) < poolSize)
    if (!MakeOne()) break;
  // What a restart brought back: taken placed customers stay away, the visits come back.
  for (const std::string& name : takenNames_)
    for (const Placed& p : placed_)
      if (p.ai && p.ai->gameObject().name == name) p.ai->gameObject().SetActive(false);
  int waitingSpot = 0;
  // The ones whose service was not paid (taken from a chair) stand at the front, as they did.
  std::stable_partition(loaded_.begin(), loaded_.end(),
                        [](const Visit& v) { return v.state == Visit::State::Waiting; });
  for (const Visit& v : loaded_) Restore(v, waitingSpot);
  // With `ready_` set, CollectVisits reads the live customers instead of this list, and Restore
  // has just turned its entries into such customers.
  loaded_.clear();
  takenNames_.clear();
  Look();
  nextArrival_ = world().time.time + (f ? f->firstArrivalDelay : 0.0f);
}

// A pooled customer is free when its own object is switched off. When none is free, the pool grows
// by one; null means that no clone could be made.
AI* CustomerSpawner::TakeFromPool() {
  for (const auto& p : pool_)
    if (AI* ai = p.Get(); ai && !ai->gameObject().activeSelf()) return ai;
  return MakeOne();
}

AI* CustomerSpawner::MakeOne() {
  // The failure is remembered, so a missing prefab is not looked up again at every arrival.
  if (!template_ && !templateFailed_) {
    const CustomerFlow* f = flow.Get();
    template_ = f ? templates_.Get(transform(), f->prefab) : nullptr;
    templateFailed_ = !template_;
  }
  if (!template_) return nullptr;
  engine::GameObject& clone = world().Instantiate(*template_, nullptr);
  // Switched off at once, since that is what marks a clone as free for TakeFromPool.
  clone.SetActive(false);
  AI* ai = clone.GetComponent<AI>();
  if (!ai) {
    SetupReport::Problem(*this, "CustomerSpawner",
                         "the flow's prefab '" + (flow ? flow->prefab : std::string()) + "' has no AI",
                         "nobody walks in");
    world().Destroy(clone);
    template_ = nullptr;
    templateFailed_ = true;
    return nullptr;
  }
  pool_.emplace_back(ai);
  return ai;
}

AI* CustomerSpawner::Arrive(int service, int skin, int hair, engine::Vec3 at) {
  AI* ai = TakeFromPool();
  if (!ai) return nullptr;
  const CustomerFlow* f = flow.Get();
  engine::Color hairColor{0.42f, 0.36f, 0.3f, 1.0f};
  // The modulo keeps a saved hair number valid after the colour list has shrunk: number 5 with 4
  // colours takes colour 1.
  if (f && !f->hairColors.empty())
    hairColor = f->hairColors[static_cast<size_t>(hair) % f->hairColors.size()];
  engine::Color badge{0, 0, 0, 0};
  if (f && service >= 0 && service < static_cast<int>(f->serviceColors.size()))
    badge = f->serviceColors[static_cast<size_t>(service)];
  engine::GameObject& o = ai->gameObject();
  // The place is set while the object is still off, so it does not wake where its last visit
  // ended.
  o.transform().SetPosition(at);
  o.transform().SetRotation(engine::Quat(1, 0, 0, 0));
  o.SetActive(true);
  ai->BeginVisit(skin, hairColor, service, badge);
  if (auto* agent = o.GetComponent<engine::NavMeshAgent>()) agent->Warp(at);
  return ai;
}

void CustomerSpawner::Restore(const Visit& v, int& waitingSpot) {
  if (v.state == Visit::State::Waiting) {
    const engine::Vec3 at = Spot(waitingSpot++);
    // Spot -1 means that no walk is planned yet; the next Steer sees the difference and sends the
    // customer to its spot.
    if (AI* ai = Arrive(v.service, v.skin, v.hair, at)) members_.push_back({engine::Ref<AI>(ai), -1});
    return;
  }
  AI* ai = Arrive(v.service, v.skin, v.hair, v.at);
  if (!ai) return;
  // Marked after Arrive, which begins a fresh visit. The mark also makes the next save record this
  // customer as served instead of putting it back in the line.
  ai->servicePaid = true;
  ai->ShowServed(v.service);
  if (auto* p = ai->GetComponent<PickupableAi>()) p->canBePickedUp = false;
  // Sent on once its agent stands on the floor (the agent of an object just woken may not yet).
  walkingOn_.push_back({engine::Ref<AI>(ai), v.at});
}

void CustomerSpawner::Look() {
  chairs_.clear();
  world().FindAll(chairs_);
  // Counted afresh at each look, so a chair that has gone stops being offered. Chairs with a
  // service out of range count neither here nor in `stations_`, which drives the flow's steps.
  offered_[0] = offered_[1] = offered_[2] = 0;
  stations_ = 0;
  for (Skami* c : chairs_) {
    const int s = c->Service();
    if (s < 0 || s >= AI::kServiceCount) continue;
    ++offered_[s];
    ++stations_;
  }
}

// Any one sign is enough: gone, switched off, served, no longer free to be picked up, or under
// another parent than at the start.
bool CustomerSpawner::PlacedTaken(const Placed& p) const {
  const AI* ai = p.ai.Get();
  if (!ai) return true;
  if (!ai->gameObject().activeSelf() || ai->servicePaid) return true;
  const auto* pickupable = ai->GetComponent<PickupableAi>();
  if (pickupable && !pickupable->canBePickedUp) return true;
  return ParentId(ai->transform()) != p.parent;
}

int CustomerSpawner::PlacedWaiting() const {
  int n = 0;
  // PlacedTaken must come first: it answers true for an empty reference, which makes the access
  // after it valid.
  for (const Placed& p : placed_)
    if (!PlacedTaken(p) && p.ai->gameObject().activeInHierarchy()) ++n;
  return n;
}

int CustomerSpawner::ChooseService() {
  // Fewest waiting for each chair of it; ties drawn.
  int waiting[AI::kServiceCount] = {0, 0, 0};
  for (const Member& m : members_)
    if (const AI* ai = m.ai.Get(); ai && ai->wantedService >= 0) ++waiting[ai->wantedService];
  int best = AI::kNoService, ties = 0;
  float bestLoad = 0.0f;
  for (int s = 0; s < AI::kServiceCount; ++s) {
    if (offered_[s] == 0) continue;
    // The newcomer counts as waiting already. Two waiting at 2 wash chairs give 3/2 = 1.5, nobody
    // at 1 haircut chair gives 1, so the haircut wins. Without the +1, services with nobody
    // waiting would tie however many chairs they have.
    const float load = static_cast<float>(waiting[s] + 1) / static_cast<float>(offered_[s]);
    if (best == AI::kNoService || load < bestLoad) {
      // `ties` counts the services sharing the best load. The second replaces the choice with
      // chance 1/2 and the third with 1/3, so three equal services end up with 1/3 each.
      best = s, bestLoad = load, ties = 1;
    } else if (load == bestLoad && std::uniform_int_distribution<int>(0, ties++)(rng_) == 0) {
      best = s;
    }
  }
  return best;
}

void CustomerSpawner::LeaveLine(Pickupable& pickupable) {
  AI* ai = pickupable.GetComponent<AI>();
  if (!ai) return;
  // The members behind move up one index; their stored `spot` no longer matches it, and that is
  // what makes Steer send them forward.
  std::erase_if(members_, [ai](const Member& m) { return m.ai.Get() == ai; });
}

void CustomerSpawner::SendServedOn() {
  // Returning true takes the customer off the list: it is gone, or its walk has been accepted.
  // With its agent off, or the walk refused, it stays and is tried again next update.
  std::erase_if(walkingOn_, [](const Served& w) {
    AI* ai = w.ai.Get();
    if (!ai || !ai->gameObject().activeInHierarchy()) return true;
    auto* agent = ai->GetComponent<engine::NavMeshAgent>();
    if (!agent || !agent->enabled()) return false;
    agent->Warp(w.at);
    return WalkOn(*agent, ai->transform().position());
  });
}

void CustomerSpawner::Steer() {
  if (!walkingOn_.empty()) SendServedOn();
  // A customer with a parent is being carried or sits somewhere, and one that cannot be picked up
  // is past waiting. This pass also removes empty references, which the loop below relies on.
  std::erase_if(members_, [](const Member& m) {
    const AI* ai = m.ai.Get();
    if (!ai || !ai->gameObject().activeInHierarchy() || ai->transform().parent()) return true;
    const auto* p = ai->GetComponent<PickupableAi>();
    return p && !p->canBePickedUp;
  });
  for (size_t i = 0; i < members_.size(); ++i) {
    Member& m = members_[i];
    // Members beyond the last spot share it: with 4 spots, index 5 goes to spot 3. Without spots
    // the result is -1, equal to a new member's value, so no walk is planned.
    const int spot = std::min(static_cast<int>(i), static_cast<int>(spots_.size()) - 1);
    if (m.spot == spot) continue;
    auto* agent = m.ai->GetComponent<engine::NavMeshAgent>();
    if (!agent || !agent->enabled()) continue;
    // The spot is noted only when the agent accepts the walk, so a refused one is tried again at
    // the next update.
    if (agent->SetDestination(Spot(spot))) m.spot = spot;
  }
}

void CustomerSpawner::OnUpdate() {
  if (!ready_) Warm();
  const double now = world().time.time;
  if (now >= nextLook_) {
    nextLook_ = now + kLookInterval;
    Look();
  }
  Steer();
  const CustomerFlow* f = flow.Get();
  if (!f || stations_ == 0 || spots_.empty() || now < nextArrival_) return;
  const CustomerFlow::Step& step = f->StepFor(stations_);
  const int room = std::min(step.lineLength, static_cast<int>(spots_.size()));
  // A full line returns without moving `nextArrival_`, so the next customer comes as soon as there
  // is room instead of after another whole interval.
  if (static_cast<int>(members_.size()) + PlacedWaiting() >= room) return;
  const int service = ChooseService();
  if (service == AI::kNoService) return;
  // Skins are counted on the prefab's AI, as the customer to be woken is not chosen yet. Without a
  // template the draw is always skin 0.
  const AI* model = template_ ? template_->GetComponent<AI>() : nullptr;
  const int skins = model ? std::max<int>(1, static_cast<int>(model->customerSkins.size())) : 1;
  const int skin = std::uniform_int_distribution<int>(0, skins - 1)(rng_);
  const int hairs = std::max<int>(1, static_cast<int>(f->hairColors.size()));
  const int hair = std::uniform_int_distribution<int>(0, hairs - 1)(rng_);
  const engine::Vec3 at = street ? street->transform().position() : transform().position();
  if (AI* ai = Arrive(service, skin, hair, at)) {
    members_.push_back({engine::Ref<AI>(ai), -1});
    ++arrivals_;
    // Steered again so that the newcomer sets off in this update.
    Steer();
  }
  // Set even when Arrive failed, which spaces out the retries. The floor of 0.1 seconds keeps an
  // interval of 0 from admitting somebody every update.
  nextArrival_ = now + std::max(0.1f, step.arrivalInterval);
}

void CustomerSpawner::CollectVisits(std::vector<Visit>& out) const {
  out.clear();
  // Before the first update the loaded visits are not customers yet; handing them back unchanged
  // keeps an early save from wiping them.
  if (!ready_) {
    out = loaded_;
    return;
  }
  const CustomerFlow* f = flow.Get();
  auto visitOf = [&](const AI& ai, Visit::State state) {
    Visit v;
    v.state = state;
    v.service = ai.wantedService;
    v.skin = ai.SkinIndex();
    v.hair = 0;
    // The hair colour is read back from the look: the nearest of the flow's colours.
    if (f && ai.activeCustomerSkin && ai.activeCustomerSkin->longHair)
      if (auto* shape = ai.activeCustomerSkin->longHair->GetComponent<engine::Shape>()) {
        float bestD = 1e9f;
        for (size_t i = 0; i < f->hairColors.size(); ++i) {
          const engine::Color d = f->hairColors[i] - shape->color;
          // Squared distance over red, green and blue, with alpha ignored; on a tie the earlier
          // colour stays. If the look has no long hair to read, colour 0 is saved.
          const float dd = d.x * d.x + d.y * d.y + d.z * d.z;
          if (dd < bestD) bestD = dd, v.hair = static_cast<int>(i);
        }
      }
    v.at = ai.transform().position();
    // A seated customer comes back where a chair lets one go, on the floor in front of it.
    if (Seated(ai.transform())) v.at += engine::Vec3(0, 0, -Skami::kDirectJumpBack);
    v.at.y = 0.0f;
    return v;
  };
  // Taken from the line but not served yet (carried, seated, in the seating jump): the front of
  // the line again, then the line in its order, then the served.
  std::vector<Visit>& served = servedScratch_;
  served.clear();
  auto consider = [&](const AI& ai) {
    if (!ai.gameObject().activeInHierarchy()) return;
    // Line members are skipped here and added below in line order; otherwise they would be saved
    // twice.
    for (const Member& m : members_)
      if (m.ai.Get() == &ai) return;
    const auto* target = ai.GetComponent<AiTileTarget>();
    if (target && target->paid()) return;  // paid at a desk: on its way out, gone for good
    const auto* p = ai.GetComponent<PickupableAi>();
    // Served (and, by a chair of ours, marked so), still walking to a desk or in its line.
    if (ai.servicePaid || (p && !p->canBePickedUp)) {
      served.push_back(visitOf(ai, Visit::State::Served));
      return;
    }
    // Carried, seated with the service still to be paid, walking in: it waits again.
    out.push_back(visitOf(ai, Visit::State::Waiting));
  };
  for (const auto& ref : pool_)
    if (const AI* ai = ref.Get()) consider(*ai);
  // A placed customer not yet taken is left out, because the scene itself brings it back at the
  // next start.
  for (const Placed& p : placed_)
    if (const AI* ai = p.ai.Get(); ai && PlacedTaken(p)) consider(*ai);
  for (const Member& m : members_)
    if (const AI* ai = m.ai.Get()) out.push_back(visitOf(*ai, Visit::State::Waiting));
  out.insert(out.end(), served.begin(), served.end());
}

void CustomerSpawner::Save() {
  std::vector<Visit>& visits = savedVisits_;
  visits.clear();
  CollectVisits(visits);
  const std::string_view name = gameObject().name;
  // The count bounds what Load reads: after a save of 5 visits and then one of 3, the old entries
  // 3 and 4 may remain but are ignored.
  SaveSystemManager::SaveField(visitsKey_.Of(name, "Visits"), static_cast<int>(visits.size()));
  char text[96];
  for (size_t i = 0; i < visits.size(); ++i)
    SaveSystemManager::SaveField(VisitKey(i), Encode(visits[i], text));
  std::string& taken = savedTaken_;
  taken.clear();
  if (!ready_) {
    for (const std::string& n : takenNames_) taken.append(n).append("\n");
  } else {
    // Names are joined by line breaks, which Load splits on, so a name must not contain one.
    for (const Placed& p : placed_)
      if (p.ai && PlacedTaken(p)) taken.append(p.ai->gameObject().name).append("\n");
  }
  SaveSystemManager::SaveField(takenKey_.Of(name, "Taken"), taken);
}

void CustomerSpawner::Load() {
  loaded_.clear();
  takenNames_.clear();
  // A damaged count is held between 0 and 1000, so it cannot make the loop run on. Missing entries
  // are skipped silently; unreadable ones are logged.
  const int count = std::clamp(SaveSystemManager::LoadField(Key("Visits"), 0), 0, 1000);
  for (int i = 0; i < count; ++i) {
    Visit v;
    const std::string text = SaveSystemManager::LoadField(Key("Visit") + std::to_string(i), std::string());
    if (Decode(text, v))
      loaded_.push_back(v);
    else if (!text.empty())
      engine::LogError("CustomerSpawner: saved customer {} (\"{}\") is unreadable; it is left out", i, text);
  }
  std::istringstream taken(SaveSystemManager::LoadField(Key("Taken"), std::string()));
  for (std::string name; std::getline(taken, name);)
    if (!name.empty()) takenNames_.push_back(name);
  // Loaded after the first frame (saving switched on late): the pool is there already.
  if (ready_) {
    // The name is the only link between runs, so placed customers need names of their own: every
    // match is switched off.
    for (const std::string& name : takenNames_)
      for (const Placed& p : placed_)
        if (p.ai && p.ai->gameObject().name == name) p.ai->gameObject().SetActive(false);
    // Restored customers queue behind those already in line: with 3 members, the first one starts
    // at spot 3.
    int waitingSpot = static_cast<int>(members_.size());
    for (const Visit& v : loaded_) Restore(v, waitingSpot);
    loaded_.clear();
    takenNames_.clear();
  }
}

void RegisterCustomerSpawnerType() {
  // Only the designer's settings are bound; the pool and the line are run-time state, rebuilt by
  // Warm and Restore.
  engine::RegisterComponent<CustomerSpawner>("CustomerSpawner")
      .Field("flow", &CustomerSpawner::flow)
      .Field("street", &CustomerSpawner::street)
      .Field("line", &CustomerSpawner::line)
      .Field("seed", &CustomerSpawner::seed);
}

}  // namespace game

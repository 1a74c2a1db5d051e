// A whole small salon (a chair of each role, the wash chair waiting for a towel and handing the
// player its item stack, the haircut letting go the slow way; the desk with its line and exit, a
// bin, an exchange counter, zones that switch the player's stack, six customers, four towels)
// played by a player that jumps at random between its stations, taps the
// chairs' debug keys and loses focus, with the service's bookkeeping checked after every frame.
// Each failure names its seed, so a run can be replayed.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "engine/input/input.hpp"
#include "engine/render/shape.hpp"
#include "engine/script/place_object.hpp"
#include "game/carry/pickupable_ai.hpp"
#include "game/carry/stacker.hpp"
#include "game/money/money_stacker_basic.hpp"
#include "game/money/resource_manager.hpp"
#include "game/player/player.hpp"
#include "game/salon/ai.hpp"
#include "game/salon/anim_event.hpp"
#include "game/salon/cashier.hpp"
#include "game/salon/exchange_building.hpp"
#include "game/salon/player_ai_tile.hpp"
#include "game/salon/skami.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;

namespace {

constexpr int kDeskPay = 30;      // the desk's moneyPerPay in the scene
constexpr int kExchangePay = 15;  // the counter's moneyPerTransfer in the scene

std::string ReadScene() {
  std::ifstream in(std::string(SALON_TEST_DIR) + "/service_soak_scene.json");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

template <class T>
T& Get(World& w, const std::string& path) {
  GameObject* go = w.Find(path);
  T* c = go ? go->GetComponent<T>() : nullptr;
  if (!c) throw std::runtime_error("missing component on " + path);
  return *c;
}

bool SameColor(const Color& a, const Color& b) { return a == b; }

class ServiceSoak : public testing::TestWithParam<uint32_t> {
 protected:
  void SetUp() override {
    tw.LoadScene(ReadScene());
    tw.Step(2);
    World& w = tw.world();
    player = &Get<game::Player>(w, "Player");
    for (const char* name : {"WashChair", "CutChair", "NailChair"})
      chairs.push_back(&Get<game::Skami>(w, name));
    desk = &Get<game::Cashier>(w, "Desk");
    line = &Get<game::PlayerAiTile>(w, "Desk/Line");
    exchange = &Get<game::ExchangeBuilding>(w, "Exchange");
    bank = &Get<game::ResourceManager>(w, "Managers/ResourceManager");
    serviceMoney = &Get<game::MoneyStackerBasic>(w, "ServiceMoney");
    deskMoney = &Get<game::MoneyStackerBasic>(w, "DeskMoney");
    // Stacks only ever hold sums of the pays (40, 60, 45, 30), so a change of 15 is one exchange landing.
    game::ResourceManager::onMoneyChanged.Subscribe(
        *bank, [this](int change) { exchanged += change == kExchangePay; });
    for (int i = 0; i < 6; ++i) customers.push_back(&Get<game::AI>(w, "Customer" + std::to_string(i)));
    for (int i = 0; i < 4; ++i) towels.emplace_back(&Get<game::Pickupable>(w, "Towel" + std::to_string(i)));
    spots = {{8, 0, -2},
             w.Find("Desk/Zone")->transform().position(),
             w.Find("Bin")->transform().position(),
             w.Find("Exchange")->transform().position(),
             serviceMoney->transform().position(),
             deskMoney->transform().position(),
             w.Find("CarryCustomers")->transform().position(),
             w.Find("CarryItems")->transform().position()};
    for (game::Skami* chair : chairs)
      spots.push_back(chair->transform().position() + Vec3(0, 0, -1.5f));  // its trigger zone
  }

  int64_t Held() const {
    return int64_t(bank->stats.money) + serviceMoney->money + deskMoney->money + exchange->moneyInFlight();
  }
  bool OnAStack(const game::AI& c) const {
    const Transform* parent = c.transform().parent();
    return parent && parent->gameObject().GetComponent<game::Stacker>();
  }
  const game::Skami* SeatOf(const game::AI& c) const {
    for (const game::Skami* chair : chairs)
      if (c.transform().parent() == &chair->dropPoint->transform()) return chair;
    return nullptr;
  }

  // Everything that must hold between any two frames; empty when it all does.
  std::string Broken(int64_t& lastHeld) const {
    std::ostringstream out;
    for (const game::Skami* chair : chairs) {
      int seated = 0;
      for (const game::AI* c : customers) seated += SeatOf(*c) == chair;
      if (seated > 1) out << chair->gameObject().name << " holds " << seated << " customers; ";
      if (seated == 1 && !chair->isReserved()) out << chair->gameObject().name << " holds one but is free; ";
      if (chair->hasCustomer && !chair->customerr)
        out << chair->gameObject().name << " is occupied by nobody; ";
    }
    int dequeued = 0;
    for (const game::AI* c : customers) {
      const auto& target = *c->GetComponent<game::AiTileTarget>();
      dequeued += line->HasDequeued(target);
      if (line->IsMember(target) && (OnAStack(*c) || SeatOf(*c)))
        out << c->gameObject().name << " is queued and " << (OnAStack(*c) ? "carried" : "seated") << "; ";
      if (OnAStack(*c) && SeatOf(*c)) out << c->gameObject().name << " is carried and seated; ";
    }
    if (desk->customersServed != dequeued)
      out << "the desk took " << desk->customersServed << " pays from " << dequeued << " customers; ";
    const int64_t held = Held();
    if (held < lastHeld) out << "money held fell from " << lastHeld << " to " << held << "; ";
    lastHeld = held;
    return out.str();
  }

  testing_support::TestWorld tw;
  game::Player* player = nullptr;
  std::vector<game::Skami*> chairs;
  game::Cashier* desk = nullptr;
  game::PlayerAiTile* line = nullptr;
  game::ExchangeBuilding* exchange = nullptr;
  game::ResourceManager* bank = nullptr;
  game::MoneyStackerBasic* serviceMoney = nullptr;
  game::MoneyStackerBasic* deskMoney = nullptr;
  std::vector<game::AI*> customers;
  std::vector<Ref<game::Pickupable>> towels;  // one ends in the wash chair, destroyed
  std::vector<Vec3> spots;
  int exchanged = 0;
};

TEST_P(ServiceSoak, EveryFrameKeepsChairsLinesAndMoneyStraight) {
  const uint32_t seed = GetParam();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  auto roll = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
  const int64_t start = Held();
  int64_t lastHeld = start;
  int holdFrames = 0;
  for (int frame = 0; frame < 8000; ++frame) {
    if (holdFrames-- <= 0) {
      // Either stand somewhere a while, or flick in and out of a station every frame.
      holdFrames = roll(3) == 0 ? 0 : roll(120);
      // The desk is where the player stands most, as in play.
      Vec3 to = roll(4) == 0 ? spots[1] : spots[roll(static_cast<int>(spots.size()))];
      if (roll(3) == 0) {
        const game::AI* c = customers[roll(static_cast<int>(customers.size()))];
        if (c->gameObject().activeInHierarchy() && !c->transform().parent())
          to = c->transform().position() + Vec3(0, 0, -0.6f);
      } else if (roll(6) == 0) {
        const game::Pickupable* t = towels[roll(static_cast<int>(towels.size()))].Get();
        if (t && t->gameObject().activeInHierarchy() && !t->transform().parent())
          to = t->transform().position() + Vec3(0, -0.2f, -0.5f);
      }
      PlaceObject(player->gameObject(), to);
    }
    if (roll(300) == 0) tw->Service<Input>().TapKey(std::array{"U", "I", "C"}[roll(3)]);
    if (roll(200) == 0) {
      tw->PostFocus(false);
      tw.Step();
      tw->PostFocus(true);
    }
    tw.Step();
    const std::string broken = Broken(lastHeld);
    ASSERT_TRUE(broken.empty()) << "seed " << seed << ", frame " << frame << ": " << broken;
  }

  // Stand at the desk until every service, walk and pay is over, still checking every frame;
  // then collect both stacks.
  PlaceObject(player->gameObject(), spots[1]);
  for (int frame = 0; frame < static_cast<int>(40.0 / tw->fixedStep); ++frame) {
    tw.Step();
    const std::string broken = Broken(lastHeld);
    ASSERT_TRUE(broken.empty()) << "seed " << seed << ", settling frame " << frame << ": " << broken;
  }
  for (game::MoneyStackerBasic* stack : {serviceMoney, deskMoney}) {
    PlaceObject(player->gameObject(), stack->transform().position());
    tw.Step(3);
    PlaceObject(player->gameObject(), spots[0]);
    tw.Step(3);
  }
  tw.Advance(2.0);

  // What each served customer shows, priced at the pay of the worker who did it.
  auto pay = [&](int chair) {
    return int64_t(tw->Find(chairs[chair]->gameObject().name + "/Worker")
                       ->GetComponent<game::AnimEvent>()
                       ->stats.moneyPerPay);
  };
  int64_t services = 0;
  int takenFromTheStack = 0;
  for (const game::AI* c : customers) {
    const game::CustomerSkin& skin = *c->activeCustomerSkin;
    services += pay(0) * skin.washedHair->activeSelf();
    services += pay(1) * skin.shortHair->activeSelf();
    services += pay(2) * SameColor(skin.leftNails->color, skin.manicuredNailMaterial);
    takenFromTheStack += !c->gameObject().activeSelf() && OnAStack(*c);  // the bin's or the counter's
  }
  for (const auto& t : towels) takenFromTheStack += t && !t->gameObject().activeSelf();
  EXPECT_LE(exchanged, takenFromTheStack) << "seed " << seed << ": a pickup exchanged twice";
  EXPECT_EQ(serviceMoney->money + deskMoney->money + exchange->moneyInFlight(), 0) << "seed " << seed;
  EXPECT_EQ(bank->stats.money - start, services + kDeskPay * desk->customersServed + kExchangePay * exchanged)
      << "seed " << seed << ": " << services << " in services, " << desk->customersServed << " desk pays, "
      << exchanged << " exchanged";
  RecordProperty("desk_pays", desk->customersServed);
  RecordProperty("exchanged", exchanged);
  RecordProperty("service_money", static_cast<int>(services));
  RecordProperty("towel_delivered", chairs[0]->receiveItemOnce());
}

// Seed 18 also delivers a towel to the waiting wash chair.
INSTANTIATE_TEST_SUITE_P(Seeds, ServiceSoak, testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 18u));

}  // namespace

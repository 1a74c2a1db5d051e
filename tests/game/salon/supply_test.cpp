// The shelf restocks: a slot emptied (its item used up, thrown away, or carried off) gets an item
// back one interval later, the shelf's own switched-off items first, a new one only when none is
// free; a full shelf restocks nothing and saves up no time.
#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "game/carry/pickupable.hpp"
#include "game/salon/item_supply.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;

namespace {

class SupplyTest : public ::testing::Test {
 protected:
  static constexpr float kInterval = 2.0f;
  void SetUp() override {
    GameObject& shelf = tw->CreateObject("Shelf");
    items = &tw->CreateObject("Items", &shelf.transform());
    for (int i = 0; i < 3; ++i) {
      GameObject& bottle = tw->CreateObject("Bottle" + std::to_string(i), &items->transform());
      bottle.transform().SetLocalPosition({0.4f * static_cast<float>(i), 0.7f, 0});
      bottles.push_back(&bottle.AddComponent<game::Pickupable>());
    }
    supply = &shelf.AddComponent<game::ItemSupply>();
    supply->items = items;
    supply->prefab = "PolishBottle";
    supply->restockInterval = kInterval;
    tw.Step();
  }
  int Children() const { return items->transform().childCount(); }

  testing_support::TestWorld tw;
  GameObject* items = nullptr;
  std::vector<game::Pickupable*> bottles;
  game::ItemSupply* supply = nullptr;
};

TEST_F(SupplyTest, AUsedUpItemComesBackToItsSlotAfterOneInterval) {
  tw.Advance(10);
  EXPECT_EQ(supply->restocked, 0) << "a full shelf";
  const Vec3 slot = bottles[1]->transform().localPosition();
  bottles[1]->gameObject().SetActive(false);  // used up at a chair
  tw.Advance(kInterval - 0.2);
  EXPECT_EQ(supply->stocked(), 2) << "no time saved up while the shelf was full";
  tw.Advance(0.4);
  EXPECT_EQ(supply->stocked(), 3);
  EXPECT_TRUE(bottles[1]->gameObject().activeSelf()) << "the same bottle, back";
  EXPECT_EQ(bottles[1]->transform().parent(), &items->transform());
  EXPECT_LT(glm::distance(bottles[1]->transform().localPosition(), slot), 1e-4f);
  EXPECT_EQ(Children(), 3) << "nothing new made";
}

TEST_F(SupplyTest, ACarriedOffItemIsReplacedByANewOneAndEmptySlotsFillOneAnIntervalApart) {
  GameObject& hands = tw->CreateObject("Hands");
  bottles[0]->transform().SetParent(&hands.transform(), true);
  bottles[2]->transform().SetParent(&hands.transform(), true);
  tw.Advance(kInterval + 0.1);
  EXPECT_EQ(supply->stocked(), 2);
  tw.Advance(kInterval);
  EXPECT_EQ(supply->stocked(), 3);
  EXPECT_EQ(supply->restocked, 2);
  EXPECT_EQ(Children(), 3) << "two new bottles on the shelf, the carried ones elsewhere";
  // The carried ones are thrown away: switched off, they wait to be used again, and nothing is
  // made for the next empty slot.
  bottles[0]->gameObject().SetActive(false);
  bottles[2]->gameObject().SetActive(false);
  game::Pickupable* onShelf = nullptr;
  for (Transform* t : items->transform().children())
    onShelf = t->gameObject().GetComponent<game::Pickupable>();
  ASSERT_NE(onShelf, nullptr);
  onShelf->gameObject().SetActive(false);
  tw.Advance(kInterval + 0.1);
  EXPECT_EQ(supply->stocked(), 3);
  EXPECT_EQ(Children(), 4) << "a thrown-away bottle came back; no new one";
}

}  // namespace

// A returning player's save from an earlier build: every key as those builds made it, read back
// by today's saveables, and the next save writes exactly those keys again (a key spelt anew
// would leave the old value behind and start the player from nothing).
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <map>
#include <set>
#include <string>

#include "engine/core/world.hpp"
#include "engine/storage/key_value_store.hpp"
#include "game/core/save/save_load_handler.hpp"
#include "game/money/money_stacker.hpp"
#include "game/money/resource_manager.hpp"
#include "game/salon/cashier.hpp"
#include "tests/e2e/salon/shipped_salon.hpp"

namespace {

using Kind = int;  // 0 int, 1 float, 2 string, as the store file tags them

struct Row {
  Kind kind;
  int i = 0;
  double f = 0;
  std::string s;
};

// The store file's rows, read past the store itself: what is on the disk is what counts.
std::map<std::string, Row> RowsOf(const std::string& file) {
  std::map<std::string, Row> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return rows;
  }
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "SELECT key, kind, int_value, float_value, text_value FROM kv", -1, &stmt, nullptr);
  while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 4));
    rows[reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))] =
        Row{sqlite3_column_int(stmt, 1), sqlite3_column_int(stmt, 2), sqlite3_column_double(stmt, 3),
            text ? text : ""};
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return rows;
}

TEST(EarlierSave, LoadsIntoTheShippedSalonAndIsSavedAgainUnderTheSameKeys) {
  testing_support::TestWorld tw;
  engine::KeyValueStore& store = tw.store();
  // Two minutes of autoplay, as the build before this one wrote them.
  const std::map<std::string, int> ints = {
      {"boolCutSite", 1},       {"boolNailSite", 1},
      {"intAnnexSite", 0},      {"intCustomerFlowVisits", 2},
      {"intCutMoneymoney", 0},  {"intDeskMoneymoney", 270},
      {"intDeskSite", 0},       {"intExchangeexchange", 0},
      {"intMoneyPilemoney", 0}, {"intMoneyStackmoney", 129},
      {"intPay_upgrade", 1},    {"intReceptionServed", 15},
      {"intStack_upgrade", 1},  {"intStationSite", 0},
      {"intawayMoney", 0},      {"intmoney", 146},
      {"inttaskIndex", 4},      {"inttutorial", -1},
  };
  for (const auto& [key, value] : ints) store.SetInt(key, value);
  store.SetFloat("floatplayTime", 119.95f);
  store.SetString("stringCustomerFlowTaken", "");
  store.SetString("stringCustomerFlowVisit0", "1 1 0 4 -0.093 0.628");
  store.SetString("stringCustomerFlowVisit1", "1 0 0 2 -0.824 -4.602");
  store.SetString("stringsavedAt", "1799099187.022");
  ASSERT_TRUE(store.Commit());
  const std::map<std::string, Row> before = RowsOf(store.filePath());
  ASSERT_EQ(before.size(), ints.size() + 5);

  tw.LoadScene(e2e::ReadSalon());
  tw.Step(2);
  ASSERT_NE(game::ResourceManager::Instance(), nullptr);
  EXPECT_EQ(game::ResourceManager::Instance()->stats.money, 146);
  engine::GameObject* reception = tw->Find("Salon/Reception");
  ASSERT_NE(reception, nullptr);
  ASSERT_NE(reception->GetComponent<game::Cashier>(), nullptr);
  EXPECT_EQ(reception->GetComponent<game::Cashier>()->customersServed, 15);
  std::map<std::string, int> stacks;
  std::vector<game::MoneyStacker*> stackers;
  tw->FindAll(stackers, /*includeInactive=*/true);
  for (game::MoneyStacker* m : stackers) stacks[m->gameObject().name] = m->money;
  EXPECT_EQ(stacks["DeskMoney"], 270);
  EXPECT_EQ(stacks["MoneyStack"], 129);
  game::SaveLoadHandler* handler = tw->FindFirst<game::SaveLoadHandler>();
  ASSERT_NE(handler, nullptr);
  handler->SaveAll();
  ASSERT_TRUE(store.Commit());
  const std::map<std::string, Row> after = RowsOf(store.filePath());
  std::set<std::string> keysBefore, keysAfter;
  for (const auto& [key, row] : before) keysBefore.insert(key);
  for (const auto& [key, row] : after) keysAfter.insert(key);
  // The same keys again, and the running quest's two, which the earlier build did not have.
  std::set<std::string> expected = keysBefore;
  expected.insert({"stringquest", "intquestSteps"});
  EXPECT_EQ(keysAfter, expected);
  // (The upgrades' offices are not open yet in this save: their levels stay as stored.)
  for (const char* key : {"intmoney", "intDeskMoneymoney", "intMoneyStackmoney", "intReceptionServed",
                          "boolCutSite", "intCustomerFlowVisits"}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(after.count(key));
    EXPECT_EQ(after.at(key).i, before.at(key).i);
  }
  // The two waiting customers were let back in and saved again as they came.
  EXPECT_EQ(after.at("stringCustomerFlowVisit0").s.substr(0, 8),
            before.at("stringCustomerFlowVisit0").s.substr(0, 8));
  EXPECT_EQ(after.at("stringCustomerFlowVisit1").s.substr(0, 8),
            before.at("stringCustomerFlowVisit1").s.substr(0, 8));
}

}  // namespace

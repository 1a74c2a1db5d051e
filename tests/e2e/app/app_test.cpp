// The salon executable from the outside: exit status and the one message it prints.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/storage/key_value_store.hpp"
#include "tests/e2e/app/salon_process.hpp"
#include "tests/support/test_world.hpp"

using e2e::RunResult;
using e2e::Salon;

TEST(App, HeadlessRunOfTheGameSceneEndsCleanly) {
  testing_support::TempFolder data;
  RunResult r = Salon("--headless --seconds 1 --data-dir " + data.path());
  EXPECT_EQ(r.status, 0) << r.output;
  // The splash scene loaded the salon and the focus loss before quit saved the session.
  auto store = engine::KeyValueStore::Open(data.File("save.db"));
  ASSERT_NE(store, nullptr);
}

TEST(App, BadInputGivesOneClearMessageAndAFailingStatus) {
  testing_support::TempFolder data;
  std::ofstream(data.File("broken.json")) << R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})";
  struct Case {
    std::string args;
    std::string words;
  } cases[] = {
      {"--no-such-flag", "no-such-flag"},
      {"--seconds soon", "seconds"},
      {"--headless --seconds 1 --data-dir " + data.path() + " --scene " + data.File("broken.json"),
       "unknown component type 'Nope'"},
      {"--headless --seconds 1 --data-dir " + data.path() + " --scene nowhere", "no scene named 'nowhere'"},
  };
  for (const Case& c : cases) {
    RunResult r = Salon(c.args);
    EXPECT_NE(r.status, 0) << c.args;
    EXPECT_NE(r.output.find(c.words), std::string::npos) << c.args << "\n" << r.output;
  }
}

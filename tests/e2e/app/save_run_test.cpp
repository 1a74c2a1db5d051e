// Progress that survives the ways a run can end, in the real executable: a kill -9 at a moment
// of the run loses at most the last ten simulated seconds and leaves the store whole; a second
// run starts with all the money the first one ended with; a terminating signal saves and exits 0;
// a final save that cannot be written says so and exits non-zero.
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/storage/key_value_store.hpp"
#include "tests/e2e/app/picture.hpp"
#include "tests/e2e/app/salon_process.hpp"
#include "tests/support/test_world.hpp"

namespace {

using Json = nlohmann::json;

// A salon run whose output the test reads as it comes.
class LiveSalon {
 public:
  explicit LiveSalon(const std::string& args) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], STDOUT_FILENO);
      dup2(fds[1], STDERR_FILENO);
      close(fds[0]);
      close(fds[1]);
      execl("/bin/sh", "sh", "-c",
            ("exec env -u DISPLAY SDL_AUDIODRIVER=dummy " + e2e::SalonBinary() + " " + args).c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    out_ = fdopen(fds[0], "r");
  }
  ~LiveSalon() {
    if (out_) std::fclose(out_);
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // The next line, without its newline; false at the end of the output.
  bool Line(std::string& line) {
    char buf[1024];
    if (!out_ || !std::fgets(buf, sizeof buf, out_)) return false;
    line = buf;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return true;
  }
  void Signal(int sig) { kill(pid_, sig); }
  // The exit status, or -signal when a signal ended it.
  int Wait() {
    int raw = 0;
    waitpid(pid_, &raw, 0);
    waited_ = true;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw);
  }
  bool started() const { return pid_ > 0 && out_; }

 private:
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
  bool waited_ = false;
};

// Simulated seconds of an "autoplay MM:SS.s ..." line; negative for other lines.
double LineTime(const std::string& line) {
  int minutes = 0;
  double seconds = 0;
  if (std::sscanf(line.c_str(), "autoplay %d:%lf", &minutes, &seconds) != 2) return -1;
  return minutes * 60.0 + seconds;
}

// SQLite's full check of the file, read-only.
std::string IntegrityCheck(const std::string& path) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
      result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return result;
}

Json ReadJson(const std::string& path) {
  std::ifstream in(path);
  return Json::parse(in, nullptr, false);
}

// Balance, stacks and piles (with what is flying into them), counters' money on its way, and what
// unfinished sites hold.
long long TotalMoney(const Json& report) {
  long long total = report.value("balance", 0);
  for (const char* section : {"moneyStackers", "moneyInFlight"}) {
    const Json places = report.value(section, Json::object());
    for (const auto& [name, money] : places.items()) total += money.get<long long>();
  }
  const Json sites = report.value("sites", Json::object());
  for (const auto& [name, site] : sites.items())
    if (!site.value("built", false)) total += site.value("paid", 0LL);
  return total;
}

bool AnyMovedAside(const std::string& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().find(".corrupt") != std::string::npos) return true;
  return false;
}

}  // namespace

// The kill lands at a different simulated moment for each seed; the watcher knows how far the
// run got from its progress lines (a tenth of a second apart, printed after each frame's commit).
TEST(SaveRun, AKillAtAnyMomentLosesAtMostTenSecondsAndLeavesTheStoreWhole) {
  constexpr double kLineEvery = 0.1;
  for (int seed : {1, 2, 3, 4}) {
    const double killAt = 15.0 + static_cast<double>((seed * 7919) % 97) * 1.37;  // 15 s to ~146 s
    SCOPED_TRACE("seed " + std::to_string(seed) + ", kill at about " + std::to_string(killAt) + " s");
    testing_support::TempFolder folder;
    double last = -1;
    {
      LiveSalon run("--headless --autoplay --progress-every 0.1 --data-dir " + folder.path());
      ASSERT_TRUE(run.started());
      std::string line;
      bool killed = false;
      while (run.Line(line)) {
        const double t = LineTime(line);
        if (t < 0) continue;
        last = t;
        if (!killed && t >= killAt) {
          run.Signal(SIGKILL);
          killed = true;
        }
      }
      ASSERT_TRUE(killed) << "the run ended before the kill";
      EXPECT_EQ(run.Wait(), -SIGKILL);
    }
    const std::string store = folder.File("save.db");
    EXPECT_EQ(IntegrityCheck(store), "ok");
    {
      auto opened = engine::KeyValueStore::Open(store);
      ASSERT_NE(opened, nullptr);
      EXPECT_EQ(opened->lastWarning(), "");
      const double saved = opened->GetFloat("floatplayTime", -1000);
      // The run was at `last` or within one line after it when the kill landed.
      EXPECT_LE(last + kLineEvery - saved, 10.0 + kLineEvery + 0.05)
          << "saved at " << saved << ", last seen " << last;
      EXPECT_LE(saved, last + kLineEvery + 0.05) << "a save from after the kill?";
    }
    EXPECT_FALSE(AnyMovedAside(folder.path()));
    // And the game starts from it.
    const e2e::RunResult again = e2e::Salon("--headless --autoplay --seconds 5 --data-dir " + folder.path() +
                                            " --report " + folder.File("r.json"));
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_FALSE(AnyMovedAside(folder.path()));
  }
}

// All the money the first run ended with is there when the second starts: none of it was in a
// place the save did not see.
TEST(SaveRun, TheSecondRunStartsWithAllTheMoneyTheFirstEndedWith) {
  testing_support::TempFolder folder;
  const std::string dir = " --data-dir " + folder.path();
  const e2e::RunResult first =
      e2e::Salon("--headless --autoplay --seconds 300 --report " + folder.File("first.json") + dir);
  ASSERT_EQ(first.status, 0) << first.output;
  std::ofstream(folder.File("look.json")) << R"([{"at": 0.05, "quit": true}])";
  const e2e::RunResult second = e2e::Salon("--headless --script " + folder.File("look.json") + " --report " +
                                           folder.File("second.json") + dir);
  ASSERT_EQ(second.status, 0) << second.output;
  const Json a = ReadJson(folder.File("first.json")), b = ReadJson(folder.File("second.json"));
  ASSERT_FALSE(a.is_discarded());
  ASSERT_FALSE(b.is_discarded());
  EXPECT_GT(TotalMoney(a), 0);
  EXPECT_EQ(TotalMoney(b), TotalMoney(a)) << "first: " << a.dump() << "\nsecond: " << b.dump();
}

// A terminating signal ends a headless run as a closed window does: saved, summary, exit 0.
TEST(SaveRun, ATerminatingSignalSavesAndExitsZero) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    testing_support::TempFolder folder;
    LiveSalon run("--headless --autoplay --progress-every 1 --data-dir " + folder.path());
    ASSERT_TRUE(run.started());
    std::string line, all;
    double last = -1;
    bool sent = false;
    while (run.Line(line)) {
      all += line + "\n";
      if (const double t = LineTime(line); t >= 0) last = t;
      if (!sent && last >= 30) {
        run.Signal(sig);
        sent = true;
      }
    }
    EXPECT_EQ(run.Wait(), 0) << all;
    EXPECT_NE(all.find("autoplay summary"), std::string::npos);
    auto store = engine::KeyValueStore::Open(folder.File("save.db"));
    ASSERT_NE(store, nullptr);
    EXPECT_GE(store->GetFloat("floatplayTime", 0), last - 0.05) << "the signal's save is missing";
  }
}

// Another program holds the store's write lock for the whole run (as a full disk refuses every
// write): the run plays on, and its end says the game could not be saved, in one line, non-zero.
TEST(SaveRun, AFinalSaveThatCannotBeWrittenExitsNonZeroWithOneLine) {
  testing_support::TempFolder folder;
  const std::string path = folder.File("save.db");
  ASSERT_NE(engine::KeyValueStore::Open(path), nullptr);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  const e2e::RunResult r = e2e::Salon("--headless --autoplay --seconds 30 --data-dir " + folder.path());
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_NE(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("salon: the game could not be saved"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("commits work again"), std::string::npos);
}

namespace {

// A store whose yard desk (the automatic one) is built and whose last save was `away` seconds ago
// by this machine's clock.
void AwayStore(const std::string& folder, double away) {
  auto store = engine::KeyValueStore::Open(folder + "/save.db");
  ASSERT_NE(store, nullptr);
  const double now =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", now - away);
  store->SetInt("boolDeskSite", 1);
  store->SetString("stringsavedAt", text);
}

bool Green(engine::Vec3 c) { return c.y > 150 && c.x < 120 && c.z < 130; }

}  // namespace

// An hour away with the yard desk built: the panel shows (its green button, in the picture the
// window draws), and a tap on the button credits the hour's pay to the balance, once. A start a
// few seconds after the last save shows nothing.
TEST(SaveRun, AStartAfterAnHourAwayOffersTheDesksPayAndOneTapCreditsIt) {
  struct Case {
    const char* name;
    double away;
    bool panel;
  };
  long long balances[2] = {0, 0};
  int index = 0;
  for (const Case& c : {Case{"an hour", 3600, true}, Case{"seconds", 5, false}}) {
    SCOPED_TRACE(c.name);
    testing_support::TempFolder folder;
    AwayStore(folder.path(), c.away);
    const e2e::RunResult shot = e2e::Salon("--headless --scene salon --seconds 1 --screenshot " +
                                           folder.File("shot.png") + " --data-dir " + folder.path());
    ASSERT_EQ(shot.status, 0) << shot.output;
    e2e::Picture picture;
    ASSERT_TRUE(e2e::LoadPicture(folder.File("shot.png"), picture));
    // The button sits under the middle of the screen; its label is white, so left of it.
    const engine::Vec2 button(picture.width * 0.5f - 95.0f, picture.height * 0.5f + 35.0f);
    EXPECT_EQ(Green(picture.At(button)), c.panel);

    testing_support::TempFolder again;  // a store without the offer the screenshot's run saved
    AwayStore(again.path(), c.away);
    std::ofstream(folder.File("tap.json"))
        << R"([{"at": 0.5, "pointer": "press", "position": [640, 395]}, {"at": 0.6, "pointer": "release"},
              {"at": 1.0, "pointer": "press", "position": [640, 395]}, {"at": 1.1, "pointer": "release"},
              {"at": 1.5, "quit": true}])";
    const e2e::RunResult tap =
        e2e::Salon("--headless --scene salon --script " + folder.File("tap.json") + " --report " +
                   folder.File("r.json") + " --data-dir " + again.path());
    ASSERT_EQ(tap.status, 0) << tap.output;
    const Json report = ReadJson(folder.File("r.json"));
    balances[index++] = report.value("balance", 0LL);
    auto store = engine::KeyValueStore::Open(again.File("save.db"));
    EXPECT_EQ(store->GetInt("intawayMoney", -1), 0) << "the offer is still saved after the tap";
  }
  // 3600 s at one pay of 30 a minute; the second tap found no panel.
  EXPECT_EQ(balances[0] - balances[1], 60 * 30);
}

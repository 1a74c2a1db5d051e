/*
 * Drives KeyValueStore on real files in temporary folders and checks what it reads back from its
 * buffer, after a commit and after reopening. Sequences are tables of operations that Apply
 * replays and CheckState compares with a table of expected keys, while the suites for damaged
 * files and impossible paths use a function per case that prepares the disk. Direct SQLite calls
 * build foreign databases and hold a lock from a second connection. A LogCapture has to exist
 * before the call whose messages are counted, and a store is destroyed before its file is reopened
 * or read as bytes.
 */
#include "engine/storage/key_value_store.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>

#include "tests/engine/storage/storage_test_support.hpp"

namespace {

using engine::KeyValueStore;
using storage_test::Exists;
using storage_test::LogCapture;
using storage_test::ReadBytes;
using storage_test::TempFolder;
using storage_test::WriteBytes;

// ---- Sequences of operations checked against the expected final state ------------------------

struct Op {
  // The type decides which of the fields below Apply reads; the others keep their defaults.
  enum Type { SetInt, SetFloat, SetString, Delete, DeleteAll, Commit } type;
  // Left empty by DelAll and Commit. An empty key is also a real key that a case stores, so
  // emptiness says nothing about the operation.
  std::string key;
  int i = 0;
  float f = 0;
  std::string s;
};

// These helpers fill Op by position (type, key, i, f, s), so SetF passes 0 for i and SetS passes 0
// for both numbers. Reordering the fields of Op would break them.
Op SetI(std::string key, int v) { return {Op::SetInt, std::move(key), v}; }
Op SetF(std::string key, float v) { return {Op::SetFloat, std::move(key), 0, v}; }
Op SetS(std::string key, std::string v) { return {Op::SetString, std::move(key), 0, 0, std::move(v)}; }
Op Del(std::string key) { return {Op::Delete, std::move(key)}; }
Op DelAll() { return {Op::DeleteAll, {}}; }
Op Commit() { return {Op::Commit, {}}; }

// What one key must look like at the end of a sequence. The kind also says what must not be there:
// a key expected as Int has to look missing to the float and string getters.
struct Expect {
  enum Kind { Absent, Int, Float, String } kind;
  std::string key;
  int i = 0;
  float f = 0;
  std::string s;
};

// Filled by position like the operations, so the field order of Expect matters here too.
Expect None(std::string key) { return {Expect::Absent, std::move(key)}; }
Expect I(std::string key, int v) { return {Expect::Int, std::move(key), v}; }
Expect F(std::string key, float v) { return {Expect::Float, std::move(key), 0, v}; }
Expect S(std::string key, std::string v) { return {Expect::String, std::move(key), 0, 0, std::move(v)}; }

// The expectations describe the state after the last operation, whether or not that operation was
// a commit.
struct SequenceCase {
  const char* name;
  std::vector<Op> ops;
  std::vector<Expect> expect;
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

// Returns void because ASSERT_TRUE needs that. A failed commit leaves this function only, and the
// caller goes on with the next operation.
void Apply(KeyValueStore& store, const Op& op) {
  switch (op.type) {
    case Op::SetInt:
      store.SetInt(op.key, op.i);
      break;
    case Op::SetFloat:
      store.SetFloat(op.key, op.f);
      break;
    case Op::SetString:
      store.SetString(op.key, op.s);
      break;
    case Op::Delete:
      store.DeleteKey(op.key);
      break;
    case Op::DeleteAll:
      store.DeleteAll();
      break;
    case Op::Commit:
      // A commit inside a sequence marks the end of a frame: what follows is buffered on top of
      // values that are already in the file.
      ASSERT_TRUE(store.Commit()) << store.lastError();
      break;
  }
}

// NaN is unequal to itself, so a NaN that came back correctly would fail a plain comparison.
// Infinities compare equal as they are.
bool SameFloat(float a, float b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// Every getter is asked with a default that no case stores, so a wrong type tag or a value leaking
// into another type's slot shows up.
void CheckState(const KeyValueStore& store, const std::vector<Expect>& expect, const char* when) {
  // These must stay different from the values in the cases, or a getter that wrongly fell back to
  // its default would pass.
  constexpr int kIntDefault = -777;
  constexpr float kFloatDefault = -7.5f;
  const std::string kStringDefault = "<default>";
  for (const Expect& e : expect) {
    SCOPED_TRACE(std::string(when) + ", key \"" + e.key + "\"");
    EXPECT_EQ(store.HasKey(e.key), e.kind != Expect::Absent);
    // For a key set to 2 and then to "two", GetInt must give -777 and GetString "two": the last
    // write decides the type as well as the value.
    EXPECT_EQ(store.GetInt(e.key, kIntDefault), e.kind == Expect::Int ? e.i : kIntDefault);
    // Compared through SameFloat and not EXPECT_EQ because one case stores NaN.
    const float f = store.GetFloat(e.key, kFloatDefault);
    const float wantF = e.kind == Expect::Float ? e.f : kFloatDefault;
    EXPECT_TRUE(SameFloat(f, wantF)) << f << " != " << wantF;
    EXPECT_EQ(store.GetString(e.key, kStringDefault), e.kind == Expect::String ? e.s : kStringDefault);
  }
}

// The table is built on the first call and kept for the rest of the process, so the returned
// reference stays good.
const std::vector<SequenceCase>& SequenceCases() {
  // Strings with a NUL inside are given an explicit length, since building them from the literal
  // alone would stop at the NUL. To follow a case, replay it by hand: in
  // DeleteAllThenSetsInTheSameFrame, DelAll drops the committed a and b and the buffered c; a is
  // then set to 5 and f to "after", while e is set and deleted again, so just a and f remain.
  static const std::vector<SequenceCase> cases = {
      {"TypedRoundTrips",
       {SetI("int", 42), SetI("intMin", INT_MIN), SetI("intMax", INT_MAX), SetI("zero", 0),
        SetF("float", 3.25f), SetF("floatMax", FLT_MAX), SetF("floatTiny", FLT_TRUE_MIN),
        SetF("floatNegative", -1.0e-7f), SetF("inf", std::numeric_limits<float>::infinity()),
        SetF("negInf", -std::numeric_limits<float>::infinity()),
        SetF("nan", std::numeric_limits<float>::quiet_NaN()), SetS("string", "Salon \xC3\xA9t\xC3\xA9"),
        SetS("empty", ""), SetS("withNul", std::string("a\0b", 3)), SetS("long", std::string(100000, 'x')),
        SetI("", 7)},
       {I("int", 42), I("intMin", INT_MIN), I("intMax", INT_MAX), I("zero", 0), F("float", 3.25f),
        F("floatMax", FLT_MAX), F("floatTiny", FLT_TRUE_MIN), F("floatNegative", -1.0e-7f),
        F("inf", std::numeric_limits<float>::infinity()),
        F("negInf", -std::numeric_limits<float>::infinity()),
        F("nan", std::numeric_limits<float>::quiet_NaN()), S("string", "Salon \xC3\xA9t\xC3\xA9"),
        S("empty", ""), S("withNul", std::string("a\0b", 3)), S("long", std::string(100000, 'x')), I("", 7),
        None("absent"), None("a")}},
      {"KeysThatLookLikeSql",
       {SetI("plain", 1), SetI("'; DROP TABLE kv; --", 2),
        SetS("\"; DELETE FROM kv; --", "'); DROP TABLE kv;--"), SetF("Robert'); DROP TABLE kv;--", 4.5f),
        SetI("?1", 5), SetI("%", 6), SetI("_", 7), SetI(std::string("nul\0inside", 10), 8), SetI("nul", 9),
        Commit(), Del("' OR '1'='1")},
       {I("plain", 1), I("'; DROP TABLE kv; --", 2), S("\"; DELETE FROM kv; --", "'); DROP TABLE kv;--"),
        F("Robert'); DROP TABLE kv;--", 4.5f), I("?1", 5), I("%", 6), I("_", 7),
        I(std::string("nul\0inside", 10), 8), I("nul", 9), None(std::string("nul\0", 4)),
        None("' OR '1'='1")}},
      {"OverwriteAndRetype",
       {SetI("k", 1), SetI("k", 2), SetS("k", "two"), SetF("m", 1.5f), Commit(), SetI("m", 5),
        SetS("n", "text"), Commit(), SetF("n", 0.5f)},
       {S("k", "two"), I("m", 5), F("n", 0.5f)}},
      {"DeleteOne",
       {SetI("a", 1), SetI("b", 2), Commit(), Del("a"), SetI("c", 3), Del("c"), SetI("d", 4), Del("d"),
        SetI("d", 5), Del("never-set")},
       {None("a"), I("b", 2), None("c"), I("d", 5), None("never-set")}},
      {"DeleteAllThenSetsInTheSameFrame",
       {SetI("a", 1), SetS("b", "bee"), Commit(), SetI("c", 3), DelAll(), SetI("a", 5), Del("b"),
        SetF("e", 2.5f), Del("e"), SetS("f", "after")},
       {I("a", 5), None("b"), None("c"), None("e"), S("f", "after")}},
      {"DeleteAllAloneAndAcrossFrames",
       {SetI("x", 1), Commit(), DelAll(), Commit(), SetI("y", 2), Commit(), DelAll(), DelAll(), SetI("z", 3)},
       {None("x"), None("y"), I("z", 3)}},
      {"DeleteAllLast", {SetI("x", 1), Commit(), SetI("y", 2), DelAll()}, {None("x"), None("y")}},
      // A key's buffer outlives its commit and is written into again: what it held before (a
      // longer text, another type, a delete) must never show through.
      {"RewritesOfCommittedKeys",
       {SetS("s", std::string(300, 'l')), SetI("n", 1), Commit(), SetS("s", "ab"), SetF("n", 0.25f), Commit(),
        Del("n"), Commit(), SetI("n", 7), SetI("s", 9), Commit(), SetS("s", "c")},
       {S("s", "c"), I("n", 7)}},
      {"DeleteAfterDeleteAllForgetsOnlyThatWrite",
       {SetI("a", 1), SetI("b", 2), Commit(), DelAll(), SetI("a", 3), SetI("b", 4), Del("a"), SetI("c", 5),
        Del("c"), SetI("c", 6)},
       {None("a"), I("b", 4), I("c", 6)}},
  };
  return cases;
}

// The fixture is empty because the test body has to close and reopen its store halfway through.
class StoreSequence : public testing::TestWithParam<SequenceCase> {};

// Each state is checked three times: from the buffer before the last commit, after committing,
// and from the file in a new store. A nested path also checks that parent folders are made.
TEST_P(StoreSequence, ReadsSeeWritesBeforeAndAfterCommitAndReopen) {
  const SequenceCase& c = GetParam();
  TempFolder folder;
  const std::string path = folder.File("nested/deeper/save.db");
  {
    // The preset text tells an untouched error string from one that was cleared, which an empty
    // string could not do.
    std::string message = "unchanged";
    auto store = KeyValueStore::Open(path, &message);
    ASSERT_NE(store, nullptr) << message;
    EXPECT_EQ(message, "unchanged") << "a successful open leaves the error alone";
    EXPECT_EQ(store->lastWarning(), "");
    for (const Op& op : c.ops) Apply(*store, op);
    // Reads here must merge two sources: changes since the last Commit in the sequence come from
    // the buffer, older ones from the file.
    CheckState(*store, c.expect, "buffered");
    // This also has to succeed for a sequence that left nothing pending.
    ASSERT_TRUE(store->Commit()) << store->lastError();
    EXPECT_FALSE(store->hasPendingChanges());
    CheckState(*store, c.expect, "committed");
  }
  // The first store was destroyed at the end of the block above, so the values can come from
  // nowhere but the file.
  auto reopened = KeyValueStore::Open(path);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->lastWarning(), "");
  CheckState(*reopened, c.expect, "reopened");
}

INSTANTIATE_TEST_SUITE_P(Cases, StoreSequence, testing::ValuesIn(SequenceCases()),
                         [](const testing::TestParamInfo<SequenceCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(KeyValueStore, DestroyingTheStoreCommitsWhatIsPending) {
  TempFolder folder;
  const std::string path = folder.File("save.db");
  // The store is a temporary that dies at the end of this statement, and no Commit is called, so
  // the value reaches the file through the destructor. The next line then opens a file that no
  // other store holds.
  KeyValueStore::Open(path)->SetInt("kept", 11);
  EXPECT_EQ(KeyValueStore::Open(path)->GetInt("kept", 0), 11);
}

// ---- A commit that cannot write keeps its changes; an empty commit never touches the file ------

TEST(KeyValueStore, LockedFileKeepsPendingChangesUntilACommitSucceeds) {
  TempFolder folder;
  const std::string path = folder.File("save.db");
  LogCapture log;
  auto store = KeyValueStore::Open(path);
  ASSERT_NE(store, nullptr);

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes SQLite's write lock at once instead of at the first write, and holds it
  // until the ROLLBACK below.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  // Another writer holds the lock: a commit that ran any SQL would fail here.
  EXPECT_TRUE(store->Commit());

  // Setting a value changes the buffer alone, so it works while the file is locked.
  store->SetInt("score", 3);
  // Two failures in a row are needed to show that the second one is not logged again.
  EXPECT_FALSE(store->Commit());
  EXPECT_FALSE(store->Commit());
  EXPECT_NE(store->lastError(), "");
  EXPECT_TRUE(store->hasPendingChanges());
  // The failed commits must not have dropped the change: it is still read from the buffer.
  EXPECT_EQ(store->GetInt("score", 0), 3);
  EXPECT_EQ(log.Count(spdlog::level::err), 1u) << "one message per run of failures";

  // Ending the transaction frees the lock. The same store can then write the change it kept,
  // without the value being set again.
  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  EXPECT_TRUE(store->Commit()) << store->lastError();
  // A commit that succeeds clears the error left by the failed ones.
  EXPECT_EQ(store->lastError(), "");
  store.reset();
  EXPECT_EQ(KeyValueStore::Open(path)->GetInt("score", 0), 3);
}

// ---- Files that are not usable stores are moved aside, byte for byte ---------------------------

std::string Garbage(size_t size) {
  std::string bytes(size, '\0');
  // The fixed seed makes the bytes depend on the size alone, so a test can call Garbage again with
  // the same size to get the expected content.
  uint32_t state = 12345;
  for (char& b : bytes) {
    // The arithmetic is meant to wrap at 2^32, which is well defined for an unsigned type.
    state = state * 1664525u + 1013904223u;
    // The top byte is taken because the low bits of such a generator repeat quickly: its lowest 8
    // bits cycle after at most 256 steps.
    b = static_cast<char>(state >> 24);
  }
  return bytes;
}

// The bytes of a real store spread over many pages.
std::string StoreBytes(const TempFolder& folder) {
  // Built under another name in the same folder, so the path under test stays untouched until the
  // bytes are written there.
  const std::string path = folder.File("source.db");
  {
    auto store = KeyValueStore::Open(path);
    // 300 values of 500 bytes are about 150,000 bytes, enough for a cut or a damaged stretch in
    // the middle to hit stored data. They are written when the store goes out of scope.
    for (int i = 0; i < 300; ++i) store->SetString("key" + std::to_string(i), std::string(500, 'v'));
  }
  // Read after the store is closed: while it is open, committed data may still sit in the
  // write-ahead log beside the main file.
  return ReadBytes(path);
}

// Makes a database with SQLite directly, past KeyValueStore, so it can have a layout the store
// would not create.
std::string DatabaseBytes(const TempFolder& folder, const char* sql) {
  const std::string path = folder.File("made.db");
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
  // value.
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  // The connection is closed before the file is read, so the bytes are those of a finished
  // database.
  sqlite3_close(db);
  return ReadBytes(path);
}

// The content is made by a function and not stored as bytes because some cases need a folder to
// build a database in, and that exists only once the test runs.
struct CorruptCase {
  const char* name;
  std::function<std::string(const TempFolder&)> bytes;
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const CorruptCase& c, std::ostream* os) { *os << c.name; }

class CorruptFile : public testing::TestWithParam<CorruptCase> {};

// The same demands hold for damage of different kinds: the old bytes survive under a new name, one
// warning names both paths, and the original path gets a working empty store.
TEST_P(CorruptFile, IsMovedAsideWithOneWarningAndAFreshStoreStarts) {
  TempFolder folder;
  const std::string path = folder.File("save.db");
  const std::string original = GetParam().bytes(folder);
  // An empty result would mean that a helper failed, and SQLite takes an empty file for a new
  // database, so the test would no longer be about a damaged one.
  ASSERT_FALSE(original.empty());
  WriteBytes(path, original);

  // Created after the bytes are made, so messages from building the source store are not counted.
  LogCapture log;
  std::string error;
  auto store = KeyValueStore::Open(path, &error);
  ASSERT_NE(store, nullptr) << error;
  EXPECT_EQ(error, "") << "moving a file aside is no failure";

  // The folder is new, so the first free number is 1.
  const std::string aside = path + ".corrupt-1";
  const std::string& warning = store->lastWarning();
  ASSERT_TRUE(Exists(aside));
  EXPECT_EQ(ReadBytes(aside), original);
  EXPECT_NE(warning.find(path), std::string::npos) << warning;
  EXPECT_NE(warning.find(aside), std::string::npos) << warning;
  // Lines are counted whatever their level, so an extra error or note would fail here as well as a
  // second warning.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, spdlog::level::warn);
  EXPECT_EQ(log.Lines()[0].text, warning);

  // key0 is in the files made by StoreBytes. Even where part of such a file could still be read,
  // nothing is carried over into the new store.
  EXPECT_FALSE(store->HasKey("key0"));
  store->SetInt("fresh", 1);
  ASSERT_TRUE(store->Commit()) << store->lastError();
  store.reset();
  auto reopened = KeyValueStore::Open(path, &error);
  ASSERT_NE(reopened, nullptr) << error;
  // The replacement must be an ordinary store: opening it again gives no warning and moves
  // nothing, which the check for a second copy confirms.
  EXPECT_EQ(reopened->lastWarning(), "");
  EXPECT_EQ(reopened->GetInt("fresh", 0), 1);
  EXPECT_FALSE(Exists(path + ".corrupt-2"));
}

// The cases reach different depths. Ten bytes end inside SQLite's 100-byte file header; 4096 bytes
// keep a full page at the default page size but lose the pages after it; the damaged page leaves
// header and length intact. The last two are sound databases that SQLite itself opens, so just
// their tables give them away.
INSTANTIATE_TEST_SUITE_P(
    Cases, CorruptFile,
    testing::Values(
        CorruptCase{"GarbageBytes", [](const TempFolder&) { return Garbage(5000); }},
        CorruptCase{"TruncatedHeader", [](const TempFolder& f) { return StoreBytes(f).substr(0, 10); }},
        CorruptCase{"HeaderPageOnly", [](const TempFolder& f) { return StoreBytes(f).substr(0, 4096); }},
        CorruptCase{"TruncatedToHalf",
                    [](const TempFolder& f) {
                      const std::string bytes = StoreBytes(f);
                      return bytes.substr(0, bytes.size() / 2);
                    }},
        CorruptCase{"DamagedPage",
                    [](const TempFolder& f) {
                      std::string bytes = StoreBytes(f);
                      const std::string noise = Garbage(2048);
                      // As many bytes are put in as are taken out, so the file keeps its length
                      // and the damage shows in the content alone.
                      bytes.replace(bytes.size() / 2, noise.size(), noise);
                      return bytes;
                    }},
        CorruptCase{
            "TableWithAnotherLayout",
            [](const TempFolder& f) { return DatabaseBytes(f, "CREATE TABLE kv (key TEXT, value TEXT)"); }},
        CorruptCase{"AnotherProgramsDatabase",
                    [](const TempFolder& f) {
                      return DatabaseBytes(f, "CREATE TABLE players (name TEXT, score INTEGER)");
                    }}),
    [](const testing::TestParamInfo<CorruptCase>& info) { return std::string(info.param.name); });

// A number counts as taken if either the database name or its log name exists. Here 1 is used by a
// database and 2 by a lone log, so the new copy must become 3. Using 2 would pair the moved file
// with a log that belongs to something else.
TEST(KeyValueStore, MovingAsideNeverOverwritesEarlierCopiesAndTakesCompanionFiles) {
  TempFolder folder;
  const std::string path = folder.File("save.db");
  WriteBytes(path + ".corrupt-1", "first copy");
  WriteBytes(path + ".corrupt-2-wal", "log of the second copy");
  WriteBytes(path, Garbage(3000));
  // SQLite finds a log by the database's name, so a stale one left here would sit beside the fresh
  // database. It has to move along and keep its content.
  WriteBytes(path + "-wal", "stale log");

  std::string message;
  auto store = KeyValueStore::Open(path, &message);
  ASSERT_NE(store, nullptr) << message;
  EXPECT_EQ(ReadBytes(path + ".corrupt-1"), "first copy");
  EXPECT_EQ(ReadBytes(path + ".corrupt-2-wal"), "log of the second copy");
  EXPECT_FALSE(Exists(path + ".corrupt-2"));
  // Garbage gives the same bytes for the same size, so this compares with exactly what was written
  // above.
  EXPECT_EQ(ReadBytes(path + ".corrupt-3"), Garbage(3000));
  EXPECT_EQ(ReadBytes(path + ".corrupt-3-wal"), "stale log");
  // A commit at the original path shows that the fresh store is usable after the move.
  store->SetString("after", "ok");
  EXPECT_TRUE(store->Commit()) << store->lastError();
}

// ---- Paths that cannot hold a store fail with a message and are left alone ---------------------

struct UnopenableCase {
  const char* name;
  // Also creates whatever stands in the way, so it must run before the open.
  std::function<std::string(const TempFolder&)> prepare;  // returns the path to open
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const UnopenableCase& c, std::ostream* os) { *os << c.name; }

class UnopenablePath : public testing::TestWithParam<UnopenableCase> {};

// These obstacles are not damaged stores, so the outcome differs from that of a corrupt file: a
// null store and one error, with no warning and no numbered copy.
TEST_P(UnopenablePath, FailsWithAMessageAndMovesNothing) {
  TempFolder folder;
  const std::string path = GetParam().prepare(folder);
  LogCapture log;
  std::string message;
  EXPECT_EQ(KeyValueStore::Open(path, &message), nullptr);
  // The message has to name the path, since the caller gets no store to ask for details.
  EXPECT_NE(message.find(path), std::string::npos) << message;
  EXPECT_EQ(log.Count(spdlog::level::err), 1u);
  EXPECT_EQ(log.Count(spdlog::level::warn), 0u);
  EXPECT_FALSE(Exists(path + ".corrupt-1"));
}

INSTANTIATE_TEST_SUITE_P(Cases, UnopenablePath,
                         testing::Values(UnopenableCase{"FolderInTheWay",
                                                        [](const TempFolder& f) {
                                                          // A folder has the name the database file needs. It
                                                          // must stay where it is and not be moved aside like
                                                          // a bad file.
                                                          std::filesystem::create_directory(
                                                              f.File("save.db"));
                                                          return f.File("save.db");
                                                        }},
                                         UnopenableCase{"ParentIsAFile",
                                                        [](const TempFolder& f) {
                                                          // A regular file takes the place of the parent
                                                          // folder, so the missing folders cannot be created
                                                          // and there is nowhere to put the database.
                                                          WriteBytes(f.File("plain"), "not a folder");
                                                          return f.File("plain/save.db");
                                                        }}),
                         [](const testing::TestParamInfo<UnopenableCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

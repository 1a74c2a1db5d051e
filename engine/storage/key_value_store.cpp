#include "engine/storage/key_value_store.hpp"

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <mutex>
#include <string_view>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {
namespace {

enum Kind : int { kKindInt = 0, kKindFloat = 1, kKindString = 2 };

// A key's buffered change: a value to write, or a tombstone for DeleteKey(). Slots outlive their
// commit and are reused by the next write of the key, string capacity included, so a game that
// saves the same keys again and again stops allocating once every key has been written once.
struct Slot {
  enum class What { Deleted, Int, Float, String };
  What what = What::Deleted;
  bool pending = false;
  int i = 0;
  float f = 0;
  std::string s;
};

constexpr const char* kTable = "kv";
constexpr const char* kCreateTable =
    "CREATE TABLE kv (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, int_value INTEGER, "
    "float_value REAL, text_value TEXT) WITHOUT ROWID";

struct ColumnLayout {
  const char* name;
  const char* type;
  int primaryKey;
};
constexpr ColumnLayout kColumns[] = {{"key", "TEXT", 1},
                                     {"kind", "INTEGER", 0},
                                     {"int_value", "INTEGER", 0},
                                     {"float_value", "REAL", 0},
                                     {"text_value", "TEXT", 0}};

// Files SQLite keeps beside the database. They belong to the file they sit next to: a stale WAL
// left beside a fresh database would be replayed into it.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

struct Database {
  sqlite3* db = nullptr;
  sqlite3_stmt* select = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* deleteOne = nullptr;
  sqlite3_stmt* deleteAll = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* rollback = nullptr;

  Database() = default;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database() {
    for (sqlite3_stmt* s : {select, upsert, deleteOne, deleteAll, begin, commit, rollback}) {
      sqlite3_finalize(s);
    }
    sqlite3_close_v2(db);
  }
};

enum class OpenStatus { Ok, Unusable, Failed };

struct Attempt {
  OpenStatus status = OpenStatus::Failed;
  std::string reason;
  std::unique_ptr<Database> database;
};

// Damage in the file itself means the file is unusable; anything else (locks, permissions, I/O)
// says nothing about the file's contents, so it must not be moved aside for it.
OpenStatus Classify(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? OpenStatus::Unusable : OpenStatus::Failed;
}

Attempt Fail(OpenStatus status, std::string reason) { return Attempt{status, std::move(reason), nullptr}; }

// Runs a statement and collects the first column of every row as text.
int QueryColumn(sqlite3* db, const char* sql, std::vector<std::string>& rows) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    rows.emplace_back(text ? text : "");
    rc = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

bool LayoutMatches(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA table_info(kv)", -1, &stmt, nullptr) != SQLITE_OK) {
    return false;
  }
  size_t count = 0;
  bool same = true;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    if (count >= std::size(kColumns)) {
      same = false;
      break;
    }
    const ColumnLayout& want = kColumns[count++];
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
    const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
    same = same && name && type && std::strcmp(name, want.name) == 0 &&
           sqlite3_stricmp(type, want.type) == 0 &&
           (sqlite3_column_int(stmt, 5) != 0) == (want.primaryKey != 0);
  }
  sqlite3_finalize(stmt);
  return same && count == std::size(kColumns);
}

// Usable when the file holds exactly our table, or no table at all (a new or empty file, which
// sets `empty`). Only reads: the table is made once the file is accepted.
Attempt CheckSchema(sqlite3* db, bool& empty) {
  std::vector<std::string> tables;
  const int rc =
      QueryColumn(db,
                  "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
                  "ESCAPE '\\'",
                  tables);
  if (rc != SQLITE_OK) return Fail(Classify(rc), sqlite3_errmsg(db));
  empty = tables.empty();
  if (empty) return Attempt{OpenStatus::Ok, {}, nullptr};
  if (tables.size() != 1 || tables[0] != kTable) {
    return Fail(OpenStatus::Unusable, "it holds tables of another program");
  }
  if (!LayoutMatches(db)) return Fail(OpenStatus::Unusable, "its kv table has another layout");
  return Attempt{OpenStatus::Ok, {}, nullptr};
}

int Prepare(sqlite3* db, const char* sql, sqlite3_stmt** stmt) {
  return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
}

Attempt TryOpen(const std::string& path) {
  auto database = std::make_unique<Database>();
  int rc = sqlite3_open_v2(path.c_str(), &database->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    return Fail(OpenStatus::Failed, database->db ? sqlite3_errmsg(database->db) : sqlite3_errstr(rc));
  }
  sqlite3* db = database->db;
  // Until the file is accepted nothing may change it: a file that gets moved aside keeps the
  // bytes it had. So only reads run first, and closing must not fold a WAL into the file.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  if (sqlite3_db_readonly(db, "main") == 1) return Fail(OpenStatus::Failed, "the file is read-only");

  // The first read of the header is where a file that is not a database shows itself.
  std::vector<std::string> rows;
  rc = QueryColumn(db, "PRAGMA quick_check", rows);
  if (rc != SQLITE_OK) return Fail(Classify(rc), sqlite3_errmsg(db));
  if (rows.empty() || rows[0] != "ok") {
    return Fail(OpenStatus::Unusable,
                "integrity check failed: " + (rows.empty() ? std::string("no result") : rows[0]));
  }
  bool empty = false;
  Attempt schema = CheckSchema(db, empty);
  if (schema.status != OpenStatus::Ok) return schema;

  rows.clear();
  rc = QueryColumn(db, "PRAGMA journal_mode = WAL", rows);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK && empty) rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return Fail(Classify(rc), sqlite3_errmsg(db));
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

  Database& d = *database;
  const std::pair<const char*, sqlite3_stmt**> statements[] = {
      {"SELECT kind, int_value, float_value, text_value FROM kv WHERE key = ?1", &d.select},
      {"INSERT INTO kv (key, kind, int_value, float_value, text_value) VALUES (?1, ?2, ?3, ?4, ?5) "
       "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, int_value = excluded.int_value, "
       "float_value = excluded.float_value, text_value = excluded.text_value",
       &d.upsert},
      {"DELETE FROM kv WHERE key = ?1", &d.deleteOne},
      {"DELETE FROM kv", &d.deleteAll},
      // IMMEDIATE takes the write lock up front, so a locked file fails before any work is done.
      {"BEGIN IMMEDIATE", &d.begin},
      {"COMMIT", &d.commit},
      {"ROLLBACK", &d.rollback},
  };
  for (const auto& [sql, stmt] : statements) {
    rc = Prepare(db, sql, stmt);
    if (rc != SQLITE_OK) return Fail(Classify(rc), sqlite3_errmsg(db));
  }
  return Attempt{OpenStatus::Ok, {}, std::move(database)};
}

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// rename() that refuses to replace an existing file.
int RenameNoReplace(const std::string& from, const std::string& to) {
#ifndef __EMSCRIPTEN__  // the browser's file system has no renameat2: the check below serves
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
#endif
  // The file system cannot rename atomically without replacing: check first instead.
  if (Exists(to)) {
    errno = EEXIST;
    return -1;
  }
  return std::rename(from.c_str(), to.c_str());
}

// Moves the file and its companions to "<path>.corrupt-<n>" with the lowest n that is free for
// all of them.
bool MoveAside(const std::string& path, std::string& aside, std::string* error) {
  for (int n = 1; n < 100000; ++n) {
    const std::string target = path + ".corrupt-" + std::to_string(n);
    bool taken = Exists(target);
    for (const char* suffix : kCompanionSuffixes) taken = taken || Exists(target + suffix);
    if (taken) continue;
    if (RenameNoReplace(path, target) != 0) {
      if (errno == EEXIST) continue;
      if (error) *error = std::strerror(errno);
      return false;
    }
    for (const char* suffix : kCompanionSuffixes) {
      if (Exists(path + suffix) && RenameNoReplace(path + suffix, target + suffix) != 0) {
        if (error)
          *error =
              "moved the file to '" + target + "' but not its " + suffix + " file: " + std::strerror(errno);
        return false;
      }
    }
    aside = target;
    return true;
  }
  if (error) *error = "no free name to move it to";
  return false;
}

void BindKey(sqlite3_stmt* stmt, const std::string& key) {
  // The key outlives the statement's step, so SQLite need not copy it.
  sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// Steps a statement that returns no rows and readies it for the next use.
int Run(sqlite3_stmt* stmt) {
  int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  return rc;
}

// Folds the write-ahead log back into the database file on a thread and a connection of its own.
// A commit only appends to the log, with no fsync (synchronous=NORMAL); the fsync of the whole
// file comes with the checkpoint, which SQLite would otherwise run inside the commit that fills
// the log (several milliseconds on the frame that saves). The store's own connection checkpoints
// no more; its commit hook wakes this thread once the log holds kCheckpointPages pages, and a
// passive checkpoint copies what no reader still needs while the game goes on writing.
class Checkpointer {
 public:
  static constexpr int kCheckpointPages = 1000;  // SQLite's own default threshold

  // Null where threads or a second connection are not to be had: SQLite then checkpoints in the
  // commit, as it does by default.
  static std::unique_ptr<Checkpointer> Start(sqlite3* owner, const std::string& path) {
#ifdef __EMSCRIPTEN__
    (void)owner;
    (void)path;
    return nullptr;
#else
    if (sqlite3_threadsafe() == 0) return nullptr;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) !=
        SQLITE_OK) {
      sqlite3_close_v2(db);
      return nullptr;
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // A connection learns that the file is in WAL mode from its first read; until then it would
    // take every checkpoint for a no-op.
    if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
      sqlite3_close_v2(db);
      return nullptr;
    }
    auto c = std::unique_ptr<Checkpointer>(new Checkpointer(db));
    try {
      c->thread_ = std::thread([raw = c.get()] { raw->Run(); });
    } catch (const std::system_error&) {
      return nullptr;
    }
    sqlite3_wal_autocheckpoint(owner, 0);
    sqlite3_wal_hook(
        owner,
        [](void* self, sqlite3*, const char*, int pages) {
          if (pages >= kCheckpointPages) static_cast<Checkpointer*>(self)->Wake();
          return SQLITE_OK;
        },
        c.get());
    c->owner_ = owner;
    return c;
#endif
  }
  ~Checkpointer() {
    if (owner_) sqlite3_wal_hook(owner_, nullptr, nullptr);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
    sqlite3_close_v2(db_);
  }
  Checkpointer(const Checkpointer&) = delete;
  Checkpointer& operator=(const Checkpointer&) = delete;

 private:
  explicit Checkpointer(sqlite3* db) : db_(db) {}
  void Wake() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      due_ = true;
    }
    wake_.notify_one();
  }
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return due_ || stop_; });
      if (stop_) return;
      due_ = false;
      lock.unlock();
      // A failure (the file busy, a full disk) leaves the log as it is; the next wake tries again.
      sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
      lock.lock();
    }
  }

  sqlite3* db_ = nullptr;
  sqlite3* owner_ = nullptr;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool due_ = false;
  bool stop_ = false;
};

}  // namespace

struct KeyValueStore::Impl {
  std::string path;
  std::unique_ptr<Database> database;
  // Every key written since the store opened, and the pending ones in the order they were first
  // changed: both keep their storage between commits.
  std::unordered_map<std::string, Slot> slots;
  std::vector<std::pair<const std::string*, Slot*>> pending;
  bool deleteAllPending = false;
  std::string lastWarning;
  std::string lastError;
  bool failing = false;  // inside a run of failures that has been logged already
  uint64_t commits = 0;
  std::unique_ptr<Checkpointer> checkpointer;  // after `database`: gone before it closes

  void ReportError(const char* what) {
    lastError = "Save store '" + path + "': " + what + " failed: " + sqlite3_errmsg(database->db);
    if (!failing) spdlog::error("{}", lastError);
    failing = true;
  }

  // The stored row for a key, read through the prepared select; columns are valid while it lives.
  class Row {
   public:
    Row(Impl& owner, const std::string& key) : stmt(owner.database->select) {
      BindKey(stmt, key);
      rc = sqlite3_step(stmt);
      if (rc != SQLITE_ROW && rc != SQLITE_DONE) owner.ReportError("read");
    }
    ~Row() {
      sqlite3_reset(stmt);
      sqlite3_clear_bindings(stmt);
    }
    Row(const Row&) = delete;
    Row& operator=(const Row&) = delete;
    bool Found() const { return rc == SQLITE_ROW; }
    bool Holds(Kind kind) const { return Found() && sqlite3_column_int(stmt, 0) == kind; }
    sqlite3_stmt* stmt;

   private:
    int rc;
  };

  // The buffered change for a key, or null when the file (or a pending delete-all) decides.
  const Slot* Buffered(const std::string& key) const {
    auto it = slots.find(key);
    return it == slots.end() || !it->second.pending ? nullptr : &it->second;
  }

  // The key's slot, marked pending as `what`; the caller fills in the value.
  Slot& Change(const std::string& key, Slot::What what) {
    auto it = slots.find(key);
    if (it == slots.end()) it = slots.try_emplace(key).first;
    Slot& slot = it->second;
    if (!slot.pending) {
      slot.pending = true;
      pending.emplace_back(&it->first, &slot);
    }
    slot.what = what;
    return slot;
  }

  // Forgets every buffered change; the slots stay for the keys' next writes.
  void ClearPending() {
    for (auto& entry : pending) entry.second->pending = false;
    pending.clear();
  }

  // One getter's lookup: the buffered change, else nothing after a pending delete-all, else the
  // file's row when it holds `kind`, its value taken by `fromRow`; the default otherwise.
  template <class T, class FromRow>
  T Read(const std::string& key, const T& defaultValue, Kind kind, FromRow fromRow) {
    if (const Slot* p = Buffered(key)) {
      if constexpr (std::is_same_v<T, int>)
        return p->what == Slot::What::Int ? p->i : defaultValue;
      else if constexpr (std::is_same_v<T, float>)
        return p->what == Slot::What::Float ? p->f : defaultValue;
      else
        return p->what == Slot::What::String ? p->s : defaultValue;
    }
    if (deleteAllPending) return defaultValue;
    Row row(*this, key);
    return row.Holds(kind) ? fromRow(row.stmt) : defaultValue;
  }

  int Write(const std::string& key, const Slot& value) {
    if (value.what == Slot::What::Deleted) {
      BindKey(database->deleteOne, key);
      return Run(database->deleteOne);
    }
    sqlite3_stmt* stmt = database->upsert;
    sqlite3_clear_bindings(stmt);  // the value columns of the other kinds stay NULL
    BindKey(stmt, key);
    if (value.what == Slot::What::Int) {
      sqlite3_bind_int(stmt, 2, kKindInt);
      sqlite3_bind_int64(stmt, 3, value.i);
    } else if (value.what == Slot::What::Float) {
      sqlite3_bind_int(stmt, 2, kKindFloat);
      sqlite3_bind_double(stmt, 4, value.f);  // NaN is stored as NULL and read back as NaN
    } else {
      sqlite3_bind_int(stmt, 2, kKindString);
      sqlite3_bind_text64(stmt, 5, value.s.data(), value.s.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
    return Run(stmt);
  }
};

std::unique_ptr<KeyValueStore> KeyValueStore::Open(const std::string& filePath, std::string* error) {
  auto fail = [&](const std::string& text) {
    spdlog::error("{}", text);
    if (error) *error = text;
    return std::unique_ptr<KeyValueStore>();
  };

  const std::filesystem::path parent = std::filesystem::path(filePath).parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) {
      return fail("Cannot create the folder of save store '" + filePath + "': " + ec.message());
    }
  }

  std::string warning;
  Attempt attempt = TryOpen(filePath);
  if (attempt.status == OpenStatus::Unusable) {
    attempt.database.reset();  // release the file before moving it
    std::string aside;
    std::string why;
    if (!MoveAside(filePath, aside, &why)) {
      return fail("Save store '" + filePath + "' is not usable (" + attempt.reason +
                  ") and could not be moved aside: " + why);
    }
    warning = "Save store '" + filePath + "' was not usable (" + attempt.reason + "); moved it to '" + aside +
              "' and started a fresh store";
    attempt = TryOpen(filePath);
    if (attempt.status != OpenStatus::Ok) {
      return fail(warning + ", but the fresh store cannot be opened: " + attempt.reason);
    }
  }
  if (attempt.status != OpenStatus::Ok) {
    return fail("Cannot open save store '" + filePath + "': " + attempt.reason);
  }

  if (!warning.empty()) spdlog::warn("{}", warning);
  auto impl = std::make_unique<Impl>();
  impl->path = filePath;
  impl->database = std::move(attempt.database);
  impl->lastWarning = std::move(warning);
  impl->checkpointer = Checkpointer::Start(impl->database->db, filePath);
  return std::unique_ptr<KeyValueStore>(new KeyValueStore(std::move(impl)));
}

KeyValueStore::KeyValueStore(std::unique_ptr<Impl> impl) : impl(std::move(impl)) {}

KeyValueStore::~KeyValueStore() {
  if (hasPendingChanges()) Commit();
}

void KeyValueStore::SetInt(const std::string& key, int value) {
  impl->Change(key, Slot::What::Int).i = value;
}

void KeyValueStore::SetFloat(const std::string& key, float value) {
  impl->Change(key, Slot::What::Float).f = value;
}

void KeyValueStore::SetString(const std::string& key, std::string_view value) {
  impl->Change(key, Slot::What::String).s.assign(value);
}

int KeyValueStore::GetInt(const std::string& key, int defaultValue) const {
  return impl->Read<int>(key, defaultValue, kKindInt, [&](sqlite3_stmt* row) {
    const sqlite3_int64 value = sqlite3_column_int64(row, 1);
    return value < INT_MIN || value > INT_MAX ? defaultValue : static_cast<int>(value);
  });
}

float KeyValueStore::GetFloat(const std::string& key, float defaultValue) const {
  return impl->Read<float>(key, defaultValue, kKindFloat, [](sqlite3_stmt* row) {
    if (sqlite3_column_type(row, 2) == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(sqlite3_column_double(row, 2));
  });
}

std::string KeyValueStore::GetString(const std::string& key, const std::string& defaultValue) const {
  return impl->Read<std::string>(key, defaultValue, kKindString, [&](sqlite3_stmt* row) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 3));
    if (!text) return defaultValue;
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(row, 3)));
  });
}

bool KeyValueStore::HasKey(const std::string& key) const {
  if (const Slot* p = impl->Buffered(key)) return p->what != Slot::What::Deleted;
  if (impl->deleteAllPending) return false;
  return Impl::Row(*impl, key).Found();
}

void KeyValueStore::DeleteKey(const std::string& key) {
  // After a pending delete-all the key is gone from the file anyway; forgetting its buffered
  // write is enough.
  if (!impl->deleteAllPending) {
    impl->Change(key, Slot::What::Deleted);
    return;
  }
  auto it = impl->slots.find(key);
  if (it == impl->slots.end() || !it->second.pending) return;
  it->second.pending = false;
  std::erase_if(impl->pending, [&](const auto& entry) { return entry.second == &it->second; });
}

void KeyValueStore::DeleteAll() {
  impl->ClearPending();
  impl->deleteAllPending = true;
}

bool KeyValueStore::Commit() {
  Impl& s = *impl;
  if (!hasPendingChanges()) return true;
  Database& d = *s.database;
  auto abort = [&](const char* what) {
    s.ReportError(what);  // before the rollback replaces SQLite's error message
    if (!sqlite3_get_autocommit(d.db)) Run(d.rollback);
    return false;
  };
  if (Run(d.begin) != SQLITE_DONE) return abort("commit");
  if (s.deleteAllPending && Run(d.deleteAll) != SQLITE_DONE) return abort("commit");
  for (const auto& [key, slot] : s.pending) {
    if (s.Write(*key, *slot) != SQLITE_DONE) return abort("commit");
  }
  if (Run(d.commit) != SQLITE_DONE) return abort("commit");
  s.ClearPending();
  s.deleteAllPending = false;
  ++s.commits;
  s.lastError.clear();
#ifdef __EMSCRIPTEN__
  // In a browser the file lives in memory: the page copies it to lasting storage after each commit.
  EM_ASM({
    if (Module.onStoreCommit) Module.onStoreCommit();
  });
#endif
  if (s.failing) spdlog::info("Save store '{}': commits work again", s.path);
  s.failing = false;
  return true;
}

uint64_t KeyValueStore::commitCount() const { return impl->commits; }

bool KeyValueStore::hasPendingChanges() const { return impl->deleteAllPending || !impl->pending.empty(); }

const std::string& KeyValueStore::filePath() const { return impl->path; }
const std::string& KeyValueStore::lastWarning() const { return impl->lastWarning; }
const std::string& KeyValueStore::lastError() const { return impl->lastError; }

}  // namespace engine

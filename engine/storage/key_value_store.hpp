#pragma once
// Persistent key-value store: integer, float and string values under string keys, kept in one
// SQLite file.
//
// Guarantees. Writes are buffered in memory and every read sees them at once. Commit() writes all
// pending changes in one transaction, so after a crash or a kill the file holds exactly the state
// of some completed Commit(): writes made after the last Commit() are lost, never half-written.
// The file runs in WAL journal mode with synchronous=NORMAL: a commit that returned survives the
// process being killed (the data is in the write-ahead log in the OS cache); a power cut may lose
// the last commits but still leaves a consistent file. A Commit() with nothing pending runs no SQL
// at all, so the engine calls it every frame. A commit only appends to the write-ahead log; the
// log is folded back into the file (the one fsync) on a background thread with its own
// connection, so no commit waits for the disk. Keys and values are always bound as statement
// parameters, never spliced into SQL, so any byte string is a valid key. Destroying the store
// commits what is still pending.
//
// One slot per key. A key holds one value with a type tag; setting a value of another type under
// the same key replaces it. A getter whose type does not match the stored tag returns its default,
// as it does for an absent key; HasKey() is true for a key of any type. (The save layer prefixes
// every key with its type's name, so its int, float and string keys never collide.) Floats are
// kept as SQLite REAL: every float round-trips exactly, NaN included, except that the sign of a
// zero is not kept.
//
// Opening. Parent folders are created. A file that is not a usable store (not SQLite, truncated,
// failing the quick integrity check, or a database with other tables or another layout of ours)
// is moved aside to "<file>.corrupt-<n>" with the lowest free n (never deleting or overwriting a
// file; its -wal/-shm/-journal companions move with it so they cannot replay into the fresh
// file), one warning is logged and returned, and the store starts empty. A file that cannot be
// opened at all (a folder in the way, no permission, read-only, locked) is left alone and Open()
// fails with a message instead.
//
// Data. Table kv(key TEXT PRIMARY KEY, kind INTEGER, int_value INTEGER, float_value REAL,
// text_value TEXT) WITHOUT ROWID, kind 0 int, 1 float, 2 string. In memory: a hash map from every
// key written since opening to its slot (a pending value, a pending delete, or nothing pending once
// committed: the slot stays, so writing the key again reuses its storage), the pending slots in a
// list, and a flag for a pending delete-all that runs before the list's writes; DeleteAll() empties
// the list, so writes after it in the same frame land after it. Reads look at the pending slots,
// then (unless a delete-all is pending) at the file through a prepared statement.
//
// Not thread-safe: use it from one thread.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class KeyValueStore {
 public:
  // Opens or creates the store at `filePath`. On failure returns null, writes the reason to
  // `error` (if given) and logs it as an error; on success leaves `error` alone. A file moved
  // aside is not a failure: the store opens and lastWarning() says what happened.
  static std::unique_ptr<KeyValueStore> Open(const std::string& filePath, std::string* error = nullptr);
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, std::string_view value);
  int GetInt(const std::string& key, int defaultValue = 0) const;
  float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
  std::string GetString(const std::string& key, const std::string& defaultValue = {}) const;
  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();

  // Writes every pending change in one transaction. Returns false when the transaction failed
  // (disk full, file locked by another process, I/O error): the pending changes are kept for the
  // next call and lastError() says why. The error is logged once per run of failures.
  bool Commit();
  bool hasPendingChanges() const;
  // Commits that wrote something since the store opened (a benchmark tells its saving frames by it).
  uint64_t commitCount() const;

  const std::string& filePath() const;
  // The warning from opening (a file moved aside), empty when the file opened cleanly.
  const std::string& lastWarning() const;
  // Why the last Commit() or read failed, empty after a successful Commit().
  const std::string& lastError() const;

 private:
  struct Impl;
  explicit KeyValueStore(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl;
};

}  // namespace engine

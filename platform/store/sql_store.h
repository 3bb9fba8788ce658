// The store's SQLite side, shared by the writer (sql_store.cpp) and the opener
// (prefs_open.cpp). Not for use outside platform/store.
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <memory>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>

#include "platform/store/prefs_store.h"

namespace cy::store {

using Value = std::variant<int, float>;

struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
using Cache = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

// Bumped only with a migration; a file of a higher version belongs to a newer game.
constexpr int kSchemaVersion = 1;
// How long a write waits for another process's lock before it counts as failed.
constexpr int kBusyTimeoutMs = 250;

// What the player reads after "progress could not be saved: ".
std::string playerReason(int rc);

// Where a store's changes go.
enum class Mode {
    File,      // the SQLite file
    ReadOnly,  // the file was read; nothing is written to it
    Memory,    // memory only: no file could be used (the player was told)
    Scratch,   // memory only by design (tests, :memory:)
};

class SqlStore final : public PrefsStore {
public:
    SqlStore(Mode mode, PrefsStore::Warn warn, PrefsStore::Warn tell, sqlite3* db, Cache cache);
    ~SqlStore() override;

    // Prepares the statements and turns on WAL; SQLite's result code.
    int start();
    // Changes the file does not have yet (salvaged keys after a fresh start on a full disk).
    void keepUnsaved(const Cache& values);
    // A memory-only store that could not open its file tries again with this now and then; a
    // store it gives that holds no keys yet (so nobody's progress is written over) is taken over.
    using Reopen = std::function<std::unique_ptr<SqlStore>()>;
    void retryOpenWith(Reopen reopen) { reopen_ = std::move(reopen); }

    int getInt(std::string_view key) const override { return read<int>(key); }
    float getFloat(std::string_view key) const override { return read<float>(key); }
    bool hasKey(std::string_view key) const override { return cache_.find(key) != cache_.end(); }
    std::size_t size() const override { return cache_.size(); }

    bool setInt(std::string_view key, int value) override { return put(key, value); }
    bool setFloat(std::string_view key, float value) override { return put(key, value); }
    bool deleteKey(std::string_view key) override;
    bool deleteAll() override;
    bool flush() override;
    bool retryPending() override;
    std::size_t unsavedChanges() const override { return pending_.size() + (clearAll_ ? 1 : 0); }
    bool saving() const override { return mode_ == Mode::File; }

private:
    template <class T>
    T read(std::string_view key) const {
        auto it = cache_.find(key);
        if (it == cache_.end()) return T{};
        const T* v = std::get_if<T>(&it->second);
        return v ? *v : T{};
    }

    bool put(std::string_view key, Value v);
    // One change for the file: nullopt deletes the key.
    bool change(std::string_view key, std::optional<Value> v);
    int stepOnce(sqlite3_stmt* s);
    bool writePending(bool now);
    int writePendingTransaction();
    void failed(int rc, const std::string& what);
    void takeOver(SqlStore& fresh);
    bool remind();
    void recovered();

    Mode mode_;
    PrefsStore::Warn warn_, tell_;
    sqlite3* db_;
    Cache cache_;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    sqlite3_stmt* eraseAll_ = nullptr;

    // Changes waiting for the file, by key (nullopt: delete); clearAll_ erases the file's keys first.
    std::map<std::string, std::optional<Value>, std::less<>> pending_;
    bool clearAll_ = false;
    int failure_ = SQLITE_OK;  // what started the wait
    std::chrono::steady_clock::time_point lastTry_{}, lastTold_{};
    Reopen reopen_;
};

}  // namespace cy::store

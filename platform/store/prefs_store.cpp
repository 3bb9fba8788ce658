#include "platform/store/prefs_store.h"

#include <sqlite3.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <ctime>
#include <set>
#include <unordered_map>
#include <utility>
#include <variant>

namespace cy {
namespace {

namespace fs = std::filesystem;

using Value = std::variant<int, float>;

struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
using Cache = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

// Bumped only with a migration; a file with any other version is not ours to read.
constexpr int kSchemaVersion = 1;
// Floats are kept as their bit pattern: SQLite stores a NaN as NULL, and every float
// (NaN, -0.0) must come back exactly as written.
constexpr const char* kCreate =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, is_float INTEGER NOT NULL,"
    " value INTEGER NOT NULL) WITHOUT ROWID;"
    "PRAGMA user_version = 1;"
    "COMMIT;";

class SqlStore final : public PrefsStore {
public:
    SqlStore(Warn warn, sqlite3* db, Cache cache) : warn_(std::move(warn)), db_(db), cache_(std::move(cache)) {}
    ~SqlStore() override {
        for (sqlite3_stmt* s : {upsert_, erase_, eraseAll_}) sqlite3_finalize(s);
        sqlite3_close(db_);
    }

    // Preparing also checks the table has the columns and the key constraint the writes
    // rely on; every later write is a single step of one of these.
    int start() {
        const char* sql[] = {"INSERT INTO prefs(key, is_float, value) VALUES(?1, ?2, ?3) ON CONFLICT(key)"
                             " DO UPDATE SET is_float = excluded.is_float, value = excluded.value",
                             "DELETE FROM prefs WHERE key = ?1", "DELETE FROM prefs"};
        sqlite3_stmt** stmt[] = {&upsert_, &erase_, &eraseAll_};
        int rc = SQLITE_OK;
        for (int i = 0; i < 3 && rc == SQLITE_OK; ++i)
            rc = sqlite3_prepare_v3(db_, sql[i], -1, SQLITE_PREPARE_PERSISTENT, stmt[i], nullptr);
        // WAL + NORMAL: a commit is an append to the WAL, safe from a crash of the game once
        // handed to the OS; the fsync waits for a checkpoint or flush().
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(db_, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        return rc;
    }

    int getInt(std::string_view key) const override { return read<int>(key); }
    float getFloat(std::string_view key) const override { return read<float>(key); }
    bool hasKey(std::string_view key) const override { return cache_.find(key) != cache_.end(); }
    std::size_t size() const override { return cache_.size(); }

    void setInt(std::string_view key, int value) override { put(key, value); }
    void setFloat(std::string_view key, float value) override { put(key, value); }

    void deleteKey(std::string_view key) override {
        if (auto it = cache_.find(key); it != cache_.end()) cache_.erase(it);
        if (!db_) return;
        sqlite3_bind_text(erase_, 1, key.data(), int(key.size()), SQLITE_STATIC);
        step(erase_, "delete", key);
    }

    void deleteAll() override {
        cache_.clear();
        if (db_) step(eraseAll_, "delete", std::nullopt);
    }

    void flush() override {
        // Each commit already reached the OS (safe from a crash of the game) but with
        // synchronous=NORMAL it is not fsynced. A checkpoint fsyncs the WAL before copying
        // it into the database and fsyncs the database after, so everything written so far
        // is on disk. Raising synchronous to FULL would only cover commits made after it.
        if (!db_) return;
        int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
        if (rc != SQLITE_OK) report(rc, "flush", std::nullopt);
    }

private:
    template <class T>
    T read(std::string_view key) const {
        auto it = cache_.find(key);
        if (it == cache_.end()) return T{};
        const T* v = std::get_if<T>(&it->second);
        return v ? *v : T{};
    }

    void put(std::string_view key, Value v) {
        if (auto it = cache_.find(key); it != cache_.end())
            it->second = v;
        else
            cache_.emplace(std::string(key), v);
        if (!db_) return;
        const float* f = std::get_if<float>(&v);
        sqlite3_bind_text(upsert_, 1, key.data(), int(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert_, 2, f ? 1 : 0);
        sqlite3_bind_int(upsert_, 3, f ? std::bit_cast<std::int32_t>(*f) : std::get<int>(v));
        step(upsert_, "save", key);
    }

    // Autocommit: each step is its own transaction, committed to the WAL when it returns.
    void step(sqlite3_stmt* s, const char* what, std::optional<std::string_view> key) {
        int rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc != SQLITE_DONE) report(rc, what, key);
    }

    // The game goes on with the cached value; one message per kind of failure is enough.
    // No key means all of them (deleteAll, flush).
    void report(int rc, const char* what, std::optional<std::string_view> key) {
        if (!warned_.insert(rc & 0xff).second) return;
        std::string target = key ? "'" + std::string(*key) + "'" : std::string("all keys");
        warn_(std::string("prefs: could not ") + what + " " + target + " (" + sqlite3_errmsg(db_) +
              "); values are kept for this session, further errors of this kind are not reported");
    }

    Warn warn_;
    sqlite3* db_;
    Cache cache_;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    sqlite3_stmt* eraseAll_ = nullptr;
    std::set<int> warned_;
};

struct Attempt {
    std::unique_ptr<SqlStore> store;
    std::string error;
    bool broken = false;  // the file is there but its content is not a store we can read
};

// Damaged content means the file is moved aside; anything else (no space, no permission,
// locked by another process) is not the file's fault and it is left alone.
bool isDamage(int rc) {
    rc &= 0xff;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT || rc == SQLITE_ERROR || rc == SQLITE_FORMAT;
}

// Runs one statement, handing each row to `row` (false stops with SQLITE_FORMAT).
template <class Row>
int query(sqlite3* db, const char* sql, Row&& row, std::string& error) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    if (rc == SQLITE_OK)
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            if (!row(s)) {
                rc = SQLITE_FORMAT;
                break;
            }
    if (rc != SQLITE_DONE && rc != SQLITE_FORMAT) error = sqlite3_errmsg(db);
    sqlite3_finalize(s);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

Attempt tryOpen(const fs::path& file, const PrefsStore::Warn& warn) {
    Attempt a;
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    if (ec) {
        a.error = "cannot create folder " + file.parent_path().string() + ": " + ec.message();
        return a;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::string err;
    auto fail = [&](const std::string& why) {
        a.broken = isDamage(rc);
        a.error = err.empty() ? why : why + ": " + err;
        sqlite3_close(db);
        return std::move(a);
    };
    if (rc != SQLITE_OK) {
        err = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        return fail("cannot open");
    }
    // Until the file has passed every check nothing may write to it: closing must not
    // checkpoint or delete its WAL, so a broken file is moved aside as found.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    std::string check;
    rc = query(db, "PRAGMA quick_check(1)", [&](sqlite3_stmt* s) {
        check = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        return check == "ok";
    }, err);
    if (rc == SQLITE_FORMAT) {
        for (char& c : check) c = c == '\n' ? ' ' : c;
        return fail("integrity check failed: " + check);
    }
    if (rc != SQLITE_OK) return fail("unreadable");

    int version = -1, tables = -1;
    rc = query(db, "SELECT (SELECT user_version FROM pragma_user_version), count(*) FROM sqlite_schema",
               [&](sqlite3_stmt* s) {
                   version = sqlite3_column_int(s, 0);
                   tables = sqlite3_column_int(s, 1);
                   return true;
               }, err);
    if (rc != SQLITE_OK) return fail("unreadable");
    bool fresh = version == 0 && tables == 0;
    if (!fresh && version != kSchemaVersion) {
        rc = SQLITE_FORMAT;
        return fail("not a preferences store (schema version " + std::to_string(version) + ")");
    }
    if (fresh && (rc = sqlite3_exec(db, kCreate, nullptr, nullptr, nullptr)) != SQLITE_OK) {
        err = sqlite3_errmsg(db);
        return fail("cannot create the table");
    }

    Cache cache;
    rc = query(db, "SELECT key, is_float, value FROM prefs", [&](sqlite3_stmt* s) {
        sqlite3_int64 v = sqlite3_column_int64(s, 2);
        int isFloat = sqlite3_column_int(s, 1);
        if (sqlite3_column_type(s, 0) != SQLITE_TEXT || sqlite3_column_type(s, 2) != SQLITE_INTEGER ||
            (isFloat != 0 && isFloat != 1) || v != std::int32_t(v))
            return false;
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), sqlite3_column_bytes(s, 0));
        auto bits = std::int32_t(v);
        cache.emplace(std::move(key), isFloat ? Value(std::bit_cast<float>(bits)) : Value(int(bits)));
        return true;
    }, err);
    if (rc == SQLITE_FORMAT) return fail("unexpected row in the prefs table");
    if (rc != SQLITE_OK) return fail("cannot load");

    auto store = std::make_unique<SqlStore>(warn, db, std::move(cache));
    if ((rc = store->start()) != SQLITE_OK) {
        a.broken = isDamage(rc);
        a.error = "cannot start: " + std::string(sqlite3_errmsg(db));
        return a;  // the store closes the connection
    }
    a.store = std::move(store);
    return a;
}

std::string timestamp() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Moves the file and its -wal/-shm/-journal siblings aside. A WAL left behind would be replayed
// into the fresh store, so every sibling must go or the move counts as failed.
bool moveAside(const fs::path& file, const fs::path& aside, std::string& error) {
    std::error_code ec;
    fs::rename(file, aside, ec);
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        if (ec) break;
        fs::path from = file, to = aside;
        from += suffix;
        to += suffix;
        fs::rename(from, to, ec);
        if (ec == std::errc::no_such_file_or_directory) ec.clear();
    }
    if (ec) error = ec.message();
    return !ec;
}

}  // namespace

std::unique_ptr<PrefsStore> PrefsStore::open(const fs::path& file, Warn warn) {
    if (!warn) warn = [](const std::string& m) { std::fprintf(stderr, "%s\n", m.c_str()); };
    Attempt a = tryOpen(file, warn);
    if (a.store) return std::move(a.store);

    std::string reason = a.error;
    if (a.broken) {
        fs::path aside = file;
        aside += ".broken-" + timestamp();
        std::error_code ec;
        for (int n = 2; fs::exists(aside, ec); ++n) {
            aside = file;
            aside += ".broken-" + timestamp() + "-" + std::to_string(n);
        }
        std::string moveError;
        if (moveAside(file, aside, moveError)) {
            Attempt fresh = tryOpen(file, warn);
            if (fresh.store) {
                warn("prefs: could not read " + file.string() + " (" + reason + "); moved it to " + aside.string() +
                     " and started a fresh store");
                return std::move(fresh.store);
            }
            reason += "; moved it to " + aside.string() + " but a fresh store failed too: " + fresh.error;
        } else {
            reason += "; could not move it aside to " + aside.string() + ": " + moveError;
        }
    }
    warn("prefs: cannot use " + file.string() + " (" + reason +
         "); preferences are kept in memory only and will be lost on exit");
    return std::make_unique<SqlStore>(std::move(warn), nullptr, Cache{});
}

std::unique_ptr<PrefsStore> PrefsStore::inMemory() {
    return std::make_unique<SqlStore>([](const std::string&) {}, nullptr, Cache{});
}

}  // namespace cy

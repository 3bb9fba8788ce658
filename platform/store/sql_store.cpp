#include "platform/store/sql_store.h"

#include <bit>

namespace cy::store {

namespace {

constexpr auto kRetryEvery = std::chrono::seconds(1);
// A store that could not be opened at all is tried again this often.
constexpr auto kReopenEvery = std::chrono::seconds(2);
// While writes keep failing, a new one reminds the player this often at most.
constexpr auto kRemindEvery = std::chrono::seconds(30);

// Floats are kept as their bit pattern: SQLite stores a NaN as NULL, and every float
// (NaN, -0.0) must come back exactly as written.
void bindValue(sqlite3_stmt* s, const Value& v) {
    const float* f = std::get_if<float>(&v);
    sqlite3_bind_int(s, 2, f ? 1 : 0);
    sqlite3_bind_int(s, 3, f ? std::bit_cast<std::int32_t>(*f) : std::get<int>(v));
}

}  // namespace

std::string playerReason(int rc) {
    switch (rc & 0xff) {
        case SQLITE_FULL: return "disk full";
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return "the save file is in use by another program";
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH: return "the save folder is read-only";
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB: return "the save file is damaged";
        case SQLITE_IOERR: return "a disk error";
        case SQLITE_CANTOPEN: return "the save file cannot be opened";
        default: return std::string("an unexpected error (") + sqlite3_errstr(rc) + ")";
    }
}

SqlStore::SqlStore(Mode mode, PrefsStore::Warn warn, PrefsStore::Warn tell, sqlite3* db, Cache cache)
    : mode_(mode), warn_(std::move(warn)), tell_(std::move(tell)), db_(db), cache_(std::move(cache)) {
    if (!warn_) warn_ = [](const std::string&) {};
    if (!tell_) tell_ = [](const std::string&) {};
}

SqlStore::~SqlStore() {
    if (mode_ == Mode::File && !writePending(true))
        warn_("prefs: " + std::to_string(unsavedChanges()) + " changes could not be saved before closing (" +
              sqlite3_errmsg(db_) + ")");
    for (sqlite3_stmt* s : {upsert_, erase_, eraseAll_}) sqlite3_finalize(s);
    sqlite3_close(db_);
}

// Preparing also checks the table has the columns and the key constraint the writes
// rely on; every later write is a single step of one of these.
int SqlStore::start() {
    const char* upsert = "INSERT INTO prefs(key, is_float, value) VALUES(?1, ?2, ?3) ON CONFLICT(key)"
                         " DO UPDATE SET is_float = excluded.is_float, value = excluded.value";
    const char* sql[] = {upsert, "DELETE FROM prefs WHERE key = ?1", "DELETE FROM prefs"};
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

void SqlStore::keepUnsaved(const Cache& values) {
    if (values.empty()) return;
    for (const auto& [k, v] : values) {
        cache_.insert_or_assign(k, v);
        pending_.insert_or_assign(k, v);
    }
    if (int rc = writePendingTransaction(); rc != SQLITE_OK) {
        failed(rc, "save the recovered keys");
        return;
    }
    pending_.clear();
}

bool SqlStore::put(std::string_view key, Value v) {
    if (auto it = cache_.find(key); it != cache_.end())
        it->second = v;
    else
        cache_.emplace(std::string(key), v);
    return change(key, v);
}

bool SqlStore::deleteKey(std::string_view key) {
    if (auto it = cache_.find(key); it != cache_.end()) cache_.erase(it);
    return change(key, std::nullopt);
}

bool SqlStore::deleteAll() {
    cache_.clear();
    if (mode_ != Mode::File) return mode_ == Mode::Scratch;
    bool waiting = !pending_.empty() || clearAll_;
    pending_.clear();
    if (waiting) {
        clearAll_ = true;
        return writePending(false) || remind();
    }
    int rc = stepOnce(eraseAll_);
    if (rc != SQLITE_DONE) rc = stepOnce(eraseAll_);  // once more, after the busy timeout the first one waited
    if (rc == SQLITE_DONE) return true;
    clearAll_ = true;
    failed(rc, "delete all keys");
    return false;
}

// Straight to the file while nothing waits; once something does, changes join the wait so
// they land in order.
bool SqlStore::change(std::string_view key, std::optional<Value> v) {
    if (mode_ != Mode::File) return mode_ == Mode::Scratch;
    if (!pending_.empty() || clearAll_) {
        pending_.insert_or_assign(std::string(key), std::move(v));
        return writePending(false) || remind();
    }
    sqlite3_stmt* s = v ? upsert_ : erase_;
    sqlite3_bind_text(s, 1, key.data(), int(key.size()), SQLITE_STATIC);
    if (v) bindValue(s, *v);
    int rc = stepOnce(s);
    if (rc != SQLITE_DONE) rc = stepOnce(s);  // once more, after the busy timeout the first one waited
    if (rc == SQLITE_DONE) return true;
    pending_.insert_or_assign(std::string(key), std::move(v));
    failed(rc, "save '" + std::string(key) + "'");
    return false;
}

// Autocommit: each step is its own transaction, committed to the WAL when it returns.
int SqlStore::stepOnce(sqlite3_stmt* s) {
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    return rc == SQLITE_DONE ? rc : sqlite3_extended_errcode(db_);
}

bool SqlStore::retryPending() {
    if (mode_ == Mode::File || mode_ == Mode::Scratch) return writePending(false);
    if (mode_ == Mode::ReadOnly || !reopen_) return false;  // nothing of this session reaches a file
    auto t = std::chrono::steady_clock::now();
    if (t - lastTry_ < kReopenEvery) return false;
    lastTry_ = t;
    std::unique_ptr<SqlStore> fresh = reopen_();
    if (!fresh) return false;
    reopen_ = nullptr;
    if (fresh->size() > 0) {
        warn_("prefs: the store file can be opened now but holds progress of another run; it is not written over");
        return false;
    }
    takeOver(*fresh);
    return unsavedChanges() == 0;
}

// The fresh file gets everything this session holds.
void SqlStore::takeOver(SqlStore& fresh) {
    std::swap(db_, fresh.db_);
    std::swap(upsert_, fresh.upsert_);
    std::swap(erase_, fresh.erase_);
    std::swap(eraseAll_, fresh.eraseAll_);
    fresh.mode_ = Mode::Scratch;
    mode_ = Mode::File;
    for (const auto& [k, v] : cache_) pending_.insert_or_assign(k, v);
    if (int rc = writePendingTransaction(); rc != SQLITE_OK) {
        failed(rc, "save into the store file");
        return;
    }
    recovered();
}

// `now` ignores the once-a-second limit and waits the busy timeout (closing, flush).
bool SqlStore::writePending(bool now) {
    if (pending_.empty() && !clearAll_) return true;
    if (mode_ != Mode::File) return false;
    auto t = std::chrono::steady_clock::now();
    if (!now && t - lastTry_ < kRetryEvery) return false;
    lastTry_ = t;
    // A retry from the frame loop must not stall the game on a lock someone holds.
    if (!now) sqlite3_busy_timeout(db_, 0);
    int rc = writePendingTransaction();
    if (!now) sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    if (rc != SQLITE_OK) return false;
    recovered();
    return true;
}

int SqlStore::writePendingTransaction() {
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK && clearAll_ && stepOnce(eraseAll_) != SQLITE_DONE) rc = sqlite3_extended_errcode(db_);
    for (auto it = pending_.begin(); rc == SQLITE_OK && it != pending_.end(); ++it) {
        sqlite3_stmt* s = it->second ? upsert_ : erase_;
        sqlite3_bind_text(s, 1, it->first.data(), int(it->first.size()), SQLITE_STATIC);
        if (it->second) bindValue(s, *it->second);
        if (stepOnce(s) != SQLITE_DONE) rc = sqlite3_extended_errcode(db_);
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc;
}

void SqlStore::failed(int rc, const std::string& what) {
    failure_ = rc;
    lastTry_ = lastTold_ = std::chrono::steady_clock::now();
    warn_("prefs: could not " + what + " (" + sqlite3_errstr(rc) + "); changes are kept in memory and saved" +
          " as soon as the file takes them");
    tell_("progress could not be saved: " + playerReason(rc));
}

// Always false: the change still waits.
bool SqlStore::remind() {
    auto now = std::chrono::steady_clock::now();
    if (now - lastTold_ < kRemindEvery) return false;
    lastTold_ = now;
    tell_("progress could not be saved: " + playerReason(failure_));
    return false;
}

void SqlStore::recovered() {
    std::size_t n = pending_.size() + (clearAll_ ? 1 : 0);
    pending_.clear();
    clearAll_ = false;
    warn_("prefs: the " + std::to_string(n) + " changes kept in memory are saved now");
    tell_("progress saved");
}

bool SqlStore::flush() {
    if (mode_ != Mode::File) return mode_ == Mode::Scratch;
    if (!writePending(true)) return false;
    // Each commit already reached the OS (safe from a crash of the game) but with
    // synchronous=NORMAL it is not fsynced. A checkpoint fsyncs the WAL before copying
    // it into the database and fsyncs the database after, so everything written so far
    // is on disk. Raising synchronous to FULL would only cover commits made after it.
    int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
    if (rc == SQLITE_OK) return true;
    warn_(std::string("prefs: could not flush to disk (") + sqlite3_errmsg(db_) + ")");
    return false;
}

}  // namespace cy::store

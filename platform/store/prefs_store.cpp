// Opening the store: checks, salvage of a damaged file, read-only folders.
#include "platform/store/prefs_store.h"

#include <unistd.h>

#include <bit>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>

#include "platform/store/sql_store.h"

namespace cy {
namespace {

namespace fs = std::filesystem;
using namespace store;

constexpr const char* kCreate =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, is_float INTEGER NOT NULL,"
    " value INTEGER NOT NULL) WITHOUT ROWID;"
    "PRAGMA user_version = 1;"
    "COMMIT;";

enum class Verdict { Ok, Damaged, Newer, Failed };

struct Attempt {
    Verdict verdict = Verdict::Failed;
    std::unique_ptr<SqlStore> store;
    std::string error;
    int rc = SQLITE_OK;
    bool readOnly = false;
    int version = 0;
    bool prefsTable = false;  // a real table of that name, so reading it runs nothing else
    // What a damaged file still held.
    Cache rows;
    std::set<std::string> dropped;  // keys of rows that are not valid
    bool unreadable = false;        // part of the table could not be read at all
};

// Damaged content means the file is salvaged and moved aside; anything else (no space, no
// permission, locked by another process) is not the file's fault and it is left alone.
bool isDamage(int rc) {
    rc &= 0xff;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT || rc == SQLITE_ERROR || rc == SQLITE_FORMAT;
}

// Reads the valid rows of the prefs table into `a.rows`; SQLite's result of the scan.
int readRows(sqlite3* db, const char* order, Attempt& a) {
    sqlite3_stmt* s = nullptr;
    std::string sql = std::string("SELECT key, is_float, value FROM prefs") + order;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(s)) == SQLITE_ROW) {
        rc = SQLITE_OK;
        // Types first: reading a value as another type converts it.
        bool typed = sqlite3_column_type(s, 0) == SQLITE_TEXT && sqlite3_column_type(s, 1) == SQLITE_INTEGER &&
                     sqlite3_column_type(s, 2) == SQLITE_INTEGER;
        sqlite3_int64 v = sqlite3_column_int64(s, 2);
        int isFloat = sqlite3_column_int(s, 1);
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        std::string key(text ? text : "", text ? std::size_t(sqlite3_column_bytes(s, 0)) : 0);
        if (!typed || (isFloat != 0 && isFloat != 1) || v != std::int32_t(v)) {
            a.dropped.insert(key);
            continue;
        }
        auto bits = std::int32_t(v);
        a.rows.emplace(std::move(key), isFloat ? Value(std::bit_cast<float>(bits)) : Value(int(bits)));
    }
    if (rc != SQLITE_DONE) rc = sqlite3_extended_errcode(db);
    sqlite3_finalize(s);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Row by row: forwards until a damaged page stops the scan, then backwards from the end
// up to it, so only the rows on damaged pages are lost.
void salvageRows(sqlite3* db, Attempt& a) {
    if (readRows(db, "", a) == SQLITE_OK) return;
    a.unreadable = true;
    readRows(db, " ORDER BY key DESC", a);
}

Attempt& damaged(Attempt& a, sqlite3* db, int rc, std::string why) {
    a.verdict = isDamage(rc) ? Verdict::Damaged : Verdict::Failed;
    a.rc = rc;
    a.error = std::move(why);
    if (a.verdict == Verdict::Damaged && a.prefsTable) salvageRows(db, a);
    return a;
}

// A header that asks for incremental vacuum with no auto-vacuum root page passes the quick
// check but fails the full one once the file has been written: refuse it before writing.
bool headerContradicts(sqlite3* db) {
    const char* name = sqlite3_db_filename(db, "main");
    std::FILE* f = name && *name ? std::fopen(name, "rb") : nullptr;
    if (!f) return false;
    unsigned char h[68] = {};
    bool read = std::fread(h, 1, sizeof h, f) == sizeof h;
    std::fclose(f);
    auto word = [&](int at) { return std::uint32_t(h[at]) << 24 | h[at + 1] << 16 | h[at + 2] << 8 | h[at + 3]; };
    return read && std::memcmp(h, "SQLite format 3", 16) == 0 && word(52) == 0 && word(64) != 0;
}

// Every check a file must pass before anything is written to it; fills the cache.
Attempt& inspect(sqlite3* db, Attempt& a, bool& fresh) {
    int entries = -1;
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db,
                                "SELECT (SELECT user_version FROM pragma_user_version), count(*),"
                                " coalesce(sum(type = 'table' AND name = 'prefs'), 0) FROM sqlite_schema",
                                -1, &s, nullptr);
    if (rc == SQLITE_OK && (rc = sqlite3_step(s)) == SQLITE_ROW) {
        a.version = sqlite3_column_int(s, 0);
        entries = sqlite3_column_int(s, 1);
        a.prefsTable = sqlite3_column_int(s, 2) == 1;
        rc = SQLITE_OK;
    } else {
        rc = sqlite3_extended_errcode(db);
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_OK) return damaged(a, db, rc, std::string("unreadable: ") + sqlite3_errmsg(db));
    if (headerContradicts(db)) return damaged(a, db, SQLITE_CORRUPT, "integrity check failed: a contradictory header");
    if (a.version > kSchemaVersion) {
        a.verdict = Verdict::Newer;
        return a;
    }
    fresh = a.version == 0 && entries == 0;
    if (fresh) return a;
    if (a.version != kSchemaVersion)
        return damaged(a, db, SQLITE_FORMAT, "not a preferences store (schema version " + std::to_string(a.version) + ")");
    // Triggers, views or other tables are none of ours and could change what a write does.
    if (entries != 1 || !a.prefsTable)
        return damaged(a, db, SQLITE_FORMAT, "the file holds more than the prefs table");

    std::string check;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &s, nullptr);
    if (rc == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(s, 0);
        check = t ? reinterpret_cast<const char*>(t) : "";
    } else {
        rc = sqlite3_extended_errcode(db);
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_OK) return damaged(a, db, rc, std::string("unreadable: ") + sqlite3_errmsg(db));
    if (check != "ok") {
        for (char& c : check) c = c == '\n' ? ' ' : c;
        return damaged(a, db, SQLITE_CORRUPT, "integrity check failed: " + check);
    }
    if ((rc = readRows(db, "", a)) != SQLITE_OK) return damaged(a, db, rc, std::string("cannot load: ") + sqlite3_errmsg(db));
    if (!a.dropped.empty()) {
        a.verdict = Verdict::Damaged;
        a.error = std::to_string(a.dropped.size()) + " rows of the prefs table are not valid";
        return a;
    }
    a.verdict = Verdict::Ok;
    return a;
}

// A URI, so that a read-only open can say mode=ro or immutable=1 whatever the path holds.
std::string uriFor(const fs::path& file, const char* query) {
    std::string uri = "file:";
    for (unsigned char c : fs::absolute(file).string()) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_') {
            uri += char(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        }
    }
    return uri + "?" + query;
}

// A folder we may not write to: the store is read, never written, and WAL is not turned on
// (it needs files beside the store). A WAL file left by a crash is read when SQLite can.
Attempt openReadOnly(const fs::path& file, const PrefsStore::Warn& warn, const PrefsStore::Warn& tell) {
    Attempt a;
    a.readOnly = true;
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        a.rc = SQLITE_READONLY;
        a.error = "the folder is read-only and holds no store yet";
        return a;
    }
    for (const char* query : {"mode=ro", "immutable=1"}) {
        sqlite3* db = nullptr;
        a = Attempt{};
        a.readOnly = true;
        int rc = sqlite3_open_v2(uriFor(file, query).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        bool fresh = false;
        if (rc == SQLITE_OK) {
            inspect(db, a, fresh);
            if (fresh) a.verdict = Verdict::Ok;
        } else {
            a.rc = rc;
            a.error = sqlite3_errstr(rc);
        }
        sqlite3_close(db);
        if (a.verdict == Verdict::Failed && (a.rc & 0xff) == SQLITE_CANTOPEN) continue;
        if (a.verdict == Verdict::Damaged) a.verdict = Verdict::Ok;  // what could be read is all we can have
        if (a.verdict == Verdict::Ok) a.store = std::make_unique<SqlStore>(Mode::ReadOnly, warn, tell, nullptr, a.rows);
        return a;
    }
    return a;
}

// The schema version in the file's header (0 when there is none to read).
int headerVersion(const fs::path& file) {
    unsigned char h[64] = {};
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return 0;
    std::size_t n = std::fread(h, 1, sizeof h, f);
    std::fclose(f);
    if (n < sizeof h || std::memcmp(h, "SQLite format 3", 16) != 0) return 0;
    return int(std::uint32_t(h[60]) << 24 | std::uint32_t(h[61]) << 16 | std::uint32_t(h[62]) << 8 | h[63]);
}

bool writable(const fs::path& file) {
    fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (access(dir.c_str(), W_OK) != 0) return false;
    return access(file.c_str(), F_OK) != 0 || access(file.c_str(), W_OK) == 0;
}

Attempt tryOpen(const fs::path& file, const PrefsStore::Warn& warn, const PrefsStore::Warn& tell) {
    Attempt a;
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    if (ec) {
        a.rc = ec == std::errc::read_only_file_system ? SQLITE_READONLY : SQLITE_CANTOPEN;
        a.error = "cannot create folder " + file.parent_path().string() + ": " + ec.message();
        return a;
    }
    if (fs::exists(file, ec) && !fs::is_regular_file(file, ec)) {
        a.rc = SQLITE_CANTOPEN;
        a.error = "not a regular file";
        return a;
    }
    if (int v = headerVersion(file); v > kSchemaVersion) {
        a.verdict = Verdict::Newer;  // not even opened: SQLite would add files beside it
        a.version = v;
        return a;
    }
    if (!writable(file)) return openReadOnly(file, warn, tell);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        a.rc = rc;
        a.error = std::string("cannot open: ") + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        a.verdict = isDamage(rc) ? Verdict::Damaged : Verdict::Failed;
        sqlite3_close(db);
        return a;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Until the file has passed every check nothing may write to it: closing must not
    // checkpoint or delete its WAL, so a damaged file is moved aside as found.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    bool fresh = false;
    inspect(db, a, fresh);
    if (fresh && (rc = sqlite3_exec(db, kCreate, nullptr, nullptr, nullptr)) != SQLITE_OK) {
        a.verdict = Verdict::Failed;
        a.rc = sqlite3_extended_errcode(db);
        a.error = std::string("cannot create the table: ") + sqlite3_errmsg(db);
    } else if (fresh) {
        a.verdict = Verdict::Ok;
    }
    if (a.verdict != Verdict::Ok) {
        sqlite3_close(db);
        return a;
    }
    auto store = std::make_unique<SqlStore>(Mode::File, warn, tell, db, a.rows);
    if ((rc = store->start()) != SQLITE_OK) {
        a.rc = rc;
        a.error = std::string("cannot start: ") + sqlite3_errmsg(db);
        a.verdict = isDamage(rc) ? Verdict::Damaged : Verdict::Failed;
        return a;  // the store closes the connection; the rows it read stay in `a`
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

fs::path asideName(const fs::path& file) {
    fs::path aside = file;
    aside += ".broken-" + timestamp();
    std::error_code ec;
    for (int n = 2; fs::exists(aside, ec); ++n) {
        aside = file;
        aside += ".broken-" + timestamp() + "-" + std::to_string(n);
    }
    return aside;
}

std::string salvageSummary(const Attempt& a) {
    std::string s = "kept " + std::to_string(a.rows.size()) + " readable keys";
    if (!a.dropped.empty()) s += ", dropped " + std::to_string(a.dropped.size()) + " rows that were not valid";
    if (a.unreadable) s += ", a damaged part of the table could not be read";
    return s;
}

// The readable keys go into a fresh store; the damaged file is kept aside for a look.
std::unique_ptr<PrefsStore> salvage(const fs::path& file, Attempt& a, const PrefsStore::Warn& warn,
                                    const PrefsStore::Warn& tell) {
    bool lost = a.unreadable || !a.dropped.empty() || a.rows.empty();
    tell(lost ? "the save file was damaged: some progress could not be recovered"
              : "the save file was damaged: all progress was recovered");
    fs::path aside = asideName(file);
    std::string moveError;
    std::string what = "prefs: " + file.string() + " was damaged (" + a.error + "); " + salvageSummary(a);
    if (!moveAside(file, aside, moveError)) {
        warn(what + "; could not move it aside to " + aside.string() + " (" + moveError +
             "); progress is kept in memory only and will be lost on exit");
        return std::make_unique<SqlStore>(Mode::Memory, warn, tell, nullptr, a.rows);
    }
    Attempt fresh = tryOpen(file, warn, tell);
    if (!fresh.store) {
        warn(what + "; moved it to " + aside.string() + " but a fresh store failed too (" + fresh.error +
             "); progress is kept in memory only and will be lost on exit");
        return std::make_unique<SqlStore>(Mode::Memory, warn, tell, nullptr, a.rows);
    }
    warn(what + "; the damaged file is kept as " + aside.string());
    fresh.store->keepUnsaved(a.rows);
    return std::move(fresh.store);
}

}  // namespace

std::unique_ptr<PrefsStore> PrefsStore::open(const fs::path& file, Warn warn, Warn tell) {
    if (!warn) warn = [](const std::string& m) { std::fprintf(stderr, "%s\n", m.c_str()); };
    if (!tell) tell = [](const std::string&) {};
    Attempt a = tryOpen(file, warn, tell);
    if (a.store && a.readOnly) {
        warn("prefs: " + file.string() + " is in a folder the game cannot write to; its " +
             std::to_string(a.store->size()) + " keys are read and nothing is saved this session" +
             (a.error.empty() ? "" : " (the file is damaged: " + a.error + "; " + salvageSummary(a) + ")"));
        tell("progress will not be saved: the save folder is read-only");
        return std::move(a.store);
    }
    if (a.store) return std::move(a.store);
    if (a.verdict == Verdict::Damaged) return salvage(file, a, warn, tell);
    if (a.verdict == Verdict::Newer) {
        warn("prefs: " + file.string() + " was saved by a newer version of the game (schema version " +
             std::to_string(a.version) + "); it is left as it is and progress is kept in memory only");
        tell("progress will not be saved: the save file is from a newer version of the game");
        return std::make_unique<SqlStore>(Mode::Memory, std::move(warn), std::move(tell), nullptr, Cache{});
    }
    warn("prefs: cannot use " + file.string() + " (" + a.error +
         "); preferences are kept in memory and saved if the file can be opened later");
    tell("progress will not be saved: " + playerReason(a.rc));
    auto store = std::make_unique<SqlStore>(Mode::Memory, warn, tell, nullptr, Cache{});
    // A full disk or a lock may pass; a damaged or newer file found later is left alone.
    store->retryOpenWith([file, warn, tell]() -> std::unique_ptr<SqlStore> {
        Attempt again = tryOpen(file, warn, tell);
        return again.store && !again.readOnly ? std::move(again.store) : nullptr;
    });
    return store;
}

std::unique_ptr<PrefsStore> PrefsStore::inMemory() {
    return std::make_unique<SqlStore>(Mode::Scratch, nullptr, nullptr, nullptr, Cache{});
}

}  // namespace cy

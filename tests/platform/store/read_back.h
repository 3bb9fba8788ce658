// A second connection's view of a store file, as the next run of the game would read it.
#pragma once

#include <sqlite3.h>

#include <filesystem>

namespace cy::test {

// The int under `key`, 0 when the row is missing, -1 when the file cannot be opened.
inline int keyInFile(const std::filesystem::path& file, const char* key) {
    sqlite3* db = nullptr;
    int v = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &s, nullptr);
        sqlite3_bind_text(s, 1, key, -1, SQLITE_STATIC);
        v = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : 0;
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return v;
}

}  // namespace cy::test

/*
 * Exercises PrefsStore through its public calls and, where the file matters, through raw bytes and
 * a separate SQLite connection. One parameterised fixture runs the same behaviour tests in memory,
 * on a file, and on a file reopened before the reads. A second suite builds damaged or foreign
 * files and checks that open() moves them aside, keeps the readable keys and warns once. The last
 * tests cover an empty file, paths where no file can be made, and writes blocked by a lock.
 * Warnings are collected in a list that must outlive the store reporting into it.
 */
#include "platform/store/prefs_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <bit>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/store/temp_dir.h"

namespace cy {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// A file that cannot be opened reads as an empty string, so a caller that must tell missing from
// empty has to check for existence first.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The temporary stream is closed at the end of the statement, so the bytes are written out before
// the function returns. The parent folder must already exist.
void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// A linear congruential generator with a fixed start, so the bytes are the same on each run and a
// failure can be repeated. It uses the top 8 bits of each 32-bit state because the low bits of
// such a generator repeat after short periods.
std::string noise(std::size_t n) {
    std::string s(n, '\0');
    std::uint32_t x = 12345;
    for (char& c : s) c = char((x = x * 1103515245u + 12345u) >> 24);
    return s;
}

// Creates the database when the file does not exist. A failed ASSERT here returns from this helper
// only, so the calling test goes on.
void execSql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

// The callback captures this, so the object must stay at its address and live longer than the
// store that holds the callback.
struct Warnings {
    std::vector<std::string> messages;
    PrefsStore::Warn callback() {
        return [this](const std::string& m) { messages.push_back(m); };
    }
};

// --- Behaviour shared by every kind of store -------------------------------------------

enum class Backend { Memory, File, Reopened };
// The result also becomes part of the generated test names, so it may hold only characters that
// googletest allows there.
const char* name(Backend b) { return b == Backend::Memory ? "Memory" : b == Backend::File ? "File" : "Reopened"; }
// Found by googletest through the namespace of Backend; it makes failure output show the name
// instead of raw bytes.
void PrintTo(Backend b, std::ostream* os) { *os << name(b); }

class PrefsStoreBehaviour : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override { store_ = make(); }
    // Turns any warning during a behaviour test into a failure, so calls such as deleting a
    // missing key are also checked to be silent.
    void TearDown() override { EXPECT_TRUE(warnings_.messages.empty()) << warnings_.messages.front(); }

    PrefsStore& store() { return *store_; }
    // For Reopened the reads that follow come from the file, not from the writer's cache.
    PrefsStore& reread() {
        // The old store is closed before the new one opens; assigning make() directly would have
        // both open on one file for a moment. References taken earlier from store() or reread()
        // are dead after this.
        if (GetParam() == Backend::Reopened) {
            store_.reset();
            store_ = make();
        }
        return *store_;
    }

private:
    std::unique_ptr<PrefsStore> make() {
        if (GetParam() == Backend::Memory) return PrefsStore::inMemory();
        // Nested folders that do not exist yet: open() must create them.
        return PrefsStore::open(dir_.path() / "profile" / "settings" / "prefs.db", warnings_.callback());
    }

    // Members are destroyed in reverse order, so the store goes first, while the warning list its
    // callback points to and the folder holding its file still exist.
    test::TempDir dir_;
    Warnings warnings_;
    std::unique_ptr<PrefsStore> store_;
};

TEST_P(PrefsStoreBehaviour, MissingKeysReadZero) {
    EXPECT_EQ(store().getInt("never"), 0);
    EXPECT_EQ(store().getFloat("never"), 0.0f);
    store().setInt("other", 9);
    store().setFloat("otherF", 9.5f);
    PrefsStore& s = reread();
    EXPECT_EQ(s.getInt("never"), 0);
    EXPECT_EQ(s.getFloat("never"), 0.0f);
    EXPECT_FALSE(s.hasKey("never"));
    // The count stays at the two written keys, so reading a missing key must not create it.
    EXPECT_EQ(s.size(), 2u);
}

// Each case writes its own key in order; the last write decides both the type and the value.
TEST_P(PrefsStoreBehaviour, LastWriteDecidesTypeAndValue) {
    // The value is a float for both types and is cast for setInt; the whole numbers used here are
    // small enough to convert exactly.
    struct Write {
        bool isFloat;
        float value;
    };
    struct Case {
        const char* key;
        std::vector<Write> writes;
        int expectInt;
        float expectFloat;
    };
    const std::vector<Case> cases = {
        {"int", {{false, 5}}, 5, 0.0f},
        {"float", {{true, 2.5f}}, 0, 2.5f},
        {"intThenFloat", {{false, 7}, {true, 2.5f}}, 0, 2.5f},
        {"floatThenInt", {{true, 2.5f}, {false, 7}}, 7, 0.0f},
        {"intOverwritten", {{false, 1}, {false, 2}, {false, -3}}, -3, 0.0f},
        {"floatOverwritten", {{true, 1.5f}, {true, -0.25f}}, 0, -0.25f},
        {"backAndForth", {{false, 1}, {true, 2.0f}, {false, 3}, {true, 4.5f}}, 0, 4.5f},
    };
    // All cases are written before any is read, so a write that disturbed another key would show
    // as well.
    for (const Case& c : cases)
        for (const Write& w : c.writes)
            w.isFloat ? store().setFloat(c.key, w.value) : store().setInt(c.key, int(w.value));

    PrefsStore& s = reread();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(s.hasKey(c.key));
        EXPECT_EQ(s.getInt(c.key), c.expectInt);
        EXPECT_EQ(s.getFloat(c.key), c.expectFloat);
    }
    // A change of type must replace the entry, not add a second one: backAndForth is written four
    // times and counts once.
    EXPECT_EQ(s.size(), cases.size());
}

TEST_P(PrefsStoreBehaviour, KeysMatchExactly) {
    // The s suffix keeps the embedded zero byte, giving two 7-byte keys that differ only after it.
    // A store that cut keys at the zero would mix both up with "vol".
    const std::vector<std::string> keys = {
        "volume", "Volume", "VOLUME", "volume ", " volume", "vol", "", "vol\0ume"s, "vol\0umf"s, "громкость", "a.b/c",
    };
    // Values start at 100 and differ per key, so a lost key, which reads 0, and a mixed-up key
    // both show. The empty key at index 6, for example, must read 106.
    for (std::size_t i = 0; i < keys.size(); ++i) store().setInt(keys[i], int(i) + 100);

    PrefsStore& s = reread();
    for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(s.getInt(keys[i]), int(i) + 100) << "key #" << i;
    EXPECT_EQ(s.size(), keys.size());
    EXPECT_FALSE(s.hasKey("volum"));
    // Four bytes long, this key lies between the stored "vol" and the 7-byte keys, so neither
    // cutting at the zero nor matching by prefix may find it.
    EXPECT_FALSE(s.hasKey("vol\0"s));
}

TEST_P(PrefsStoreBehaviour, ValuesComeBackBitForBit) {
    using F = std::numeric_limits<float>;
    using I = std::numeric_limits<int>;
    const std::vector<int> ints = {I::min(), I::max(), -1, 0, 1};
    const std::vector<float> floats = {-0.0f, F::denorm_min(), F::min(), F::max(), F::lowest(), F::infinity(),
                                       -F::infinity(), F::quiet_NaN(), -F::quiet_NaN(), 0.1f};
    for (std::size_t i = 0; i < ints.size(); ++i) store().setInt("i" + std::to_string(i), ints[i]);
    for (std::size_t i = 0; i < floats.size(); ++i) store().setFloat("f" + std::to_string(i), floats[i]);

    PrefsStore& s = reread();
    for (std::size_t i = 0; i < ints.size(); ++i) EXPECT_EQ(s.getInt("i" + std::to_string(i)), ints[i]);
    // Comparing floats directly would fail for NaN, which is unequal to itself, and would let
    // -0.0f pass as 0.0f; comparing the bits avoids both.
    for (std::size_t i = 0; i < floats.size(); ++i)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(s.getFloat("f" + std::to_string(i))), std::bit_cast<std::uint32_t>(floats[i]))
            << "float #" << i;
}

TEST_P(PrefsStoreBehaviour, DeleteKeyAndDeleteAll) {
    store().setInt("a", 1);
    store().setFloat("b", 2.0f);
    store().setInt("c", 3);
    store().deleteKey("b");
    store().deleteKey("missing");
    store().deleteKey("A");  // case-sensitive: must not touch "a"
    {
        // The block ends the life of this reference before the next reread(), which may destroy
        // the store it refers to.
        PrefsStore& s = reread();
        EXPECT_EQ(s.getInt("a"), 1);
        EXPECT_FALSE(s.hasKey("b"));
        EXPECT_EQ(s.getFloat("b"), 0.0f);
        EXPECT_EQ(s.getInt("c"), 3);
        EXPECT_EQ(s.size(), 2u);
    }
    // The wipe runs on the freshly reopened store, and the writes below go to that same store, so
    // the final reread shows whether the wipe and the later writes both reached the file in order.
    reread().deleteAll();
    store().setInt("d", 4);
    store().setInt("b", 5);  // a deleted key can be written again
    PrefsStore& s = reread();
    EXPECT_FALSE(s.hasKey("a"));
    EXPECT_FALSE(s.hasKey("c"));
    EXPECT_EQ(s.getInt("d"), 4);
    EXPECT_EQ(s.getInt("b"), 5);
    EXPECT_EQ(s.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Backends, PrefsStoreBehaviour,
                         testing::Values(Backend::Memory, Backend::File, Backend::Reopened),
                         [](const testing::TestParamInfo<Backend>& info) { return name(info.param); });

// --- Files that cannot be used ----------------------------------------------------------

// A store with enough keys to span several pages, closed so all of it sits in the main file.
void makeFilledStore(const fs::path& file) {
    // The store closes when s goes out of scope, before a caller cuts or overwrites the file. The
    // rule that "key-N" holds N is what checkKept relies on later.
    auto s = PrefsStore::open(file);
    for (int i = 0; i < 3000; ++i) s->setInt("key-" + std::to_string(i), i);
}

// One way to spoil a file. The kept range is inclusive and defaults to 0 to 0, meaning that no key
// may come back.
struct BadFile {
    const char* name;
    std::function<void(const fs::path&)> make;
    bool siblings;  // also leaves -wal/-shm files that must move with it
    // How many "key-N" = N rows the salvage keeps.
    std::size_t minKept = 0, maxKept = 0;
};

// Each maker receives a path with no file there yet and must leave one that open() refuses to use
// as it is.
const BadFile kBadFiles[] = {
    {"Garbage", [](const fs::path& f) { writeFile(f, noise(20000)); }, true},
    {"TextFile", [](const fs::path& f) { writeFile(f, "volume=3\nfullscreen=1\n"); }, false},
    {"HeaderOnly", [](const fs::path& f) { writeFile(f, "SQLite format 3\0"s); }, false},
    {"TruncatedStore",
     [](const fs::path& f) {
         makeFilledStore(f);
         // The start of the file survives but half of its pages are gone; the default range
         // demands that nothing is salvaged.
         fs::resize_file(f, fs::file_size(f) / 2);
     },
     false},
    {"TruncatedToOnePage",
     [](const fs::path& f) {
         makeFilledStore(f);
         fs::resize_file(f, 4096);
     },
     false},
    {"ScribbledPage",
     [](const fs::path& f) {
         makeFilledStore(f);
         std::string bytes = readFile(f);
         // Overwrites bytes 12288 to 16383 with the same number of bytes, so the file length and
         // the other pages stay as they were. At least 2500 of the 3000 keys must come back, and
         // at least one must be lost.
         bytes.replace(3 * 4096, 4096, noise(4096));
         writeFile(f, bytes);
     },
     false, 2500, 2999},
    {"ForeignDatabase", [](const fs::path& f) { execSql(f, "CREATE TABLE scores(name TEXT, points INTEGER);"); }, false},
    {"IncrementalVacuumWithoutRoot",  // passes the quick check, fails the full one once written (found by the fuzzer)
     [](const fs::path& f) {
         execSql(f, "PRAGMA user_version = 0;");
         std::string bytes = readFile(f);
         // Guarantees that the indexes below exist even if the file is shorter, and max() keeps a
         // longer file from being cut.
         bytes.resize(std::max<std::size_t>(bytes.size(), 4096));
         bytes[64] = 0, bytes[65] = 0x1f;  // incremental vacuum on, largest root page (52..55) left 0
         writeFile(f, bytes);
     },
     false},
    {"WrongColumns",
     [](const fs::path& f) { execSql(f, "CREATE TABLE prefs(key TEXT, val REAL); PRAGMA user_version = 1;"); }, false},
    {"NoUniqueKey",
     [](const fs::path& f) {
         // Both rows are well formed, so both must be kept although the table lacks the primary
         // key.
         execSql(f,
                 "CREATE TABLE prefs(key TEXT, is_float INTEGER, value INTEGER); PRAGMA user_version = 1;"
                 "INSERT INTO prefs VALUES('key-7', 0, 7), ('key-8', 0, 8);");
     },
     false, 2, 2},
    {"BadRow",
     [](const fs::path& f) {
         // Of seven rows only key-1, key-3 and key-5 may survive. The others have a type flag of
         // 7, a number too large for a 32-bit int, text as the value, and a blob as the key.
         execSql(f,
                 "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, is_float INTEGER NOT NULL,"
                 " value INTEGER NOT NULL) WITHOUT ROWID; PRAGMA user_version = 1;"
                 "INSERT INTO prefs VALUES('key-1', 0, 1), ('odd', 7, 2), ('key-3', 0, 3), ('big', 0, 1e12),"
                 " ('key-5', 0, 5), ('text', 0, 'x'), (x'6b6579', 0, 9);");
     },
     false, 3, 3},
    {"ForeignTrigger",  // would swallow every write
     [](const fs::path& f) {
         // The row goes in before the trigger exists, since the trigger empties the table after an
         // insert. That row is the one expected back.
         execSql(f,
                 "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, is_float INTEGER NOT NULL,"
                 " value INTEGER NOT NULL) WITHOUT ROWID; PRAGMA user_version = 1;"
                 "INSERT INTO prefs VALUES('key-2', 0, 2);"
                 "CREATE TRIGGER eat AFTER INSERT ON prefs BEGIN DELETE FROM prefs; END;");
     },
     false, 1, 1},
    {"EndlessView",  // salvage must not read it
     [](const fs::path& f) {
         // The view has the name and row shape of the real table, but its recursion has no end, so
         // reading it to the last row would hang the test.
         execSql(f,
                 "PRAGMA user_version = 1; CREATE VIEW prefs AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL"
                 " SELECT x + 1 FROM c) SELECT 'key-' || x, 0, x FROM c;");
     },
     false, 0, 0},
    {"OlderUnknownVersion",
     [](const fs::path& f) {
         // The table matches the one in BadRow and only the version number differs, so its row
         // must still be salvaged.
         execSql(f,
                 "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, is_float INTEGER NOT NULL,"
                 " value INTEGER NOT NULL) WITHOUT ROWID; PRAGMA user_version = -3;"
                 "INSERT INTO prefs VALUES('key-4', 0, 4);");
     },
     false, 1, 1},
};

// prefs.db.broken-YYYYmmdd-HHMMSS
bool isAsideName(const std::string& name) {
    const std::string prefix = "prefs.db.broken-", shape = "dddddddd-dddddd";
    // The length test comes first and keeps the index below in range: 16 characters of prefix plus
    // 15 of shape make 31. It also rules out a moved sibling, whose name goes on with "-wal" or
    // "-shm".
    if (name.size() != prefix.size() + shape.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        char c = name[prefix.size() + i];
        // Without the cast a negative char would be undefined behaviour in isdigit.
        if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(c)) : c != '-') return false;
    }
    return true;
}

void PrintTo(const BadFile& f, std::ostream* os) { *os << f.name; }

class UnreadableFile : public testing::TestWithParam<BadFile> {};

TEST_P(UnreadableFile, ReadableKeysAreKeptAndTheFileMovedAside) {
    test::TempDir dir;
    const fs::path file = dir.path() / "prefs.db";
    GetParam().make(file);
    if (GetParam().siblings) {
        // The += operator appends to the name itself, giving "prefs.db-wal"; the / operator would
        // make a path inside prefs.db.
        writeFile(fs::path(file) += "-wal", noise(5000));
        writeFile(fs::path(file) += "-shm", noise(3000));
    }
    // Taken before open() runs, as the reference for the check that the old bytes were moved
    // unchanged.
    std::vector<std::pair<std::string, std::string>> before;  // suffix, bytes
    for (const char* suffix : {"", "-wal", "-shm"})
        if (fs::exists(fs::path(file) += suffix)) before.emplace_back(suffix, readFile(fs::path(file) += suffix));

    Warnings warnings;
    auto store = PrefsStore::open(file, warnings.callback());

    // Exactly one warning per bad file, whatever is wrong with it; the ASSERT also protects the
    // access to the first message.
    ASSERT_EQ(warnings.messages.size(), 1u);
    const std::string& msg = warnings.messages[0];
    std::vector<fs::path> aside;
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (isAsideName(e.path().filename().string())) aside.push_back(e.path());
    ASSERT_EQ(aside.size(), 1u) << msg;
    EXPECT_NE(msg.find(file.string()), std::string::npos) << msg;
    EXPECT_NE(msg.find(aside[0].string()), std::string::npos) << msg;
    EXPECT_EQ(msg.find("memory"), std::string::npos) << "must be a real fresh file store: " << msg;
    // Moved as found: nothing was written into the old file or its WAL before it went aside.
    // The -shm is only an index SQLite rebuilds, so it just has to move along.
    for (const auto& [suffix, bytes] : before) {
        fs::path moved = fs::path(aside[0]) += suffix;
        EXPECT_TRUE(fs::exists(moved)) << moved;
        if (suffix != "-shm"s) {
            EXPECT_TRUE(readFile(moved) == bytes) << moved;
        }
        // The main name is exempt because the fresh store now lives there. A sibling that existed
        // before must be gone from its old name, even though the new store is open.
        EXPECT_FALSE(fs::exists(fs::path(file) += suffix) && suffix != ""s) << "left behind: " << suffix;
    }

    // The extra argument counts keys the test has added itself. ScribbledPage must hold 2500 to
    // 2999 keys at first, then 2501 to 3000 after "fresh" is written.
    auto checkKept = [&](const PrefsStore& s, std::size_t extra) {
        EXPECT_GE(s.size(), GetParam().minKept + extra);
        EXPECT_LE(s.size(), GetParam().maxKept + extra);
        for (int n = 0; n < 3000; ++n) {
            std::string key = "key-" + std::to_string(n);
            // Missing keys are accepted here because the size limits cover them; a key that did
            // survive must have its own value.
            if (s.hasKey(key)) {
                EXPECT_EQ(s.getInt(key), n) << key;
            }
        }
    };
    checkKept(*store, 0);
    store->setInt("fresh", 1);
    // Closing before the reopen makes the second round of checks read the file, not what the first
    // store held in memory.
    store.reset();
    store = PrefsStore::open(file, warnings.callback());
    EXPECT_EQ(warnings.messages.size(), 1u) << "the fresh store must open cleanly";
    EXPECT_EQ(store->getInt("fresh"), 1);
    checkKept(*store, 1);  // the salvaged keys were written to the fresh file
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnreadableFile, testing::ValuesIn(kBadFiles),
                         [](const testing::TestParamInfo<BadFile>& info) { return info.param.name; });

TEST(PrefsStoreFile, EmptyFileIsAFreshStore) {
    test::TempDir dir;
    const fs::path file = dir.path() / "prefs.db";
    // A file of zero bytes counts as new rather than damaged, so no warning is expected.
    writeFile(file, "");
    Warnings warnings;
    // The temporary store is destroyed at the end of the statement, so it has closed before the
    // next line opens the same file.
    PrefsStore::open(file, warnings.callback())->setInt("x", 2);
    EXPECT_EQ(PrefsStore::open(file, warnings.callback())->getInt("x"), 2);
    EXPECT_TRUE(warnings.messages.empty());
}

TEST(PrefsStoreFile, FallsBackToMemoryWhenNoFileCanBeMade) {
    struct Case {
        const char* name;
        std::function<fs::path(const fs::path& dir)> make;
        // Path relative to the test folder.
        const char* inTheWay;  // must be left as it was
    };
    const Case cases[] = {
        {"parent is a file",
         [](const fs::path& d) {
             // A regular file stands where a parent folder is needed, so the folders below it
             // cannot be created.
             writeFile(d / "blocker", "x");
             return d / "blocker" / "sub" / "prefs.db";
         },
         "blocker"},
        {"path is a folder",
         [](const fs::path& d) {
             // The inner folder keeps prefs.db from being empty, so a store that cleared the path
             // to make room would be noticed.
             fs::create_directories(d / "prefs.db" / "keep");
             return d / "prefs.db";
         },
         "prefs.db/keep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const fs::path file = c.make(dir.path());
        Warnings warnings;
        auto store = PrefsStore::open(file, warnings.callback());
        ASSERT_EQ(warnings.messages.size(), 1u);
        EXPECT_NE(warnings.messages[0].find(file.string()), std::string::npos) << warnings.messages[0];
        EXPECT_NE(warnings.messages[0].find("memory"), std::string::npos) << warnings.messages[0];
        store->setInt("a", 3);
        store->setFloat("b", 1.5f);
        // Flushing must stay quiet without a file; the warning count below is still the one from
        // open().
        store->flush();
        EXPECT_EQ(store->getInt("a"), 3);
        EXPECT_EQ(store->getFloat("b"), 1.5f);
        EXPECT_EQ(warnings.messages.size(), 1u);
        EXPECT_TRUE(fs::exists(dir.path() / c.inTheWay));
    }
}

TEST(PrefsStoreFile, WriteErrorsWarnOnceAndKeepTheValue) {
    test::TempDir dir;
    const fs::path file = dir.path() / "prefs.db";
    Warnings warnings;
    auto store = PrefsStore::open(file, warnings.callback());
    store->setInt("before", 1);

    // Another connection holds the write lock, so every write of the store fails the same way.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without changing anything. That it succeeds
    // also shows that the idle store is not holding the lock itself.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store->setInt("a", 2);
    store->setFloat("b", 3.5f);
    store->deleteKey("before");
    store->setInt("a", 4);
    // Four blocked changes give one warning, which names "a", the first key that failed.
    ASSERT_EQ(warnings.messages.size(), 1u);
    EXPECT_NE(warnings.messages[0].find("'a'"), std::string::npos) << warnings.messages[0];
    // Reads must follow the latest calls even though the file could not be changed: "a" is 4, not
    // 2, and "before" is gone although its row is still on disk.
    EXPECT_EQ(store->getInt("a"), 4);
    EXPECT_EQ(store->getFloat("b"), 3.5f);
    EXPECT_FALSE(store->hasKey("before"));

    // Releases the lock, so the next write and the close can get through.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    store->setInt("after", 5);
    store.reset();  // closing writes what waited
    ASSERT_EQ(warnings.messages.size(), 2u);
    EXPECT_NE(warnings.messages[1].find("saved now"), std::string::npos) << warnings.messages[1];
    // This store starts from the file alone, so the checks below prove that the blocked writes and
    // the blocked delete were saved, with the last value of "a" winning.
    store = PrefsStore::open(file, warnings.callback());
    EXPECT_EQ(store->getInt("after"), 5);
    EXPECT_EQ(store->getInt("a"), 4);
    EXPECT_EQ(store->getFloat("b"), 3.5f);
    EXPECT_FALSE(store->hasKey("before"));
    EXPECT_EQ(warnings.messages.size(), 2u);
}

}  // namespace
}  // namespace cy

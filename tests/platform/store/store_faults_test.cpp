// The store under faults of the disk and of other processes: a write that cannot reach the
// file is kept, the player is told why, and it lands once the fault is gone.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/store/prefs_store.h"
#include "tests/platform/store/read_back.h"
#include "tests/platform/store/small_disk.h"

namespace cy {
namespace {

namespace fs = std::filesystem;
using test::keyInFile;

// Runs a PrefsStore on a small mounted disk, makes its writes or its open fail, and checks what
// the game reads back, what the log and the player are told, and what ends up in the file. Heard
// collects both kinds of message through callbacks that point back to it. A full disk and a write
// lock held by a forked process go through the same parameterised tests: make the fault, write,
// clear it, then retry or close. Locals are declared disk, Heard, store, so the store closes
// before the things it uses are gone.
struct Heard {
    std::vector<std::string> log, player;
    // The callback holds a bare pointer to this Heard, which must stay in place and outlive the
    // store it is handed to.
    PrefsStore::Warn logger() {
        return [this](const std::string& m) { log.push_back(m); };
    }
    PrefsStore::Warn teller() {
        return [this](const std::string& m) { player.push_back(m); };
    }
    std::string lastToPlayer() const { return player.empty() ? "" : player.back(); }
};

// Another process holds the store's write lock until release() (or the end of the test).
class LockHolder {
public:
    // Returns only after the child has reported on "ready" whether it got the lock, so a test
    // never races the lock being taken. The "go" pipe carries no data: closing its write end is
    // the signal to let go.
    explicit LockHolder(const fs::path& file) {
        int ready[2], go[2];
        if (pipe(ready) != 0 || pipe(go) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            // The child must drop its own copy of the write end, or its read below would never see
            // end of file and release() would wait for ever.
            close(go[1]);
            sqlite3* db = nullptr;
            // BEGIN IMMEDIATE takes the write lock at once; a plain BEGIN would take none until
            // the first write.
            char ok = sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
                      sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
            (void)!write(ready[1], &ok, 1);
            char c;
            (void)!read(go[0], &c, 1);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            // _exit skips the exit handlers and buffered output inherited from the test process,
            // which would otherwise run or print twice.
            _exit(0);
        }
        // With the parent's copy closed, a child that dies early ends the read below with 0 bytes
        // instead of blocking it.
        close(ready[1]);
        close(go[0]);
        go_ = go[1];
        char ok = 0;
        held_ = read(ready[0], &ok, 1) == 1 && ok;
        close(ready[0]);
    }
    ~LockHolder() { release(); }
    bool held() const { return held_; }
    void release() {
        // Makes a second call harmless: the test releases by hand and the destructor comes again.
        // It also keeps -1 from waitpid, where it would mean any child.
        if (pid_ <= 0) return;
        // Close first, then wait: the child ends only once this pipe is closed. After waitpid
        // returns the lock is certainly gone, so the next retry can succeed.
        close(go_);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int go_ = -1;
    bool held_ = false;
};

// What the game's frame loop does: retry now and then until nothing waits (or time runs out).
bool retryUntilSaved(PrefsStore& s, double seconds) {
    // The deadline is looked at only after a failed retry, so at least one attempt is made however
    // short the time.
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!s.retryPending()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}


struct Fault {
    const char* name;
    const char* reason;  // what the player reads
    // Makes the fault, returns what takes it away again.
    std::function<std::function<void()>(test::SmallDisk&, const fs::path& file)> make;
};

// Each row pairs a fault with the exact sentence the player must get. A new row is run by both
// StoreFault tests.
const Fault kFaults[] = {
    {"DiskFull", "progress could not be saved: disk full",
     [](test::SmallDisk& d, const fs::path&) {
         d.fill();
         // Holds the disk by reference, so the returned function must not outlive it.
         return std::function<void()>([&d] { d.unfill(); });
     }},
    {"LockHeldByAnotherProcess", "progress could not be saved: the save file is in use by another program",
     [](test::SmallDisk&, const fs::path& file) {
         // Shared because std::function needs a copyable target. The child is let go with the last
         // copy, even when a failed ASSERT leaves the test early.
         auto holder = std::make_shared<LockHolder>(file);
         // EXPECT, not ASSERT: a fatal assertion returns void and cannot stand in a lambda that
         // returns a value.
         EXPECT_TRUE(holder->held());
         return std::function<void()>([holder] { holder->release(); });
     }},
};

// GoogleTest finds this by argument type, so it must stay in the namespace of Fault; without it
// the parameter prints as raw bytes.
void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

class StoreFault : public testing::TestWithParam<Fault> {};

TEST_P(StoreFault, WriteIsKeptToldAndSavedWhenTheFaultIsGone) {
    test::SmallDisk disk(1 << 20);
    if (!disk.ok()) GTEST_SKIP() << "no tmpfs can be mounted here (needs root or user namespaces)";
    const fs::path file = disk.path() / "prefs.db";
    Heard heard;
    auto store = PrefsStore::open(file, heard.logger(), heard.teller());
    // Written while the disk is healthy, so the file exists and there is a saved key for the
    // faulty delete to act on.
    ASSERT_TRUE(store->setInt("before", 1));
    ASSERT_TRUE(heard.log.empty() && heard.player.empty());

    auto clear = GetParam().make(disk, file);
    EXPECT_FALSE(store->setInt("won", 2));
    EXPECT_FALSE(store->setFloat("time", 12.5f));
    EXPECT_FALSE(store->deleteKey("before"));
    EXPECT_EQ(store->getInt("won"), 2);  // the game goes on with it
    EXPECT_EQ(store->getFloat("time"), 12.5f);
    EXPECT_FALSE(store->hasKey("before"));
    // Two sets and one delete wait: "won", "time" and the removal of "before".
    EXPECT_EQ(store->unsavedChanges(), 3u);
    ASSERT_EQ(heard.player.size(), 1u) << "told once, not once per write";
    EXPECT_EQ(heard.player[0], GetParam().reason);
    ASSERT_EQ(heard.log.size(), 1u);
    // The single log line names the key of the first write that failed.
    EXPECT_NE(heard.log[0].find("'won'"), std::string::npos) << heard.log[0];
    EXPECT_FALSE(store->retryPending());

    clear();
    ASSERT_TRUE(retryUntilSaved(*store, 5)) << "still waiting after the fault went";
    EXPECT_EQ(heard.lastToPlayer(), "progress saved");
    EXPECT_EQ(store->unsavedChanges(), 0u);
    EXPECT_EQ(keyInFile(file, "won"), 2);
    // An absent key reads as 0 here. "before" was saved as 1, so 0 shows that the delete reached
    // the file too.
    EXPECT_EQ(keyInFile(file, "before"), 0);
    EXPECT_TRUE(store->setInt("after", 3));
    // Closed before reopening, so the values below come from the file and not from this store's
    // memory.
    store.reset();
    auto again = PrefsStore::open(file, heard.logger(), heard.teller());
    EXPECT_EQ(again->getInt("won"), 2);
    EXPECT_EQ(again->getFloat("time"), 12.5f);
    EXPECT_EQ(again->getInt("after"), 3);
    EXPECT_FALSE(again->hasKey("before"));
}

TEST_P(StoreFault, ChangesStillWaitingAtCloseAreWrittenThen) {
    test::SmallDisk disk(1 << 20);
    if (!disk.ok()) GTEST_SKIP() << "no tmpfs can be mounted here (needs root or user namespaces)";
    const fs::path file = disk.path() / "prefs.db";
    Heard heard;
    auto store = PrefsStore::open(file, heard.logger(), heard.teller());
    store->setInt("a", 1);
    auto clear = GetParam().make(disk, file);
    // The order matters when the waiting changes are written: "b" is set after deleteAll, so it
    // must survive while "a" goes.
    EXPECT_FALSE(store->deleteAll());
    EXPECT_FALSE(store->setInt("b", 2));
    clear();
    store.reset();  // no retry came in between: closing writes them
    auto again = PrefsStore::open(file, heard.logger(), heard.teller());
    EXPECT_FALSE(again->hasKey("a"));
    EXPECT_EQ(again->getInt("b"), 2);
}

// The row's name becomes part of the test name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, StoreFault, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<Fault>& info) { return info.param.name; });

// No room even to create the file: the session's progress is written once there is.
TEST(StoreOpen, AFileThatCouldNotBeMadeIsMadeLaterWithoutWritingOverAnother) {
    for (bool anotherRunWroteFirst : {false, true}) {
        SCOPED_TRACE(anotherRunWroteFirst ? "another run made the file meanwhile" : "nobody else");
        test::SmallDisk disk(1 << 20);
        if (!disk.ok()) GTEST_SKIP() << "no tmpfs can be mounted here (needs root or user namespaces)";
        const fs::path file = disk.path() / "prefs.db";
        // Filled before the open, so the store starts with no file at all, unlike the StoreFault
        // tests.
        disk.fill();
        Heard heard;
        auto store = PrefsStore::open(file, heard.logger(), heard.teller());
        EXPECT_EQ(heard.lastToPlayer(), "progress will not be saved: disk full");
        EXPECT_FALSE(store->saving());
        EXPECT_FALSE(store->setInt("FirstRun", 3));
        EXPECT_FALSE(store->setInt("Coins", 1400));
        disk.unfill();
        // The temporary store is destroyed at the end of this statement, so the other run has
        // written and closed before the retries begin.
        if (anotherRunWroteFirst) PrefsStore::open(file)->setInt("Coins", 9000);

        // Refusal shows only as a time-out, so that case waits just 0.5 seconds; the other may
        // take up to 5 but ends at the first success.
        bool saved = retryUntilSaved(*store, anotherRunWroteFirst ? 0.5 : 5);
        EXPECT_EQ(saved, !anotherRunWroteFirst);
        if (anotherRunWroteFirst) {
            EXPECT_NE(heard.log.back().find("not written over"), std::string::npos) << heard.log.back();
        }
        EXPECT_EQ(store->saving(), !anotherRunWroteFirst);
        EXPECT_EQ(store->getInt("Coins"), 1400);  // this session goes on as it was
        EXPECT_EQ(keyInFile(file, "Coins"), anotherRunWroteFirst ? 9000 : 1400);
        // Either the whole waiting session lands (3 and 1400) or none of it: FirstRun is not
        // merged into the other run's file.
        EXPECT_EQ(keyInFile(file, "FirstRun"), anotherRunWroteFirst ? 0 : 3);
        // After the refusal the player's last message is still the one from the open; only the log
        // tells of the other file.
        EXPECT_EQ(heard.lastToPlayer(), anotherRunWroteFirst ? "progress will not be saved: disk full" : "progress saved");
        if (!anotherRunWroteFirst) {
            EXPECT_TRUE(store->setInt("Coins", 2400));
        }
    }
}

// Binary mode keeps the bytes exact. A file that cannot be opened gives an empty string.
std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Files the game must read but not write: a newer game's store, and any store in a read-only folder.
TEST(StoreOpen, NewerSchemaAndReadOnlyFolderAreLeftAsTheyAre) {
    // Null sql leaves the file as the store wrote it. expectKeys is how many keys the open must
    // load: 0 for a newer schema, whose rows are not read.
    struct Case {
        const char* name;
        const char* sql;  // what happens to the file before the open
        bool readOnly;
        int expectKeys;
        const char* toPlayer;
    };
    const char* newer = "PRAGMA user_version = 2";
    // Its row is not counted among the loaded keys: the file then holds three rows, but expectKeys
    // stays 2.
    const char* badRow = "INSERT INTO prefs VALUES('odd', 7, 1)";
    const Case cases[] = {
        {"newer schema", newer, false, 0, "progress will not be saved: the save file is from a newer version of the game"},
        {"read-only folder", nullptr, true, 2, "progress will not be saved: the save folder is read-only"},
        {"newer schema in a read-only folder", newer, true, 0,
         "progress will not be saved: the save file is from a newer version of the game"},
        {"a bad row in a read-only folder", badRow, true, 2, "progress will not be saved: the save folder is read-only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::SmallDisk disk(1 << 20);
        if (!disk.ok()) GTEST_SKIP() << "no tmpfs can be mounted here (needs root or user namespaces)";
        const fs::path file = disk.path() / "prefs.db";
        {
            // The inner scope closes this store before the file is edited through SQLite and its
            // bytes are taken.
            auto s = PrefsStore::open(file);
            s->setInt("TruckLevelNum", 4);
            s->setFloat("TruckSeconds0", 31.5f);
        }
        if (c.sql) {
            sqlite3* db = nullptr;
            sqlite3_open(file.c_str(), &db);
            EXPECT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        // Taken after the edit and before the open under test, so any later difference comes from
        // that open, the write or the close.
        const std::string before = bytesOf(file);
        if (c.readOnly) {
            ASSERT_TRUE(disk.setReadOnly(true));
        }

        Heard heard;
        auto store = PrefsStore::open(file, heard.logger(), heard.teller());
        // One reason only, even when two apply: in the third case the newer schema is named, not
        // the read-only folder.
        ASSERT_EQ(heard.player.size(), 1u);
        EXPECT_EQ(heard.player[0], c.toPlayer);
        ASSERT_EQ(heard.log.size(), 1u);
        EXPECT_NE(heard.log[0].find(file.string()), std::string::npos) << heard.log[0];
        EXPECT_FALSE(store->saving());
        EXPECT_EQ(int(store->size()), c.expectKeys);
        if (c.expectKeys) {
            EXPECT_EQ(store->getInt("TruckLevelNum"), 4);
            EXPECT_EQ(store->getFloat("TruckSeconds0"), 31.5f);
        }
        EXPECT_FALSE(store->setInt("TruckLevelNum", 5));  // kept for the session only
        EXPECT_EQ(store->getInt("TruckLevelNum"), 5);
        store.reset();
        EXPECT_EQ(heard.player.size(), 1u);
        if (c.readOnly) {
            ASSERT_TRUE(disk.setReadOnly(false));
        }
        // Compared inside EXPECT_TRUE so that a failure does not print the whole binary file.
        EXPECT_TRUE(bytesOf(file) == before) << "the file was changed";
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(disk.path())) names.push_back(e.path().filename().string());
        // A journal, a backup or a renamed copy left in the folder would fail this as well.
        EXPECT_EQ(names, std::vector<std::string>{"prefs.db"}) << "nothing moved aside or added";
    }
}

}  // namespace
}  // namespace cy

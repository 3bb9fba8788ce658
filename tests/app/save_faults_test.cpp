// Saved progress in the whole game under faults: the player is told, the game goes on, and
// nothing won is lost.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/run.h"
#include "platform/ui/notice.h"
#include "platform/ui/ui.h"
#include "tests/platform/store/read_back.h"
#include "tests/platform/store/small_disk.h"
#include "tests/platform/store/temp_dir.h"

namespace cy {
namespace {

namespace fs = std::filesystem;
using test::keyInFile;

// A file that cannot be opened gives an empty string, so a search in the result fails the
// expectation instead of throwing.
std::string fileText(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}


// Two games given the same dataDir share their saved progress, which the read-only test relies on.
GameOptions optionsFor(const fs::path& dataDir) {
    GameOptions o;
    o.assets = CY_SOURCE_ASSETS;
    o.dataDir = dataDir;
    o.settingsFile = fs::path(CY_SOURCE_ASSETS) / "../tests/e2e/e2e.toml";
    o.echoLog = false;
    return o;
}

// Plays the script in steps of 0.02 s and returns the result of the headless run, which the tests
// expect to be 0. The game belongs to the caller and stays alive, so a second script goes on where
// the first one ended.
int play(Game& game, const std::string& script) {
    RunOptions run;
    run.dt = 0.02f;
    run.script = std::make_unique<ScriptPlayer>(parseScript(script, "test.script"), "test.script");
    return runHeadless(game, run);
}

// An empty result covers a missing object, a missing label and a hidden notice alike.
std::string noticeText(Game& game) {
    SceneObject* o = game.engine().find("Notice/Text");
    auto* label = o ? o->getComponent<TextLabel>() : nullptr;
    return label && o->activeInHierarchy() ? label->text : "";
}

// The script is split in two so that the disk fills up between entering the level and winning it.
// The script's own expectations look at the running game, while keyInFile looks at the database
// file, and the two must differ until space is freed.
TEST(SaveFaults, AFullDiskDuringALevelWinIsShownAndTheWinIsWrittenOnceSpaceIsFreed) {
    test::SmallDisk disk(4 << 20);
    if (!disk.ok()) GTEST_SKIP() << "no tmpfs can be mounted here (needs root or user namespaces)";
    const fs::path data = disk.path() / "data";
    Game game(optionsFor(data));
    ASSERT_TRUE(game.start());
    ASSERT_EQ(play(game,
                   "click Canvas/Main/Truck\n"
                   "+1 click Canvas/TruckLevels/Grid/Level1\n"
                   "+2 expect scene oyun\n"
                   "+1 click Levels/Level1/Engine\n"),
              0);
    EXPECT_EQ(noticeText(game), "");

    // The level is already under way here, so the writes made by the win are the ones that meet
    // the full disk.
    disk.fill();
    // The rest of the truck's first level: park, win, continue to level 2.
    EXPECT_EQ(play(game,
                   "+0.5s press W\n"
                   "wait-near Levels/Level1/Truck 0 0 0.25 11.2 10s\n"
                   "release W\n"
                   "hold Space 9s\n"
                   "wait-active Canvas/Won true 12s\n"
                   "expect text Notice/Text progress could not be saved: disk full\n"
                   "expect int Star0 3\n"
                   "click Canvas/Won/Continue\n"
                   "+1 expect int TruckLevelID 1\n"
                   "expect int TruckLevelNum 3\n"),
              0)
        << "the game goes on with the progress in memory";
    // The running game has just reported TruckLevelID 1, so 0 here shows that the new value has
    // not reached the file.
    EXPECT_EQ(keyInFile(data / "prefs.db", "TruckLevelID"), 0) << "the disk was full";
    EXPECT_TRUE(game.engine().log().contains("prefs: could not save"));

    disk.unfill();
    // Real seconds pass while the game runs on; the frame loop's retries find the space.
    for (int i = 0; i < 60 && game.engine().prefs().unsavedChanges() > 0; ++i) {
        game.engine().frame(0.02f);
        // Frames alone would rush through in almost no real time. With the sleep, 60 rounds allow
        // at least 3 s of real time for 1.2 s of game time.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The loop also ends when its 60 rounds are used up, so success has to be checked separately.
    EXPECT_EQ(game.engine().prefs().unsavedChanges(), 0u);
    EXPECT_EQ(noticeText(game), "progress saved");
    EXPECT_EQ(keyInFile(data / "prefs.db", "TruckLevelID"), 1);
    EXPECT_EQ(keyInFile(data / "prefs.db", "TruckLevelNum"), 3);
    EXPECT_EQ(keyInFile(data / "prefs.db", "Star0"), 3);
}

TEST(SaveFaults, AReadOnlyDataFolderIsReadAndThePlayerIsToldNothingIsSaved) {
    test::SmallDisk disk(4 << 20);
    if (!disk.ok()) GTEST_SKIP() << "no tmpfs can be mounted here (needs root or user namespaces)";
    const fs::path data = disk.path() / "data";
    {
        // The inner scope ends this game before the disk turns read-only, so the value 4 is stored
        // and the second game has something to read.
        Game first(optionsFor(data));
        ASSERT_TRUE(first.start());
        first.engine().prefs().setInt("TruckLevelNum", 4);
    }
    // If the switch failed, the second game would run on a writable folder and the checks below
    // would prove nothing.
    ASSERT_TRUE(disk.setReadOnly(true));
    Game game(optionsFor(data));
    ASSERT_TRUE(game.start());
    game.engine().frame(0.02f);
    EXPECT_EQ(game.engine().prefs().getInt("TruckLevelNum"), 4);
    EXPECT_EQ(game.engine().prefs().getInt("FirstRun"), 3) << "the first run is not played again";
    EXPECT_EQ(noticeText(game), "progress will not be saved: the save folder is read-only");
    EXPECT_TRUE(game.engine().log().contains("cannot write to"));
    // Writable again while the game still exists, since it is destroyed at the end of the test,
    // before the disk.
    disk.setReadOnly(false);
}

// The real binary, ended by a signal while it plays: it closes the store and exits 0.
TEST(QuitSignals, EndTheGameCleanlyWithTheStoreClosed) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        test::TempDir dir;
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::freopen("/dev/null", "w", stdout);
            // The run length is far beyond what the test waits for, so it is the signal that ends
            // the game and not the end of its time.
            execl(CY_GAME_BINARY, CY_GAME_BINARY, "--headless", "--quiet", "--dt", "0.02", "--seconds", "1000000",
                  "--data-dir", dir.path().c_str(), "--assets", CY_SOURCE_ASSETS, "--settings",
                  (fs::path(CY_SOURCE_ASSETS) / "../tests/e2e/e2e.toml").c_str(), nullptr);
            // Reached only if execl fails. _exit leaves without running the test program's own
            // cleanup in the child, and 127 then fails the exit code check.
            _exit(127);
        }
        // Playing once the first run's keys are in.
        for (int i = 0; i < 200 && keyInFile(dir.path() / "prefs.db", "FirstRun") != 3; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        // The loop above gives up after 200 waits of 25 ms, about 5 s, without failing; the
        // FirstRun check after the exit catches a game that never got that far.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        kill(pid, sig);
        int status = 0;
        waitpid(pid, &status, 0);
        // A process killed by the signal's default action has not exited normally, so WIFEXITED is
        // false and the check fails.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        // A closed store has folded its WAL back into the file.
        EXPECT_FALSE(fs::exists(dir.path() / "prefs.db-wal"));
        EXPECT_EQ(keyInFile(dir.path() / "prefs.db", "FirstRun"), 3);
        // Read after waitpid, when the process has ended and can add nothing more to its log.
        EXPECT_NE(fileText(dir.path() / "craneyard.log").find("closing the game"), std::string::npos);
    }
}

}  // namespace
}  // namespace cy

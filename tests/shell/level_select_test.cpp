// Level selection screens and level loaders.
#include <gtest/gtest.h>

#include "shell/level_select.h"
#include "tests/support/test_world.h"

namespace cy {
namespace {

// A crane screen with three levels, each with a lock, three stars and a time.
std::string craneMenu() {
    std::string levels, locks, s1, s2, s3, times;
    for (int i = 1; i <= 3; ++i) {
        std::string n = "L" + std::to_string(i);
        levels += std::string(i > 1 ? "," : "") + R"({"name": ")" + n + R"(", "children": [{"name": "Lock"},
            {"name": "S1", "active": false}, {"name": "S2", "active": false}, {"name": "S3", "active": false},
            {"name": "Time", "components": [{"type": "TextLabel"}]}]})";
        std::string sep = i > 1 ? "," : "";
        locks += sep + "\"Grid/" + n + "/Lock\"";
        s1 += sep + "\"Grid/" + n + "/S1\"";
        s2 += sep + "\"Grid/" + n + "/S2\"";
        s3 += sep + "\"Grid/" + n + "/S3\"";
        times += sep + "\"Grid/" + n + "/Time\"";
    }
    return R"({"objects": [{"name": "Grid", "children": [)" + levels + R"(]},
      {"name": "Screen", "components": [{"type": "LevelSelectvinc", "Locks": [)" + locks + R"(],
        "star1Level": [)" + s1 + R"(], "star2Level": [)" + s2 + R"(], "star3Level": [)" + s3 +
           R"(], "bestTime": [)" + times + R"(]}]}]})";
}

// The crane count starts at 0 and grows by one per win: level 1 and the level after
// each win are open, as Play would start them.
TEST(LevelSelection, LocksFollowTheCount) {
    for (int count : {0, 1, 2, 3, 7}) {
        test::TestWorld w;
        w.prefs().setInt("TruckLevelNumvinc", count);
        ASSERT_TRUE(w.load("giris", craneMenu()));
        w.frames(1);
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(w.find("Grid/L" + std::to_string(i) + "/Lock")->activeSelf(), i > count + 1) << count << " " << i;
        // The rest of the set-up still runs when the count passes the list.
        EXPECT_EQ(w.component<TextLabel>("Grid/L3/Time")->text, "00:00");
        EXPECT_TRUE(w.log().contains("suanki level" + std::to_string(count)));
    }
}

// The crane's own records ("Starvinc0"); the truck's under the plain keys are other levels'.
TEST(LevelSelection, StarsAndBestTimes) {
    test::TestWorld w;
    w.prefs().setInt("Starvinc0", 2);
    w.prefs().setInt("Starvinc1", 3);
    w.prefs().setInt("Starvinc2", 7);  // not a star count: the scene's state stays
    w.prefs().setFloat("TruckMinutesvinc0", 2);
    w.prefs().setFloat("TruckSecondsvinc0", 7.9f);
    w.prefs().setFloat("TruckMinutesvinc1", 12);
    w.prefs().setFloat("TruckSecondsvinc1", 45);
    w.prefs().setInt("Star2", 3);
    w.prefs().setFloat("TruckMinutes2", 3);
    ASSERT_TRUE(w.load("giris", craneMenu()));
    w.frames(1);
    auto on = [&](const char* p) { return w.find(p)->activeSelf(); };
    EXPECT_TRUE(on("Grid/L1/S1"));
    EXPECT_TRUE(on("Grid/L1/S2"));
    EXPECT_FALSE(on("Grid/L1/S3"));
    EXPECT_TRUE(on("Grid/L2/S3"));
    EXPECT_FALSE(on("Grid/L3/S1"));
    EXPECT_EQ(w.component<TextLabel>("Grid/L1/Time")->text, "02:07");
    EXPECT_EQ(w.component<TextLabel>("Grid/L2/Time")->text, "12:45");
    EXPECT_EQ(w.component<TextLabel>("Grid/L3/Time")->text, "00:00");
}

// With every level done the index points past the last one: the screen brings it back to
// the last level, which the Play button then starts; an index inside the list stays.
TEST(LevelSelection, AnIndexPastTheLastLevelComesBackToIt) {
    for (int index : {1, 2, 3, 9}) {
        test::TestWorld w;
        w.prefs().setInt("TruckLevelIDvinc", index);
        ASSERT_TRUE(w.load("giris", craneMenu()));
        w.frames(1);
        EXPECT_EQ(w.prefs().getInt("TruckLevelIDvinc"), std::min(index, 2)) << index;
    }
}

TEST(LevelSelection, OnlyOpenLevelsAreAccepted) {
    test::TestWorld w;
    w.prefs().setInt("TruckLevelNumvinc", 2);  // two wins: levels 1 to 3 open
    ASSERT_TRUE(w.load("giris", craneMenu()));
    w.frames(1);
    auto* s = w.component<LevelSelectCrane>("Screen");
    s->selectLevel(3);
    EXPECT_EQ(w.prefs().getInt("TruckLevelIDvinc"), 0);
    s->selectLevel(2);
    EXPECT_EQ(w.prefs().getInt("TruckLevelIDvinc"), 2);
    EXPECT_FALSE(w.engine->loadPending());  // the crane screen only selects
}

TEST(LevelSelection, TheTruckScreenWritesTheIndexBeforeLoadingBehindTheLoadingScreen) {
    test::TestWorld w;
    w.scene("oyun", R"({"objects": []})");
    w.prefs().setInt("TruckLevelNum", 2);
    ASSERT_TRUE(w.load("giris", R"({"objects": [{"name": "S", "components": [{"type": "LevelSelect"}]}]})"));
    w.frames(1);
    w.component<LevelSelect>("S")->selectLevel(1);
    EXPECT_EQ(w.prefs().getInt("TruckLevelID"), 1);
    EXPECT_TRUE(w.engine->loadingScreenShown());
    EXPECT_TRUE(w.log().contains("asdasdasdad"));
    w.frames(1);
    EXPECT_EQ(w.engine->sceneName(), "oyun");
}

TEST(LevelSelection, SelectNowWritesTheLastAcceptedIndex) {
    test::TestWorld w;
    ASSERT_TRUE(w.load("giris", R"({"objects": [{"name": "S", "components": [{"type": "LevelSelectForklift"}]}]})"));
    w.prefs().setInt("TruckLevelIDforklift", 5);
    w.frames(1);
    w.component<LevelSelectForklift>("S")->startChosenLevel();  // nothing accepted yet: index 0
    EXPECT_EQ(w.prefs().getInt("TruckLevelIDforklift"), 0);
}

std::string levelScene(const char* loader, int n) {
    std::string levels, refs;
    for (int i = 1; i <= n; ++i) {
        levels += std::string(i > 1 ? "," : "") + R"({"name": "L)" + std::to_string(i) + "\"}";
        refs += std::string(i > 1 ? "," : "") + "\"Levels/L" + std::to_string(i) + "\"";
    }
    return std::string(R"({"objects": [{"name": "Levels", "children": [)") + levels +
           R"(]}, {"name": "Loader", "components": [{"type": ")" + loader + R"(", "Levels": [)" + refs + "]}]}]}";
}

TEST(LevelLoaders, ShowOnlyTheSavedLevel) {
    struct Case { const char* loader; const char* key; };
    const Case cases[] = {{"LevelLoaderDozer", "TruckLevelID"}, {"LevelLoaderForklift", "TruckLevelIDforklift"},
                          {"LevelLoaderTraktor", "TruckLevelIDTraktor"}, {"LevelLoadervinc", "TruckLevelIDvinc"},
                          {"LevelLoader", "TruckLevelIDvinc"}};
    for (auto& c : cases) {
        for (int index : {0, 3}) {
            test::TestWorld w;
            w.prefs().setInt(c.key, index);
            ASSERT_TRUE(w.load("level", levelScene(c.loader, 4)));
            w.frames(1);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(w.find("Levels/L" + std::to_string(i + 1))->activeSelf(), i == index) << c.loader;
        }
    }
}

TEST(LevelLoaders, PastTheLastLevelGoesBackToTheMenu) {
    test::TestWorld w;
    w.scene("giris", R"({"objects": []})");
    w.prefs().setInt("TruckLevelIDvinc", 4);
    ASSERT_TRUE(w.load("vinc", levelScene("LevelLoadervinc", 4)));
    w.frames(2);
    EXPECT_EQ(w.engine->sceneName(), "giris");
    EXPECT_EQ(w.prefs().getInt("TruckLevelIDvinc"), 4);  // the keys stay as they were
}

}  // namespace
}  // namespace cy

// Completion screens: continue, retry, exit and the truck screen's extras.
#include <gtest/gtest.h>

#include "shell/completion.h"
#include "tests/support/test_world.h"

namespace cy {
namespace {

class Completion : public ::testing::Test {
protected:
    void open(const char* type) {
        w.scene("giris", R"({"objects": []})");
        ASSERT_TRUE(w.load("level", std::string(R"({"objects": [
          {"name": "Manager", "tag": "Manager", "components": [{"type": "ParkingManager", "Helper": "Help"}]},
          {"name": "Help", "active": false},
          {"name": "Loading", "components": [{"type": "TextLabel"}]},
          {"name": "Screen", "components": [{"type": ")") + type + R"(", "LoadingTXT": "Loading"}]}]})"));
        w.frames(1);
        screen = w.component<CompletionScreen>("Screen");
    }
    test::TestWorld w;
    CompletionScreen* screen = nullptr;
};

TEST_F(Completion, ContinueRaisesTheFamilysKeysAndReloads) {
    struct Case { const char* type; const char* index; const char* count; };
    const Case cases[] = {{"Success", "TruckLevelID", "TruckLevelNum"},
                          {"successforklift", "TruckLevelIDforklift", "TruckLevelNumforklift"},
                          {"successvinc", "TruckLevelIDvinc", "TruckLevelNumvinc"},
                          {"SuccessTraktor", "TruckLevelIDTraktor", "TruckLevelNumTraktor"}};
    for (auto& c : cases) {
        w.prefs().deleteAll();
        w.prefs().setInt(c.index, 2);
        w.prefs().setInt(c.count, 5);  // replaying an old level still raises the count
        open(c.type);
        screen->continueToNext();
        EXPECT_EQ(w.prefs().getInt(c.index), 3) << c.type;
        EXPECT_EQ(w.prefs().getInt(c.count), 6) << c.type;
        EXPECT_TRUE(w.engine->loadPending());
        w.frames(1);
        EXPECT_EQ(w.engine->sceneName(), "level");
    }
    EXPECT_TRUE(w.log().contains("levelsuan6"));
}

TEST_F(Completion, RetryAndExitKeepTheKeys) {
    open("SuccessTraktor");
    w.prefs().setInt("TruckLevelIDTraktor", 1);
    screen->retry();
    EXPECT_EQ(w.component<TextLabel>("Loading")->text, "Loading...");
    w.frames(1);
    EXPECT_EQ(w.engine->sceneName(), "level");
    w.frames(1);
    screen = w.component<CompletionScreen>("Screen");
    screen->toMenu();
    w.frames(1);
    EXPECT_EQ(w.engine->sceneName(), "giris");
    EXPECT_EQ(w.prefs().getInt("TruckLevelIDTraktor"), 1);
    EXPECT_EQ(w.prefs().getInt("TruckLevelNumTraktor"), 0);
}

TEST_F(Completion, TheTruckScreensExtras) {
    open("Success");
    auto* s = static_cast<Success*>(screen);
    s->recordLevel();
    s->continueToNext();
    EXPECT_EQ(w.prefs().getInt("TruckLevelID"), 2);
    EXPECT_EQ(w.prefs().getInt("TruckLevelNum"), 2);
    s->recordHarbourLevel();
    EXPECT_EQ(w.prefs().getInt("TruckLevelIDforklift"), 1);
    s->pauseGame();
    EXPECT_EQ(w.engine->clock().timeScale, 0);
    EXPECT_EQ(w.engine->audioVolume(), 0);
    s->resumeGame();
    EXPECT_EQ(w.engine->clock().timeScale, 1);
    s->lowQuality();
    EXPECT_EQ(w.engine->qualityLevel(), 0);
    s->highQuality();
    EXPECT_EQ(w.engine->qualityLevel(), 2);
}

TEST_F(Completion, TheHelperFlipsThroughTheManagerFoundAtSetUp) {
    open("successvinc");
    w.frames(1);  // the manager is looked up at the end of the first frame
    ASSERT_NE(screen->manager, nullptr);
    screen->toggleHint();
    EXPECT_TRUE(w.find("Help")->activeSelf());
    // The truck screen does not look its manager up at set-up; its hint button still
    // finds the level manager the first time it is pressed.
    open("Success");
    EXPECT_EQ(screen->manager, nullptr);
    screen->toggleHint();
    EXPECT_NE(screen->manager, nullptr);
    EXPECT_TRUE(w.find("Help")->activeSelf());
}

}  // namespace
}  // namespace cy

// Completion screens: continue, retry, exit and the truck screen's extras.
#include <gtest/gtest.h>

#include "shell/completion.h"
#include "shell/timer.h"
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

// A crane or tractor win keeps the level's fastest time, under the family's own keys; the
// grids read them (a truck level's time under the plain keys is another level's).
TEST(CompletionTimes, AWinKeepsTheFastestTimeOfTheFamilysLevel) {
    struct Case { const char* type; const char* suffix; float keptM, keptS, took, wantM, wantS; };
    const Case cases[] = {
        {"successvinc", "vinc", 0, 0, 75.5f, 1, 15.5f},      // none kept yet
        {"SuccessTraktor", "Traktor", 1, 30, 75.5f, 1, 15.5f},  // faster
        {"successvinc", "vinc", 0, 40, 75.5f, 0, 40},         // slower: the old time stays
        {"SuccessTraktor", "Traktor", 2, 0, 120, 2, 0},          // as fast: unchanged
    };
    for (auto& c : cases) {
        test::TestWorld w;
        std::string m = std::string("TruckMinutes") + c.suffix + "3", sec = std::string("TruckSeconds") + c.suffix + "3";
        w.prefs().setInt(std::string("TruckLevelID") + c.suffix, 3);
        if (c.keptM > 0 || c.keptS > 0) {
            w.prefs().setFloat(m, c.keptM);
            w.prefs().setFloat(sec, c.keptS);
        }
        ASSERT_TRUE(w.load("level", std::string(R"({"objects": [
          {"name": "Clock", "components": [{"type": "Timer"}]},
          {"name": "Screen", "active": false, "components": [{"type": ")") + c.type + R"(", "clock": "Clock"}]}]})"));
        w.frames(1);
        w.component<Timer>("Clock")->startTime = w.engine->clock().time - c.took;
        w.frames(1);
        w.find("Screen")->setActive(true);
        w.frames(1);
        EXPECT_FLOAT_EQ(w.prefs().getFloat(m), c.wantM) << c.type << " " << c.took;
        EXPECT_NEAR(w.prefs().getFloat(sec), c.wantS, 0.05f) << c.type << " " << c.took;
        EXPECT_EQ(w.prefs().getFloat("TruckMinutes3"), 0);  // the truck's level 4 keeps its own
    }
}

}  // namespace
}  // namespace cy

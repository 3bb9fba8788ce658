// The pause of a level and the ways out of it: time and sound always come back.
#include <gtest/gtest.h>

#include "shell/completion.h"
#include "shell/pause.h"
#include "shell/timer.h"
#include "tests/support/test_world.h"

namespace cy {
namespace {

const char* kLevel = R"({"objects": [
  {"name": "Pause", "components": [{"type": "PauseMenu", "panel": "Pause/Panel", "button": "Pause/Button",
                                    "endPanels": ["Won", "Failed"]}],
   "children": [{"name": "Button", "components": [{"type": "UiButton", "onClick": "Pause/PauseMenu.pause"}]},
                {"name": "Panel", "active": false}]},
  {"name": "Won", "active": false, "components": [{"type": "successforklift"}]},
  {"name": "Failed", "active": false},
  {"name": "Level", "children": [{"name": "GiveUp", "active": false}],
   "components": [{"type": "ShowWithPanel", "panel": "Pause/Panel", "items": ["Level/GiveUp"]}]}]})";

class Pause : public ::testing::Test {
protected:
    void SetUp() override {
        w.scene("giris", R"({"objects": []})");
        ASSERT_TRUE(w.load("level", kLevel));
        w.frames(1);
        menu = w.component<PauseMenu>("Pause");
    }
    void escape() {
        w.engine->input().keyDown(key::Escape);
        w.frames(1);
        w.engine->input().keyUp(key::Escape);
        w.frames(1);
    }
    bool running() { return w.engine->clock().timeScale == 1 && w.engine->audioVolume() == 1; }
    bool stopped() { return w.engine->clock().timeScale == 0 && w.engine->audioVolume() == 0; }
    test::TestWorld w;
    PauseMenu* menu = nullptr;
};

TEST_F(Pause, EscapeOpensAndClosesIt) {
    escape();
    EXPECT_TRUE(w.find("Pause/Panel")->activeSelf());
    EXPECT_TRUE(stopped());
    EXPECT_TRUE(w.find("Level/GiveUp")->activeSelf());  // the level's own buttons on the shared panel
    escape();
    EXPECT_FALSE(w.find("Pause/Panel")->activeSelf());
    EXPECT_TRUE(running());
    EXPECT_FALSE(w.find("Level/GiveUp")->activeSelf());
}

TEST_F(Pause, NoPauseOnceTheLevelHasEnded) {
    w.find("Failed")->setActive(true);
    w.frames(1);
    EXPECT_FALSE(w.find("Pause/Button")->activeSelf());
    escape();
    EXPECT_FALSE(w.find("Pause/Panel")->activeSelf());
    EXPECT_TRUE(running());
    w.find("Failed")->setActive(false);
    w.frames(1);
    EXPECT_TRUE(w.find("Pause/Button")->activeSelf());
}

TEST_F(Pause, AnEndPanelOverThePauseLetsTimeRunAgain) {
    menu->pause();
    w.find("Won")->setActive(true);  // give up from the pause panel shows the finish menu
    w.frames(1);
    EXPECT_FALSE(w.find("Pause/Panel")->activeSelf());
    EXPECT_TRUE(running());
}

// Every way out of a paused level leaves the next scene running and audible.
TEST_F(Pause, EveryWayOutRestoresTimeAndSound) {
    struct Case { const char* name; std::function<void()> act; const char* scene; };
    auto screen = [&] { return w.component<CompletionScreen>("Won"); };
    const Case cases[] = {
        {"restart", [&] { menu->restart(); }, "level"},
        {"menu", [&] { menu->menu(); }, "giris"},
        {"resume", [&] { menu->resume(); }, "level"},
        {"won panel continue", [&] { screen()->continueToNext(); }, "level"},
        {"won panel retry", [&] { screen()->retry(); }, "level"},
        {"won panel exit", [&] { screen()->toMenu(); }, "giris"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(w.engine->loadSceneNow("level"));
        w.frames(1);
        menu = w.component<PauseMenu>("Pause");
        menu->pause();
        ASSERT_TRUE(stopped());
        c.act();
        w.frames(2);
        EXPECT_TRUE(running()) << c.name;
        EXPECT_EQ(w.engine->sceneName(), c.scene) << c.name;
    }
}

// An offer hides while any panel that makes its own offer is up, and comes back after; a
// panel the countdown raises in a frame's updates never draws beside it.
TEST(HideWithPanels, AnyPanelUpHidesTheItem) {
    test::TestWorld w(R"({"objects": [
      {"name": "Offers", "components": [{"type": "HideWithPanels", "panels": ["Warning", "Failed"], "items": ["Clock/AddTime"]}]},
      {"name": "Clock", "children": [{"name": "AddTime"}],
       "components": [{"type": "TimeDown", "warning": "Warning", "failed": "Failed", "minutes": 0, "seconds": 25}]},
      {"name": "Warning", "active": false}, {"name": "Failed", "active": false}]})");
    w.frames(1);
    SceneObject* offer = w.find("Clock/AddTime");
    EXPECT_TRUE(offer->activeSelf());
    w.component<CountdownClock>("Clock")->seconds = 15;
    w.frames(1);  // the warning goes up in this frame's updates
    EXPECT_TRUE(w.find("Warning")->activeSelf());
    EXPECT_FALSE(offer->activeSelf());
    w.find("Warning")->setActive(false);
    w.component<CountdownClock>("Clock")->setEnabled(false);
    w.frames(1);
    EXPECT_TRUE(offer->activeSelf());
    w.find("Failed")->setActive(true);
    w.frames(1);
    EXPECT_FALSE(offer->activeSelf());
    w.find("Failed")->setActive(false);
    w.frames(1);
    EXPECT_TRUE(offer->activeSelf());
}

}  // namespace
}  // namespace cy

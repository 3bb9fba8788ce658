// Menu and level flow: the all-done badge, the harbour map's own progress, the
// notices and clocks a player reads, and what a time-out leaves playable.
#include <gtest/gtest.h>

#include "platform/audio/sound.h"
#include "platform/physics/physics.h"
#include "shell/coins.h"
#include "shell/completion.h"
#include "shell/level_select.h"
#include "shell/parking.h"
#include "shell/settings_screen.h"
#include "tests/support/test_world.h"

namespace cy {
namespace {

// Builds a menu scene whose level objects double as their own locks, so an active "Grid/L1" means
// level 2 is closed. With levels = 2 the children are L0 and L1 and the Locks list is
// "Grid/L0","Grid/L1". The badge starts inactive, so a test that finds it active knows the screen
// turned it on.
std::string grid(const char* type, int levels) {
    std::string children, locks;
    for (int i = 0; i < levels; ++i) {
        // The comma goes before each entry but the first, because JSON allows none after the last.
        std::string sep = i ? "," : "";
        children += sep + R"({"name": "L)" + std::to_string(i) + R"("})";
        locks += sep + "\"Grid/L" + std::to_string(i) + "\"";
    }
    return std::string(R"({"objects": [{"name": "Grid", "children": [)") + children + R"(]},
      {"name": "Done", "active": false},
      {"name": "Screen", "components": [{"type": ")" + type + R"(", "Locks": [)" + locks +
           R"(], "completeBadge": "Done"}]}]})";
}

// The badge shows exactly when the last level has been won: counts raised by
// replays alone do not show it, for every family.
TEST(AllLevelsBadge, ShowsOnlyOnceTheLastLevelIsWon) {
    // Ties a family's selection screen and completion screen to the keys both are expected to use.
    // All three must belong to the same family, or a win would be saved where the menu does not
    // look.
    struct Family { const char* select; const char* screen; LevelFamily keys; };
    const Family families[] = {{"LevelSelect", "Success", kTruckFamily},
                               {"LevelSelectForklift", "successforklift", kForkliftFamily},
                               {"LevelSelectvinc", "successvinc", kCraneFamily},
                               {"LevelSelectTraktor", "SuccessTraktor", kTractorFamily}};
    for (const Family& f : families) {
        test::TestWorld w;
        // A count of 9 is well past the three levels, so a badge worked out from the count would
        // already show here.
        w.prefs().setInt(f.keys.countKey, 9);  // replayed often, the last level never played
        ASSERT_TRUE(w.load("giris", grid(f.select, 3)));
        w.frames(1);
        EXPECT_FALSE(w.find("Done")->activeSelf()) << f.select;
        // Winning level 2 of 3 is not enough; winning level 3 is.
        for (int index : {1, 2}) {
            // The index is zero-based: 1 is level 2 and 2 is level 3, the last one. The truck's
            // win is recorded by a direct call, while the other families record theirs when a
            // scene with their completion screen is loaded.
            w.prefs().setInt(f.keys.indexKey, index);
            if (f.keys.countKey == kTruckFamily.countKey) recordWin(w.prefs(), f.keys);  // the parking manager's
            else ASSERT_TRUE(w.load("won", std::string(R"({"objects": [{"name": "W", "components": [{"type": ")") +
                                                   f.screen + R"("}]}]})"));
            w.frames(1);
            // Loading the menu again makes the screen judge the badge afresh, from an inactive
            // "Done" and the keys just written.
            ASSERT_TRUE(w.load("giris", grid(f.select, 3)));
            w.frames(1);
            EXPECT_EQ(w.find("Done")->activeSelf(), index == 2) << f.select << " won level " << index + 1;
        }
    }
}

// A harbour level with a starting clock of 2:30. Both the manager and the completion screen carry
// harbourKeys, since each writes progress of its own: the manager on the win, the screen on
// continue. The truck has no gravity because the scene gives it no ground.
const char* kHarbourLevel = R"({"objects": [
  {"name": "Manager", "tag": "Manager", "components": [{"type": "ParkingManager", "FinishMenu": "Won",
     "harbourKeys": true, "minutes": 2, "seconds": 30}]},
  {"name": "Won", "active": false, "components": [{"type": "Success", "harbourKeys": true}]},
  {"name": "Truck", "tag": "Player", "components": [{"type": "PhysicsBody", "useGravity": false}]}]})";

// Plays one harbour level from menu to continue. The truck keys start at count 7 and index 5,
// values that would open every harbour level if the menu read them, so the closed level 2 shows
// which keys are in use.
TEST(HarbourMap, KeepsItsOwnProgressAndLeavesTheTrucksAlone) {
    test::TestWorld w;
    w.prefs().setInt("TruckLevelNum", 7);  // every truck level done
    w.prefs().setInt("TruckLevelID", 5);
    w.prefs().setInt("map2", 1);
    ASSERT_TRUE(w.load("giris", grid("LevelSelectHarbour", 6)));
    w.frames(1);
    auto* select = w.component<LevelSelectBase>("Screen");
    EXPECT_FALSE(w.find("Grid/L0")->activeSelf());  // bought: level 1 open
    EXPECT_TRUE(w.find("Grid/L1")->activeSelf());
    select->selectLevel(1);  // locked
    EXPECT_EQ(w.prefs().getInt("TruckLevelIDiki"), 0);
    select->selectLevel(0);
    EXPECT_EQ(w.prefs().getInt("TruckLevelIDiki"), 0);

    // The harbour index is still 0 here, which is why the win below is stored under names ending
    // in "iki0".
    ASSERT_TRUE(w.load("harbour", kHarbourLevel));
    w.frames(1);
    auto* m = w.component<ParkingManager>("Manager");
    // All six flags together mean parked. They stay set, so the run of 4.2 seconds outlasts the
    // four-second count, and with no hits the finish earns three stars.
    m->corner1 = m->corner2 = m->corner3 = m->corner4 = m->frontInside = m->backInside = true;
    w.run(4.2f);
    ASSERT_TRUE(w.find("Won")->activeSelf());
    EXPECT_EQ(w.prefs().getInt("Stariki0"), 3);
    EXPECT_GT(w.prefs().getFloat("TruckMinutesiki0"), 1.0f);
    EXPECT_EQ(w.prefs().getInt("TruckLevelNumiki"), 2);  // the newest open level: the next one opens
    // The count rises twice for one level: the win has already made it 2, and continuing makes it
    // 3 while moving the index from 0 to 1.
    w.component<CompletionScreen>("Won")->continueToNext();
    EXPECT_EQ(w.prefs().getInt("TruckLevelIDiki"), 1);
    EXPECT_EQ(w.prefs().getInt("TruckLevelNumiki"), 3);
    // The truck family's keys are untouched.
    EXPECT_EQ(w.prefs().getInt("TruckLevelNum"), 7);
    // Star5 is where a win would land with the truck's index, and Star0 where it would land with
    // the harbour index but the plain keys. Both must stay empty.
    EXPECT_EQ(w.prefs().getInt("TruckLevelID"), 5);
    EXPECT_EQ(w.prefs().getInt("Star5"), 0);
    EXPECT_EQ(w.prefs().getInt("Star0"), 0);
}

// The two indexes disagree on purpose: the truck's 0 would show A and the harbour's 1 shows B.
// Both levels start inactive, so the loader has to switch B on itself.
TEST(HarbourMap, TheLoaderReadsTheHarbourIndex) {
    test::TestWorld w;
    w.prefs().setInt("TruckLevelID", 0);
    w.prefs().setInt("TruckLevelIDiki", 1);
    ASSERT_TRUE(w.load("harbour", R"({"objects": [{"name": "A", "active": false}, {"name": "B", "active": false},
      {"name": "Loader", "components": [{"type": "LevelLoaderHarbour", "Levels": ["A", "B"]}]}]})"));
    w.frames(1);
    EXPECT_FALSE(w.find("A")->activeSelf());
    EXPECT_TRUE(w.find("B")->activeSelf());
}

// The parking clock across a minute: the frame that takes the seconds below zero
// still reads a clock, never "02:0-1".
TEST(ParkingClock, NeverShowsANegativeSecond) {
    // The clock starts 0.05 seconds above a full minute, so each frame length crosses zero at a
    // different point: 0.0333 on the second frame, 0.0069 on about the eighth. Thirty frames are
    // enough for all four.
    for (float dt : {0.0333f, 0.02f, 0.0167f, 0.0069f}) {
        test::TestWorld w(R"({"objects": [{"name": "Manager", "tag": "Manager", "components": [{"type": "ParkingManager",
            "timeLimit": true, "minutes": 3, "seconds": 0.05, "_text": "Clock"}]},
          {"name": "Clock", "components": [{"type": "TextLabel"}]}]})");
        // The text is checked after every single frame, since a wrong reading could last just one.
        for (int i = 0; i < 30; ++i) {
            w.frames(1, dt);
            EXPECT_EQ(w.component<TextLabel>("Clock")->text.find('-'), std::string::npos) << dt;
        }
    }
}

// The clock allows a tenth of a second. "Complete" stands for the delivery: it holds both the
// completion screen and the coin component, which is pointed at the clock through "sure", and it
// stays inactive until the test switches it on.
const char* kForkliftLevel = R"({"objects": [
  {"name": "Clock", "components": [{"type": "TimeDown", "failed": "Failed", "minutes": 0, "seconds": 0.1}]},
  {"name": "Failed", "active": false},
  {"name": "Complete", "active": false, "components": [{"type": "successforklift"},
     {"type": "paraekle", "sure": "Clock"}]},
  {"name": "Forklift", "tag": "Player", "components": [{"type": "PhysicsBody", "useGravity": false}]}]})";

// The run of 0.3 seconds outlasts the clock's 0.1, so the failed panel is up and the machine is
// held kinematic before the late delivery arrives. That delivery must be switched off again
// without changing the 100 coins or recording a won level.
TEST(TimeUp, TheMachineStopsAndALateDeliveryIsNoWin) {
    test::TestWorld w(kForkliftLevel);
    w.prefs().setInt("Coins", 100);
    w.run(0.3f);
    ASSERT_TRUE(w.find("Failed")->activeSelf());
    EXPECT_TRUE(w.component<PhysicsBody>("Forklift")->isKinematic);
    w.find("Complete")->setActive(true);  // the pallet rolls into the zone anyway
    w.frames(2);
    EXPECT_FALSE(w.find("Complete")->activeSelf());
    EXPECT_EQ(w.prefs().getInt("Coins"), 100);
    EXPECT_EQ(w.prefs().getInt("TruckLevelWonforklift"), 0);
    // Extra time from a reward lets it drive again.
    CountdownClock::addTimeTo(*w.engine);
    w.frames(1);
    EXPECT_FALSE(w.component<PhysicsBody>("Forklift")->isKinematic);
}

// No coins are stored, so the purchase is refused and the notice appears. The first second falls
// inside the notice's life; running a further kNoticeSeconds then passes its end whatever the
// constant is.
TEST(Shop, TheNotEnoughCoinsNoticeGoesAgain) {
    test::TestWorld w(R"({"objects": [{"name": "Shop", "components": [{"type": "modkontrol", "shopac": "Notice"}]},
      {"name": "Notice", "active": false}]})");
    w.frames(1);
    w.component<MapShop>("Shop")->purchase();
    w.run(1.0f);
    EXPECT_TRUE(w.find("Notice")->activeSelf());
    w.run(kNoticeSeconds);
    EXPECT_FALSE(w.find("Notice")->activeSelf());
}

// Forms a loop: the panel is given the slider, and the slider calls the panel's setvolume with its
// value. Both music fields name the same emitter, and the only volume the scene states is the
// emitter's 0.6.
const char* kMenu = R"({"objects": [
  {"name": "Music", "components": [{"type": "SoundEmitter", "volume": 0.6}]},
  {"name": "Menu", "components": [{"type": "ayar", "muzik": "Music", "muzik2": "Music", "sesdeger": "Volume"}]},
  {"name": "Volume", "components": [{"type": "UiSlider", "onValueChanged": {"call": "Menu/ayar.setvolume",
                                                                           "passValue": true}}]}]})";

// Setting up the menu must carry 0.6 from the emitter to the slider, not push the slider's value
// onto the music.
TEST(MusicVolume, StaysWhereItIsAndAMuteSurvivesAMenuReload) {
    test::TestWorld w(kMenu);
    w.frames(2);
    EXPECT_FLOAT_EQ(w.component<SoundEmitter>("Music")->volume, 0.6f);  // opening settings changes nothing
    EXPECT_FLOAT_EQ(w.component<UiSlider>("Volume")->value, 0.6f);
    // Zero is the telling value: an unset number also reads as 0, so a mute has to be told apart
    // from nothing saved.
    w.component<UiSlider>("Volume")->setValue(0);
    w.frames(1);
    EXPECT_FLOAT_EQ(w.component<SoundEmitter>("Music")->volume, 0);
    // The reload brings back the scene's own 0.6, so silence afterwards can come only from the
    // remembered choice.
    ASSERT_TRUE(w.engine->loadSceneNow("t"));
    w.frames(2);
    EXPECT_FLOAT_EQ(w.component<SoundEmitter>("Music")->volume, 0);
    EXPECT_FLOAT_EQ(w.component<UiSlider>("Volume")->value, 0);
}

}  // namespace
}  // namespace cy

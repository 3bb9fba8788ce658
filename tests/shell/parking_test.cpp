// The parking level manager: occupancy, the 3-2-1 count, scoring, collisions, countdown.
#include <gtest/gtest.h>

#include "platform/physics/physics.h"
#include "shell/parking.h"
#include "tests/support/test_world.h"

namespace cy {
namespace {

// The shared level: 1:30 on the clock and 300, 200 or 100 coins for none, one or two hits. The
// panels and stars start inactive, so finding one active proves the manager showed it. There are
// four obstacles because repeated bumps of one are ignored for a while, and failing takes four
// counted hits.
const char* kLevel = R"({"materials": {"spot": {"color": [1, 1, 1, 1]}}, "objects": [
  {"name": "Manager", "tag": "Manager", "components": [{"type": "ParkingManager",
     "FinishMenu": "Won", "FailedMenu": "Failed", "TimerCountMen": "Count", "Controller": "Pad",
     "CountDownText": "Count/Text", "CollistionCountText": "Hits", "FinishScoreText": "Award",
     "star1": "Won/S1", "star2": "Won/S2", "star3": "Won/S3", "bestTime": "Best", "currentTime": "Now",
     "ParkRenderer": "Spot", "CollisionScore0": 300, "CollisionScore1": 200, "CollisionScore2": 100,
     "timeLimit": true, "minutes": 1, "seconds": 30, "_text": "Clock", "TimeDownMenu": "ClockPanel"}]},
  {"name": "Spot", "components": [{"type": "MeshRenderer", "material": "spot"}]},
  {"name": "Won", "active": false, "children": [{"name": "S1", "active": false}, {"name": "S2", "active": false},
                                                 {"name": "S3", "active": false}]},
  {"name": "Failed", "active": false},
  {"name": "Count", "active": false, "children": [{"name": "Text", "components": [{"type": "TextLabel"}]}]},
  {"name": "Pad"}, {"name": "ClockPanel", "active": false},
  {"name": "Hits", "components": [{"type": "TextLabel"}]}, {"name": "Award", "components": [{"type": "TextLabel"}]},
  {"name": "Best", "components": [{"type": "TextLabel"}]}, {"name": "Now", "components": [{"type": "TextLabel"}]},
  {"name": "Clock", "components": [{"type": "TextLabel"}]},
  {"name": "Cone", "components": [{"type": "CollisionItem"}]},
  {"name": "Cone2", "components": [{"type": "CollisionItem"}]},
  {"name": "Barrier", "components": [{"type": "CollisionItem"}]},
  {"name": "Car", "components": [{"type": "CollisionItemCar"}]},
  {"name": "Truck", "tag": "Player", "components": [{"type": "PhysicsBody", "mass": 8000, "useGravity": false}]}]})";

// Each test starts with the level just loaded and its manager in m. That pointer belongs to the
// loaded scene: it must be fetched again after a reload and not used once the manager is
// destroyed.
class Parking : public ::testing::Test {
protected:
    void SetUp() override {
        // A count of 1 with no saved index makes this level, index 0, the newest open one. That is
        // the case in which a win opens the next level, and it is why records here end in 0.
        w.prefs().setInt("TruckLevelNum", 1);
        w.scene("oyun", kLevel);
        ASSERT_TRUE(w.engine->loadSceneNow("oyun"));
        w.frames(1);
        m = w.component<ParkingManager>("Manager");
        ASSERT_NE(m, nullptr);
    }
    // Sets by hand the six flags that the triggers would set. They hold until changed, so one call
    // keeps the truck parked through any number of frames.
    void park(bool on) { m->corner1 = m->corner2 = m->corner3 = m->corner4 = m->frontInside = m->backInside = on; }
    // Delivers the collision straight to the obstacle with the truck as the other party, so hits
    // happen at exact moments without simulating any contact.
    void hit(const char* item) {
        CollisionInfo c;
        c.other = w.find("Truck");
        w.find(item)->sendCollisionEnter(c);
    }
    bool shown(const char* p) { return w.find(p)->activeSelf(); }
    test::TestWorld w;
    ParkingManager* m = nullptr;
};

// The count shows 3, 2 and 1 for a second each and scores at the end of the fourth second. After
// 1.1 seconds it therefore reads "2", and after 4.1 the level is finished.
TEST_F(Parking, ParkingFourSecondsWithNoHitScoresThreeStars) {
    park(true);
    w.run(1.1f);
    EXPECT_TRUE(shown("Count"));
    EXPECT_EQ(w.component<TextLabel>("Count/Text")->text, "2");
    EXPECT_EQ(m->spotRenderer->material->color, Color::green());
    w.run(3.0f);
    EXPECT_TRUE(m->finished);
    EXPECT_TRUE(shown("Won"));
    EXPECT_TRUE(shown("Won/S3"));
    EXPECT_FALSE(shown("Pad"));
    EXPECT_EQ(w.prefs().getInt("Coins"), 300);
    EXPECT_EQ(w.prefs().getInt("LevelXP"), 300);
    EXPECT_EQ(w.prefs().getInt("Star0"), 3);
    EXPECT_EQ(w.prefs().getInt("TruckLevelNum"), 2);  // the newest open level opens the next
    EXPECT_EQ(w.prefs().getInt("PassedLevels"), 1);
    EXPECT_EQ(w.prefs().getInt("TotalPassed"), 1);
    EXPECT_EQ(w.component<TextLabel>("Award")->text, "Awarded Coins : 300");
    EXPECT_TRUE(w.component<PhysicsBody>("Truck")->isKinematic);  // the truck freezes
    // The saved time is what is left on the clock, not the time used: about 1:26 remains of 1:30.
    // The label checks compare only the start of the text, because the seconds depend on the
    // frames run.
    EXPECT_EQ(w.prefs().getFloat("TruckMinutes0"), m->minutes);
    EXPECT_EQ(w.component<TextLabel>("Best")->text.rfind("Best Time : 01:", 0), 0u);
    EXPECT_EQ(w.component<TextLabel>("Now")->text.rfind("CurrentTime : 01:", 0), 0u);
}

// Parking for 3.9 seconds and then leaving must lose all progress. If it were kept, the second
// stay would finish almost at once; instead 3.5 seconds is not enough and 4.1 is.
TEST_F(Parking, LeavingBeforeFourSecondsResetsTheCount) {
    park(true);
    w.run(3.9f);
    park(false);
    w.frames(1);
    EXPECT_EQ(w.component<TextLabel>("Count/Text")->text, "3");
    EXPECT_FALSE(shown("Count"));
    park(true);
    w.run(3.5f);
    EXPECT_FALSE(m->finished);  // needs another full four seconds
    w.run(0.6f);
    EXPECT_TRUE(m->finished);
}

// The waiting time belongs to each obstacle. The cone counts at 0 seconds and is ignored at 1,
// while the car counts at that same moment; at 4 seconds the cone counts again, making three.
TEST_F(Parking, AnObstacleCountsOncePerThreeSeconds) {
    hit("Cone");
    w.run(1);
    hit("Cone");
    EXPECT_EQ(m->collisionCount, 1);
    hit("Car");  // another item counts
    EXPECT_EQ(m->collisionCount, 2);
    w.run(3);
    hit("Cone");
    EXPECT_EQ(m->collisionCount, 3);
    EXPECT_EQ(w.prefs().getInt("TotalCollisions"), 3);
    EXPECT_EQ(w.component<TextLabel>("Hits")->text, "3");
    // Someone else's bump does not count.
    CollisionInfo other;
    // This collision names no other object, so it does not come from the player.
    w.find("Car")->sendCollisionEnter(other);
    EXPECT_EQ(m->collisionCount, 3);
}

// Hits taken while the count runs do not stop it, but they are included when it scores. Two hits
// give one star and the 100 coins of CollisionScore2.
TEST_F(Parking, TwoHitsScoreOneStar) {
    park(true);
    w.run(1);
    hit("Cone");
    hit("Car");
    w.run(3.2f);
    // Scored with two hits: one star.
    EXPECT_TRUE(shown("Won/S1"));
    EXPECT_EQ(w.prefs().getInt("Star0"), 1);
    EXPECT_EQ(w.prefs().getInt("Coins"), 100);
}

// The time runs out while the 3-2-1 count runs: the level fails, and the count that was
// under way scores nothing when it reaches 0.
TEST_F(Parking, TimeRunningOutDuringTheCountFailsWithoutAScore) {
    park(true);
    w.run(1);
    // Half a second is left when the count has three to go, so the level fails at about 1.5
    // seconds. The run then continues past the moment the count would have scored.
    m->minutes = 0;
    m->seconds = 0.5f;
    w.run(4);
    EXPECT_TRUE(shown("Failed"));
    EXPECT_FALSE(shown("Won"));
    EXPECT_FALSE(m->finished);
    EXPECT_EQ(w.prefs().getInt("Coins"), 0);
    EXPECT_EQ(w.prefs().getInt("Star0"), 0);
    EXPECT_EQ(w.prefs().getInt("TruckLevelNum"), 1);
    EXPECT_EQ(w.prefs().getInt("TotalFailed"), 1);
    // Running out of time leaves the body non-kinematic here, unlike finishing, giving up or the
    // fourth hit, which freeze the truck.
    EXPECT_FALSE(w.component<PhysicsBody>("Truck")->isKinematic);
}

// Giving up (the finish menu without a score) ends the level: a count under way scores
// nothing, and the time can no longer run out under the panel.
TEST_F(Parking, GivingUpEndsTheLevelWithoutAScore) {
    park(true);
    w.run(1);
    // Opening the panel directly hides the controls and freezes the truck within the call, before
    // another frame runs.
    m->showFinishPanel();
    EXPECT_FALSE(shown("Pad"));
    EXPECT_TRUE(w.component<PhysicsBody>("Truck")->isKinematic);
    w.run(4);  // the count would have reached 0
    EXPECT_FALSE(shown("Won/S3"));
    EXPECT_EQ(w.prefs().getInt("Coins"), 0);
    EXPECT_EQ(w.prefs().getInt("Star0"), 0);
    EXPECT_EQ(w.prefs().getInt("TruckLevelNum"), 1);
    // One second on the clock and then four different obstacles would each be enough to fail a
    // level still in play. Neither may change anything after giving up.
    m->seconds = 1;
    m->minutes = 0;
    w.run(2);  // nor does the clock run out under the panel
    for (const char* item : {"Cone", "Car", "Cone2", "Barrier"}) hit(item);  // nor do bumps count
    EXPECT_TRUE(shown("Won"));
    EXPECT_FALSE(shown("Failed"));
    EXPECT_EQ(m->collisionCount, 0);
    EXPECT_EQ(w.prefs().getInt("TotalFailed"), 0);
}

// The panel shows this finish's stars; the saved record keeps the best finish of the level.
TEST_F(Parking, TheSavedStarsAreTheLevelsBest) {
    // Each case is the stars already saved, the hits taken, and the stars expected in the store.
    // With {3, 2, 3} the finish earns one star and the saved three stay; with {1, 0, 3} a clean
    // finish raises one to three.
    struct Case { int kept, hits, want; };
    const Case cases[] = {{3, 2, 3}, {2, 2, 2}, {1, 0, 3}, {0, 1, 2}, {2, 3, 2}};
    for (auto& c : cases) {
        w.prefs().setInt("Star0", c.kept);
        // Each case needs a new manager, since the last one has finished. The store carries over,
        // but a win raises only the count and not the index, so every case scores into Star0.
        ASSERT_TRUE(w.engine->loadSceneNow("oyun"));
        w.frames(1);
        m = w.component<ParkingManager>("Manager");
        park(true);
        w.run(1);
        const char* items[] = {"Cone", "Car", "Barrier"};
        for (int i = 0; i < c.hits; ++i) hit(items[i]);
        w.run(3.2f);
        ASSERT_TRUE(m->finished) << c.kept << " " << c.hits;
        EXPECT_EQ(w.prefs().getInt("Star0"), c.want) << c.kept << " " << c.hits;
        // Three hits still finish the level, but the panel's stars are checked only for fewer.
        if (c.hits < 3) EXPECT_TRUE(shown(c.hits == 0 ? "Won/S3" : c.hits == 1 ? "Won/S2" : "Won/S1"));
    }
}

// Three hits are allowed and the fourth fails the level inside the collision call, with no frame
// needed. Four separate obstacles are used because a repeat within three seconds would not count.
TEST_F(Parking, TheFourthHitFailsEvenDuringTheCount) {
    park(true);
    w.run(1);
    for (const char* item : {"Cone", "Car", "Cone2"}) hit(item);
    EXPECT_FALSE(shown("Failed"));
    hit("Barrier");
    EXPECT_TRUE(shown("Failed"));
    EXPECT_FALSE(shown("Pad"));
    EXPECT_EQ(w.prefs().getInt("TotalFailed"), 1);
    EXPECT_TRUE(w.component<PhysicsBody>("Truck")->isKinematic);
    w.run(4);
    // From here m points at a destroyed object, so the remaining checks go through the store and
    // the scene.
    EXPECT_EQ(w.engine->findComponent<ParkingManager>(), nullptr);  // destroyed: no finish follows
    EXPECT_EQ(w.prefs().getInt("TotalPassed"), 0);
    EXPECT_FALSE(shown("Won"));
}

// A time-out disables the manager but does not destroy it, so m can still be read. The clock stops
// at "00:00" although the run goes a tenth of a second past it.
TEST_F(Parking, TheCountdownFailsTheLevelAtZero) {
    m->minutes = 0;
    m->seconds = 0.5f;
    w.run(0.6f);
    EXPECT_TRUE(shown("Failed"));
    EXPECT_FALSE(m->enabled());
    EXPECT_EQ(w.component<TextLabel>("Clock")->text, "00:00");
    EXPECT_EQ(w.prefs().getInt("TotalFailed"), 1);
}

TEST_F(Parking, CountdownTextAndWrap) {
    m->minutes = 2;
    m->seconds = 5.7f;
    // Seconds are cut down, not rounded: 5.7 reads as 05.
    w.frames(1);
    EXPECT_EQ(w.component<TextLabel>("Clock")->text, "02:05");
    m->seconds = 0.01f;
    // The first frame takes the seconds below zero and the second wraps them. A wrap on the first
    // frame would leave less than 59 after the second.
    w.frames(2);
    EXPECT_FLOAT_EQ(m->minutes, 1);
    EXPECT_FLOAT_EQ(m->seconds, 59);  // the wrap sets 59 and takes nothing off that frame
}

// More time left is the better result, and minutes and seconds must be compared as one time. 1:05
// beats 0:50 although 5 is less than 50, and 1:59 does not beat 2:00 although 59 is more than 0.
TEST(ParkingBestTime, MostTimeLeftIsKept) {
    struct Case { float oldM, oldS, m, s, wantM, wantS; };
    const Case cases[] = {{1, 20, 1, 30, 1, 30}, {1, 20, 1, 10, 1, 20}, {0, 50, 1, 5, 1, 5}, {2, 0, 1, 59, 2, 0}};
    for (auto& c : cases) {
        test::TestWorld w;
        w.prefs().setFloat("TruckMinutes0", c.oldM);
        w.prefs().setFloat("TruckSeconds0", c.oldS);
        w.scene("oyun", kLevel);
        ASSERT_TRUE(w.engine->loadSceneNow("oyun"));
        w.frames(1);
        auto* m = w.component<ParkingManager>("Manager");
        m->timeLimit = false;  // hold the clock where the case puts it
        m->minutes = c.m;
        m->seconds = c.s;
        m->corner1 = m->corner2 = m->corner3 = m->corner4 = m->frontInside = m->backInside = true;
        w.run(4.2f);
        ASSERT_TRUE(m->finished);
        EXPECT_FLOAT_EQ(w.prefs().getFloat("TruckMinutes0"), c.wantM);
        EXPECT_FLOAT_EQ(w.prefs().getFloat("TruckSeconds0"), c.wantS);
    }
}

// Sends trigger events by hand to see which tags each trigger accepts. A numbered corner follows
// the player through stay and exit, and the front marker follows the object tagged "Front" through
// enter and exit.
TEST(ParkingTriggers, CornersAndMarkersFollowTagsOnly) {
    test::TestWorld w;
    ASSERT_TRUE(w.load("s", R"({"objects": [
      {"name": "M", "tag": "Manager", "components": [{"type": "ParkingManager"}]},
      {"name": "C2", "components": [{"type": "ParkingTrigger", "tNum": 2, "tManager": "M"}]},
      {"name": "C9", "components": [{"type": "ParkingTrigger", "tNum": 9, "tManager": "M"}]},
      {"name": "F", "components": [{"type": "TriggerFrontBack", "manager": "M", "triggerType": 0}]},
      {"name": "Truck", "tag": "Player"}, {"name": "Nose", "tag": "Front"}, {"name": "Rock"}]})"));
    auto* m = w.component<ParkingManager>("M");
    TriggerInfo truck{w.find("Truck")}, nose{w.find("Nose")}, rock{w.find("Rock")};
    w.find("C2")->sendTriggerStay(rock);
    EXPECT_FALSE(m->corner2);
    w.find("C2")->sendTriggerStay(truck);
    EXPECT_TRUE(m->corner2);
    w.find("C9")->sendTriggerStay(truck);  // no such corner: nothing
    // corner2 is left out because the truck is still in it at this point.
    EXPECT_FALSE(m->corner1 || m->corner3 || m->corner4);
    w.find("C2")->sendTriggerExit(truck);
    EXPECT_FALSE(m->corner2);
    // The truck's own tag is not enough for the front marker; only the nose may set it, or the
    // flag would not show which way the truck faces.
    w.find("F")->sendTriggerEnter(truck);
    EXPECT_FALSE(m->frontInside);
    w.find("F")->sendTriggerEnter(nose);
    EXPECT_TRUE(m->frontInside);
    w.find("F")->sendTriggerExit(nose);
    EXPECT_FALSE(m->frontInside);
}

}  // namespace
}  // namespace cy

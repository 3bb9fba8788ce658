// The dump truck's body: tilt from buttons and keys, the lever, the tailgate,
// the hydraulic sounds, and the kit's rotating part and hinge.
#include <gtest/gtest.h>

#include "dumptruck/dumptruck.h"
#include "tests/support/test_world.h"

namespace cy {
namespace {

// At the controller's default speed of 0.2 per second, one such frame moves the tilt by 0.004, so
// a full tilt takes 250 frames.
constexpr float kDt = 0.02f;

// Each test gets a fresh yard, so held keys, tilt and engine state don't carry over. The pointers
// refer to components inside w and are only good while its scene is loaded.
class DumpTruck : public ::testing::Test {
protected:
    // The body turns from 0 to -50 degrees about x, so a tilt of 0.5 means -25. Its start, stop
    // and moved events are wired back to the controller, which is how sounds and tailgate follow
    // the motion. A scene that fails to load ends the set-up here, before any pointer is looked
    // up.
    void SetUp() override {
        ASSERT_TRUE(w.load("yard", R"({"objects": [
          {"name": "Truck", "components": [
            {"type": "DumpTruckController", "dumpBed": "Truck/Bed", "dumpBedLever": "Truck/Lever",
             "tailgateJoint": "Truck/Bed/Gate", "tailgateAnchor": "Truck/Bed/Anchor",
             "partsMovingSFX": "Truck/Run", "partsStartMovingSFX": "Truck/StartS", "partsStopMovingSFX": "Truck/StopS"},
            {"type": "DumpTruckKeyboardInput", "controller": "Truck", "engineKey": "E", "raiseKey": "R", "lowerKey": "F"}],
           "children": [
            {"name": "Bed", "components": [{"type": "RotatingPart", "_min": [0, 0, 0], "_max": [-50, 0, 0],
               "onStartMoving": {"call": "Truck/DumpTruckController.DumpbedMovementSFX", "arg": true},
               "onStopMoving": {"call": "Truck/DumpTruckController.DumpbedMovementSFX", "arg": false},
               "onMoved": "Truck/DumpTruckController.TailgatePhysics"}],
             "children": [
               {"name": "Gate", "position": [0, 1, -3], "components": [{"type": "KitHingeJoint", "connectedBody": "Truck/Bed",
                  "shutBlocker": "Truck/Bed/Block"}]},
               {"name": "Block"},
               {"name": "Anchor", "position": [0, 1, -3]}]},
            {"name": "Lever"},
            {"name": "Run", "components": [{"type": "SoundEmitter", "clip": "hydraulic", "loop": true}]},
            {"name": "StartS", "components": [{"type": "SoundEmitter", "clip": "start"}]},
            {"name": "StopS", "components": [{"type": "SoundEmitter", "clip": "stop"}]}]}]})"));
        w.frames(1);
        c = w.component<DumpTruckController>("Truck");
        bed = w.component<RotatingPart>("Truck/Bed");
        gate = w.component<KitHingeJoint>("Truck/Bed/Gate");
    }
    // A key stays down over later frames until it is let go with a second call; the tests rely on
    // this to hold keys.
    void key(char k, bool down) {
        if (down) w.engine->input().keyDown(key::letter(k));
        else w.engine->input().keyUp(key::letter(k));
    }
    test::TestWorld w;
    DumpTruckController* c = nullptr;
    RotatingPart* bed = nullptr;
    KitHingeJoint* gate = nullptr;
};

TEST_F(DumpTruck, RaiseButtonTiltsFullyInFiveSecondsAndLogsEveryFrame) {
    c->raisePressed();
    // Cleared after the press, so that the count below covers the frames alone.
    w.log().clear();
    w.frames(250, kDt);
    EXPECT_NEAR(c->bedTilt(), 1, 1e-4f);
    EXPECT_EQ(w.log().count("calisiyor"), 250u);
    // One second past the end: the tilt must stop at 1 and not run on to 1.2.
    w.frames(50, kDt);
    EXPECT_FLOAT_EQ(c->bedTilt(), 1);
    EXPECT_FLOAT_EQ(bed->movementInput(), 1);
    // Euler angles read back in 0 to 360, so -50 shows as 310.
    EXPECT_NEAR(w.find("Truck/Bed")->node().localEulerAngles().x, 310, 1e-2f);
    c->raiseReleased();
    c->lowerPressed();
    // Six seconds for a five second descent, which also shows the tilt stopping at 0.
    w.frames(300, kDt);
    EXPECT_FLOAT_EQ(c->bedTilt(), 0);
}

TEST_F(DumpTruck, BothButtonsCancelOut) {
    // Starts halfway, since at either end the stop would hide a drift. One button alone would move
    // the tilt by 0.08 in these 20 frames.
    c->bedTilt(0.5f);
    c->raisePressed();
    c->lowerPressed();
    w.frames(20, kDt);
    EXPECT_NEAR(c->bedTilt(), 0.5f, 1e-5f);
}

TEST_F(DumpTruck, EngineOffStopsTheKeysButNotTheButtons) {
    key('e', true);
    // The press needs a frame of its own before the release, or the key would be up again by the
    // time input is read.
    w.frames(1, kDt);
    key('e', false);
    EXPECT_FALSE(c->engineRunning());
    key('r', true);
    w.frames(50, kDt);
    EXPECT_FLOAT_EQ(c->bedTilt(), 0);
    EXPECT_FLOAT_EQ(c->leverAngle, 0);
    // R is still held here. One second adds 0.2 from the button alone; a working key would show up
    // as extra tilt.
    c->raisePressed();
    w.frames(50, kDt);
    EXPECT_NEAR(c->bedTilt(), 0.2f, 1e-4f);
    c->startEngine();
    c->raiseReleased();
    // The key held all along takes over once the engine runs, with no new press: 0.2 + 1 s * 0.2 =
    // 0.4.
    w.frames(50, kDt);
    EXPECT_NEAR(c->bedTilt(), 0.4f, 1e-4f);
}

TEST_F(DumpTruck, BothKeysRaiseAndTheLeverHeadsForMinusFifteen) {
    key('r', true);
    key('f', true);
    w.frames(5, kDt);
    EXPECT_NEAR(c->bedTilt(), 5 * kDt * 0.2f, 1e-5f);
    EXPECT_NEAR(c->leverAngle, -8, 1e-4f);  // 80 degrees per second
    // Another 0.4 s at 80 degrees per second would reach -40, so this checks the stop at -15, read
    // back from the node as 345.
    w.frames(20, kDt);
    EXPECT_FLOAT_EQ(c->leverAngle, -15);
    EXPECT_NEAR(w.find("Truck/Lever")->node().localEulerAngles().x, 345, 1e-3f);
    key('r', false);
    // F was down all the time and now has the lever to itself. The swing from -15 to 15 takes
    // 0.375 s of the second given; with both keys up the lever goes back to the middle.
    w.frames(50, kDt);
    EXPECT_FLOAT_EQ(c->leverAngle, 15);
    key('f', false);
    w.frames(50, kDt);
    EXPECT_FLOAT_EQ(c->leverAngle, 0);
}

// The starting tilt comes from the part's startInput, not from the controller: 0.25 of -40 is -10
// degrees, read back as 350.
TEST(DumpTruckSetup, NegativeSpeedIsUsedAsItsSizeAndTheTiltIsReadFromTheBody) {
    test::TestWorld w;
    ASSERT_TRUE(w.load("yard", R"({"objects": [
      {"name": "Bed", "components": [{"type": "RotatingPart", "_max": [-40, 0, 0], "startInput": 0.25}]},
      {"name": "Truck", "components": [{"type": "DumpTruckController", "dumpBedSpeed": -0.5, "dumpBed": "Bed"}]}]})"));
    w.frames(1);
    auto* c = w.component<DumpTruckController>("Truck");
    EXPECT_FLOAT_EQ(c->dumpBedSpeed, 0.5f);
    EXPECT_FLOAT_EQ(c->bedTilt(), 0.25f);
    EXPECT_NEAR(w.find("Bed")->node().localEulerAngles().x, 350, 1e-3f);
}

TEST_F(DumpTruck, TailgateLockAndUnlock) {
    c->unlockTailgate();
    EXPECT_FALSE(c->tailgateLocked);
    EXPECT_FLOAT_EQ(gate->limitMax, 90);
    c->lockTailgate();
    EXPECT_TRUE(c->tailgateLocked);
    EXPECT_FLOAT_EQ(gate->limitMin, 0);
    EXPECT_FLOAT_EQ(gate->limitMax, 0);

    // Locked: following the body does nothing.
    bed->setMovementInput(0.5f);
    // A value no real anchor has, so that any write by updateTailgate would show.
    gate->connectedAnchor = {9, 9, 9};
    c->updateTailgate();
    EXPECT_EQ(gate->connectedAnchor, Vec3(9, 9, 9));
    EXPECT_FLOAT_EQ(gate->limitMin, 0);

    c->unlockTailgate();
    c->updateTailgate();
    // Half of -50 degrees. The lower limit follows the body, and the anchor is put back from the
    // marker at (0, 1, -3).
    EXPECT_NEAR(gate->limitMin, -25, 1e-4f);  // the body's tilt angle
    EXPECT_NEAR((gate->connectedAnchor - Vec3(0, 1, -3)).magnitude(), 0, 1e-4f);
}

TEST_F(DumpTruck, UnlockedTailgateSwingsToHangAsTheBodyTips) {
    c->unlockTailgate();
    c->raisePressed();
    // Five seconds to tip fully and one more for the gate to settle.
    w.frames(300, kDt);
    // The body is 50 degrees nose-up; the gate hangs straight down, 50 degrees from the body.
    EXPECT_NEAR(gate->angle(), 50, 0.5f);
    EXPECT_NEAR(dot(w.find("Truck/Bed/Gate")->node().up(), Vec3::up()), 1, 1e-3f);
    EXPECT_FALSE(w.find("Truck/Bed/Block")->activeSelf());  // the opening is free
    c->raiseReleased();
    c->lockTailgate();
    w.frames(1, kDt);
    EXPECT_FLOAT_EQ(gate->angle(), 0);  // shut against its stops
    EXPECT_TRUE(w.find("Truck/Bed/Block")->activeSelf());
}

TEST_F(DumpTruck, HydraulicSoundsFollowTheBodysMotion) {
    auto* run = w.component<SoundEmitter>("Truck/Run");
    auto* startS = w.component<SoundEmitter>("Truck/StartS");
    auto* stopS = w.component<SoundEmitter>("Truck/StopS");
    key('r', true);
    w.frames(3, kDt);
    EXPECT_TRUE(run->isPlaying());
    // Three frames of motion but one start sound: it is played when motion begins, not on each
    // frame.
    EXPECT_EQ(startS->playCount(), 1u);
    EXPECT_EQ(stopS->playCount(), 0u);
    key('r', false);
    // The part notices that it has stopped only after a frame in which nobody wrote to it.
    w.frames(2, kDt);
    EXPECT_FALSE(run->isPlaying());
    EXPECT_EQ(stopS->playCount(), 1u);
    // Engine off: the sound switch is dead.
    c->stopEngine();
    c->playMovementSound(true);
    EXPECT_FALSE(run->isPlaying());
}

TEST(RotatingPartEvents, EndsAndMotion) {
    test::TestWorld w;
    ASSERT_TRUE(w.load("p", R"({"objects": [{"name": "Part", "components": [
        {"type": "RotatingPart", "_min": [0, 10, 0], "_max": [0, 70, 0]}]}]})"));
    w.frames(1);
    auto* p = w.component<RotatingPart>("Part");
    int maxHits = 0, minHits = 0;
    p->onReachedMaximum.addListener([&](float) { ++maxHits; });
    p->onReachedMinimum.addListener([&](float) { ++minHits; });
    // Halfway between 10 and 70 degrees is 40. The write itself marks the part as moving, and the
    // mark lasts through the next frame.
    p->setMovementInput(0.5f);
    EXPECT_TRUE(p->moving());
    w.frames(1);
    EXPECT_NEAR(w.find("Part")->node().localEulerAngles().y, 40, 1e-3f);
    EXPECT_TRUE(p->moving());
    w.frames(1);
    EXPECT_FALSE(p->moving());  // a frame without a write
    p->setMovementInput(0.5f);
    EXPECT_FALSE(p->moving());  // unchanged
    // Input past either end reports that end, straight from the call, as no frame runs before the
    // counts are checked. The angles are held to the range too.
    p->setMovementInput(1.2f);
    p->setMovementInput(-0.1f);
    EXPECT_EQ(maxHits, 1);
    EXPECT_EQ(minHits, 1);
    EXPECT_EQ(p->anglesFor(1.2f), Vec3(0, 70, 0));
    EXPECT_EQ(p->anglesFor(-0.1f), Vec3(0, 10, 0));
}

}  // namespace
}  // namespace cy

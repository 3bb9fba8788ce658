// The forklift's mast and the goal volumes that react to the pallet.
#include <gtest/gtest.h>

#include "tests/support/test_world.h"
#include "vehicles/forklift.h"

namespace cy {
namespace {

constexpr float kDt = 0.02f;

// The carriage runs between heights 0 and 2 at 1 unit a second and starts at 0.5, so one frame
// moves it by 0.02.
class Mast : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(w.load("forklift", R"({"objects": [
          {"name": "Forks", "position": [0, 0.5, 0]},
          {"name": "Lift", "components": [{"type": "Moveliftcar", "target": "Forks", "speed": 1,
            "Key1": "Q", "Key2": "E", "forwardPos": [0, 0, 0], "rearPos": [0, 2, 0]}]}]})"));
        lift = w.component<ForkCarriage>("Lift");
        forks = &w.find("Forks")->node();
    }
    float y() const { return forks->localPosition().y; }
    test::TestWorld w;
    ForkCarriage* lift = nullptr;
    Node* forks = nullptr;
};

TEST_F(Mast, ButtonsAndKeysAddUp) {
    struct Case { bool lowerButton, raiseButton, lowerKey, raiseKey; float dy; };
    // Each input that is on makes its own step: a button and a key the same way give 0.04, and
    // opposite buttons cancel out.
    const Case cases[] = {
        {false, true, false, false, +kDt},   {true, false, false, false, -kDt},
        {false, false, false, true, +kDt},   {false, false, true, false, -kDt},
        {false, true, false, true, +2 * kDt},  // button and key: two steps
        {true, true, false, false, 0},       // both ways: one step each
        {false, false, false, false, 0},
    };
    for (const Case& c : cases) {
        // Height 1 is midway between the ends, so no case is cut short by reaching one.
        forks->setLocalPosition({0, 1, 0});
        lift->lowering = c.lowerButton;
        lift->raising = c.raiseButton;
        if (c.lowerKey) w.engine->input().keyDown(key::letter('q'));
        if (c.raiseKey) w.engine->input().keyDown(key::letter('e'));
        w.frames(1, kDt);
        w.engine->input().releaseAll();
        EXPECT_NEAR(y(), 1 + c.dy, 1e-5f) << c.lowerButton << c.raiseButton << c.lowerKey << c.raiseKey;
    }
}

TEST_F(Mast, StopsExactlyOnItsEnds) {
    lift->raisePressed();
    // Three seconds are more than either trip needs: 1.5 units up from the start, then 2 down. The
    // comparison is exact because the carriage must land on its end.
    w.run(3);
    EXPECT_EQ(forks->localPosition(), Vec3(0, 2, 0));
    // With the raise button still held, the two steps would cancel and the carriage would stay at
    // the top.
    lift->raiseReleased();
    lift->lowerPressed();
    w.run(3);
    EXPECT_EQ(forks->localPosition(), Vec3(0, 0, 0));
    // With the lower button still down, more frames must not push the carriage past its end.
    w.frames(5);
    EXPECT_EQ(forks->localPosition(), Vec3(0, 0, 0));
}

TEST_F(Mast, StaysStillUntilTheSpeedButtonWithoutASpeed) {
    lift->speed = 0;
    lift->raisePressed();
    w.frames(10);
    EXPECT_FLOAT_EQ(y(), 0.5f);
    // The raise button is still held, so the carriage starts as soon as it has a speed: ten frames
    // at 1 unit a second take it from 0.5 to 0.7.
    lift->unitSpeed();
    w.frames(10);
    EXPECT_NEAR(y(), 0.5f + 10 * kDt, 1e-5f);
}

// Of all the objects, the pallet alone carries the Cargo tag, and the second volume with a box
// list has just two boxes and no sound or pallets set. The type and field names are the stored
// ones and have to be spelled exactly as registered.
class CargoVolumes : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(w.load("forklift", R"({"objects": [
          {"name": "Pallet", "tag": "Cargo"},
          {"name": "Body"},
          {"name": "First"}, {"name": "Next", "active": false}, {"name": "Arrow"},
          {"name": "ForkPallet", "active": false}, {"name": "FreePallet"}, {"name": "Camera"},
          {"name": "Carried"}, {"name": "Delivered", "active": false},
          {"name": "B0"}, {"name": "B1"}, {"name": "B2"}, {"name": "B3"}, {"name": "B4"}, {"name": "B5"}, {"name": "B6"},
          {"name": "Finish", "active": false},
          {"name": "Sound", "components": [{"type": "SoundEmitter"}]},
          {"name": "Pickup", "components": [{"type": "paletkontrol", "ilkhedef": "First", "sonrakihedef": "Next",
             "okisaret": "Arrow", "bicakpalet": "ForkPallet", "tasinanpalet": "FreePallet", "ses": "Sound",
             "kamera": "Camera"}]},
          {"name": "Delivery", "components": [{"type": "kargo", "finish": "Finish", "forklift_paletler": "Carried",
             "sensor_paletler": "Delivered", "bicakpalet": "ForkPallet", "ses": "Sound",
             "box": ["B0", "B1", "B2", "B3", "B4", "B5", "B6"]}]},
          {"name": "Short", "components": [{"type": "kargo", "finish": "Finish", "box": ["B0", "B1"]}]},
          {"name": "Goal", "components": [{"type": "sensor", "finish": "Finish", "ses": "Sound"}]},
          {"name": "Park", "components": [{"type": "parket", "finsih": "Finish"}]}]})"));
        w.frames(1);
    }
    TriggerInfo touch(const char* who) { return {w.find(who), nullptr}; }
    bool active(const char* path) { return w.find(path)->activeSelf(); }
    test::TestWorld w;
};

TEST_F(CargoVolumes, OnlyThePalletCounts) {
    // Both events are sent to every volume because they do not listen to the same one: the pickup
    // acts on stay, the others on enter.
    for (const char* volume : {"Pickup", "Delivery", "Goal", "Park"}) {
        w.find(volume)->sendTriggerEnter(touch("Body"));
        w.find(volume)->sendTriggerStay(touch("Body"));
    }
    // Longer than the three-second delay, so an opening wrongly set off by the body would have
    // happened by now.
    w.run(4);
    EXPECT_TRUE(active("First"));
    EXPECT_TRUE(active("FreePallet"));
    EXPECT_TRUE(active("Carried"));
    EXPECT_TRUE(active("B0"));
    EXPECT_FALSE(active("Finish"));
    EXPECT_EQ(w.component<SoundEmitter>("Sound")->playCount(), 0u);
}

TEST_F(CargoVolumes, PickupSwapsThePalletsAndRestartsTheSoundEveryStep) {
    auto* sound = w.component<SoundEmitter>("Sound");
    // Stay events repeat while the pallet is inside. The swap looks the same after one or three of
    // them, but the sound is started each time.
    for (int i = 0; i < 3; ++i) w.find("Pickup")->sendTriggerStay(touch("Pallet"));
    EXPECT_FALSE(active("First"));
    EXPECT_TRUE(active("Next"));
    EXPECT_FALSE(active("Arrow"));
    EXPECT_TRUE(active("ForkPallet"));
    EXPECT_FALSE(active("FreePallet"));
    EXPECT_FALSE(active("Camera"));
    EXPECT_EQ(sound->playCount(), 3u);
}

TEST_F(CargoVolumes, DeliveryOpensTheCompletionThreeSecondsLater) {
    // The fork's pallet is inactive in the scene; it is switched on here so that finding it off
    // afterwards proves something.
    w.find("ForkPallet")->setActive(true);
    w.find("Delivery")->sendTriggerEnter(touch("Pallet"));
    EXPECT_FALSE(active("Carried"));
    EXPECT_FALSE(active("ForkPallet"));
    EXPECT_TRUE(active("Delivered"));
    for (const char* b : {"B0", "B1", "B2", "B3", "B4", "B5"}) EXPECT_FALSE(active(b)) << b;
    EXPECT_TRUE(active("B6"));  // only a row of six
    // Runs of 2.9 s and then 0.2 s put the checks on either side of the three-second mark.
    w.run(2.9f);
    EXPECT_FALSE(active("Finish"));
    w.run(0.2f);
    EXPECT_TRUE(active("Finish"));
}

TEST_F(CargoVolumes, ShortBoxListHidesWhatItHasAndGoesOn) {
    // Two boxes are listed where a full row is six. The missing ones must not stop the delayed
    // opening, and B2, which is not in this list, stays on.
    w.find("Short")->sendTriggerEnter(touch("Pallet"));
    EXPECT_FALSE(active("B0"));
    EXPECT_FALSE(active("B1"));
    EXPECT_TRUE(active("B2"));
    w.run(3.1f);
    EXPECT_TRUE(active("Finish"));
}

TEST_F(CargoVolumes, SensorWaitsAndParketDoesNot) {
    w.find("Goal")->sendTriggerEnter(touch("Pallet"));
    EXPECT_EQ(w.component<SoundEmitter>("Sound")->playCount(), 1u);
    w.run(2.9f);
    EXPECT_FALSE(active("Finish"));
    w.run(0.2f);
    EXPECT_TRUE(active("Finish"));

    // Hidden again so that the second volume has to open it by itself, this time with no time
    // passing.
    w.find("Finish")->setActive(false);
    w.find("Park")->sendTriggerEnter(touch("Pallet"));
    EXPECT_TRUE(active("Finish"));
}

TEST_F(CargoVolumes, StartRegistersTheDeliveryVolumeAndResetsTheCounter) {
    // A value other than zero shows that registering really resets the counter.
    w.prefs().setInt("sayi", 7);
    auto* k = w.component<DeliveryZone>("Delivery");
    EXPECT_EQ(w.engine->instance<DeliveryZone>(), nullptr);  // the engine's set-up does not call it
    k->registerInstance();
    EXPECT_EQ(k->instance, k);
    EXPECT_EQ(w.engine->instance<DeliveryZone>(), k);
    EXPECT_EQ(w.prefs().getInt("sayi"), 0);
}

TEST_F(CargoVolumes, ADestroyedCompletionObjectIsNotTouched) {
    w.find("Goal")->sendTriggerEnter(touch("Pallet"));
    // The opening is already waiting when its object goes away, so the delayed step must cope with
    // a target that no longer exists.
    w.engine->destroy(*w.find("Finish"));
    w.run(3.5f);  // no crash, nothing to open
    EXPECT_EQ(w.find("Finish"), nullptr);
}

}  // namespace
}  // namespace cy

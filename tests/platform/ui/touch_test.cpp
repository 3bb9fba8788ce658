// The multi-touch capture layer: fingers, hold buttons, sliders, focus loss.
#include <gtest/gtest.h>

#include "platform/ui/touch.h"
#include "tests/support/test_world.h"

namespace cy {
namespace {

// Two hold buttons side by side, a slider below, on a 1280 x 720 screen
// (laid out below the banner's strip, so they sit at y = 100, 400 and 500).
const char* kScene = R"({ "scene": "t", "objects": [
  { "name": "Left",  "components": [ { "type": "UiButton", "anchor": [0, 0], "pivot": [0, 0], "position": [100, 44], "size": [200, 100] } ] },
  { "name": "Right", "components": [ { "type": "UiButton", "anchor": [0, 0], "pivot": [0, 0], "position": [400, 44], "size": [200, 100] } ] },
  { "name": "Slider", "components": [ { "type": "UiSlider", "anchor": [0, 0], "pivot": [0, 0], "position": [100, 344], "size": [400, 40], "value": 0 } ] },
  { "name": "Modal", "active": false, "components": [ { "type": "UiImage", "order": 5, "anchor": [0, 0], "pivot": [0, 0],
      "position": [0, 0], "size": [1280, 720], "color": "#00000080" } ],
    "children": [ { "name": "Ok", "components": [ { "type": "UiButton", "anchor": [0, 0], "pivot": [0, 0], "position": [500, 444], "size": [100, 50] } ] } ] }
] })";

const Vec2 kScreen{1280, 720};

struct Counts {
    int clicks = 0, presses = 0, releases = 0;
};

// The buttons are found once and their events counted, so a test can tell a press, a release and a
// click apart. The world is declared before the router, which is built on its engine.
class TouchTest : public ::testing::Test {
protected:
    TouchTest() : world(kScene), touch((*world.engine)) {
        EXPECT_TRUE(world.loaded());
        wire("Left", left, leftCount);
        wire("Right", right, rightCount);
    }
    void wire(const std::string& name, UiButton*& b, Counts& c) {
        b = world.find(name)->getComponent<UiButton>();
        b->onClick.addListener([&c](float) { ++c.clicks; });
        b->onPress.addListener([&c](float) { ++c.presses; });
        b->onRelease.addListener([&c](float) { ++c.releases; });
    }
    test::TestWorld world;
    TouchRouter touch;
    UiButton* left = nullptr;
    UiButton* right = nullptr;
    Counts leftCount, rightCount;
};

// Left covers x 100 to 300 and Right x 400 to 600, both y 100 to 200, so x = 150 and x = 450 each
// hit one button.
TEST_F(TouchTest, TwoFingersHoldTwoButtonsAndLiftingOneReleasesOnlyIt) {
    EXPECT_TRUE(touch.fingerDown(1, {150, 150}, kScreen));
    EXPECT_TRUE(touch.fingerDown(2, {450, 150}, kScreen));
    EXPECT_TRUE(left->held());
    EXPECT_TRUE(right->held());

    touch.fingerUp(1, {150, 150}, kScreen);
    EXPECT_FALSE(left->held());
    EXPECT_TRUE(right->held());
    EXPECT_EQ(leftCount.releases, 1);
    EXPECT_EQ(rightCount.releases, 0);
}

// The button a finger came down on keeps it until it lifts. Right, though under the finger at the
// end, gets neither press nor click.
TEST_F(TouchTest, AFingerStaysCapturedWhenItSlidesOff) {
    touch.fingerDown(1, {150, 150}, kScreen);
    touch.fingerMove(1, {450, 150}, kScreen);  // now over the other button
    EXPECT_TRUE(left->held());
    EXPECT_FALSE(right->held());
    touch.fingerUp(1, {450, 150}, kScreen);
    EXPECT_FALSE(left->held());
    EXPECT_EQ(leftCount.clicks, 0) << "lifted off the button: no tap";
    EXPECT_EQ(rightCount.presses + rightCount.clicks, 0);
}

TEST_F(TouchTest, ATapDownAndUpOnTheButtonClicksOnce) {
    touch.fingerDown(TouchRouter::kMouse, {150, 150}, kScreen);
    // Ten units away but still on the button: a tap needs down and up on the same button, not at
    // the same point.
    touch.fingerUp(TouchRouter::kMouse, {160, 160}, kScreen);
    EXPECT_EQ(leftCount.clicks, 1);
    EXPECT_EQ(leftCount.presses, 1);
    EXPECT_EQ(leftCount.releases, 1);
}

TEST_F(TouchTest, FocusLossReleasesEveryHeldButton) {
    touch.fingerDown(1, {150, 150}, kScreen);
    touch.fingerDown(2, {450, 150}, kScreen);
    touch.releaseAll();
    EXPECT_FALSE(left->held());
    EXPECT_FALSE(right->held());
    // The router forgets the fingers as well as the buttons, so a late up event finds no capture
    // and returns false.
    EXPECT_EQ(touch.activeFingers(), 0u);
    EXPECT_EQ(leftCount.clicks + rightCount.clicks, 0) << "letting go is not a tap";
    // The fingers' later up events are nobody's.
    EXPECT_FALSE(touch.fingerUp(1, {150, 150}, kScreen));
}

// Press and release fire for the first finger down and the last one up, not per finger: two
// fingers give one of each.
TEST_F(TouchTest, TwoFingersOnOneButtonHoldItUntilBothLift) {
    touch.fingerDown(1, {150, 150}, kScreen);
    touch.fingerDown(2, {200, 150}, kScreen);
    touch.fingerUp(1, {150, 150}, kScreen);
    EXPECT_TRUE(left->held());
    touch.fingerUp(2, {200, 150}, kScreen);
    EXPECT_FALSE(left->held());
    EXPECT_EQ(leftCount.presses, 1);
    EXPECT_EQ(leftCount.releases, 1);
}

TEST_F(TouchTest, TouchesOffTheControlsAreLeftForOthers) {
    // False tells the caller that no control took the touch, so it can be used for something else.
    // Later moves of that finger are refused too.
    EXPECT_FALSE(touch.fingerDown(1, {900, 600}, kScreen));
    EXPECT_FALSE(touch.captured(1));
    EXPECT_FALSE(touch.fingerMove(1, {901, 600}, kScreen));
}

TEST_F(TouchTest, HiddenOrLockedButtonsDoNothing) {
    // A locked button is still on screen but fires nothing; the inactive one below does not take
    // the finger at all.
    right->interactable = false;
    touch.fingerDown(1, {450, 150}, kScreen);
    touch.fingerUp(1, {450, 150}, kScreen);
    EXPECT_EQ(rightCount.presses + rightCount.clicks, 0);

    world.find("Left")->setActive(false);
    EXPECT_FALSE(touch.fingerDown(2, {150, 150}, kScreen));
    EXPECT_EQ(leftCount.presses, 0);
}

TEST_F(TouchTest, AButtonHiddenWhileHeldLetsGoAndIsNotTapped) {
    touch.fingerDown(1, {150, 150}, kScreen);
    world.find("Left")->setActive(false);
    // Hiding lets go at once, before the finger lifts. The later up must not add a second release,
    // hence the count of 1.
    EXPECT_FALSE(left->held());
    touch.fingerUp(1, {150, 150}, kScreen);
    EXPECT_EQ(leftCount.releases, 1);
    EXPECT_EQ(leftCount.clicks, 0);
}

TEST_F(TouchTest, ASliderFollowsItsFingerAcrossItsWidth) {
    auto* s = world.find("Slider")->getComponent<UiSlider>();
    touch.fingerDown(3, {200, 420}, kScreen);
    // The slider runs from x = 100 over a width of 400, so x = 200 gives (200 - 100) / 400 = 0.25.
    EXPECT_NEAR(s->value, 0.25f, 1e-4);
    // Unclamped this would be (1000 - 100) / 400 = 2.25. The finger keeps its slider although y is
    // far outside it.
    touch.fingerMove(3, {1000, 900}, kScreen);  // far off: clamped
    EXPECT_FLOAT_EQ(s->value, 1.0f);
    touch.fingerUp(3, {1000, 900}, kScreen);
    // Were the finger still captured, x = 100 would pull the value back to 0.
    touch.fingerMove(3, {100, 420}, kScreen);
    EXPECT_FLOAT_EQ(s->value, 1.0f) << "a lifted finger no longer drags";
}

// The full-screen image has order 5, above the buttons' default, and takes touches without being a
// button. Its child Ok still gets its own, as children lie over their parent.
TEST_F(TouchTest, AModalPanelShieldsTheButtonsUnderItButNotItsOwn) {
    world.find("Modal")->setActive(true);
    EXPECT_TRUE(touch.fingerDown(1, {150, 150}, kScreen));  // taken by the panel
    EXPECT_FALSE(left->held());
    touch.fingerUp(1, {150, 150}, kScreen);
    auto* ok = (*world.engine).find("Modal/Ok")->getComponent<UiButton>();
    int okClicks = 0;
    ok->onClick.addListener([&](float) { ++okClicks; });
    touch.fingerDown(2, {520, 520}, kScreen);
    touch.fingerUp(2, {520, 520}, kScreen);
    EXPECT_EQ(okClicks, 1);
}

// A second down for the same finger first lets go of what it held, without a click, so a lost up
// event cannot leave a button stuck or count the finger twice.
TEST_F(TouchTest, AFingerThatComesDownAgainWithoutLiftingStartsAfresh) {
    touch.fingerDown(1, {150, 150}, kScreen);
    touch.fingerDown(1, {450, 150}, kScreen);  // the up event never came
    EXPECT_FALSE(left->held());
    EXPECT_TRUE(right->held());
    EXPECT_EQ(leftCount.clicks, 0);
    EXPECT_EQ(touch.activeFingers(), 1u);
}

// An on-screen key (the hand brake, the horn) is the key itself to the game.
TEST_F(TouchTest, AButtonThatHoldsAKeyHoldsItWhileTheFingerStays) {
    InputState& in = world.engine->input();
    left->holdsKey = key::Space;
    touch.fingerDown(1, {150, 150}, kScreen);
    EXPECT_TRUE(in.held(key::Space));
    EXPECT_TRUE(in.pressed(key::Space));
    // held lasts as long as the finger, while pressed is true only for the frame of the press.
    world.frames(3);
    EXPECT_TRUE(in.held(key::Space));
    EXPECT_FALSE(in.pressed(key::Space)) << "pressed once, not every frame";
    touch.fingerUp(1, {150, 150}, kScreen);
    EXPECT_FALSE(in.held(key::Space));
    EXPECT_TRUE(in.released(key::Space));
    // Hidden while held: the key lets go too.
    touch.fingerDown(2, {150, 150}, kScreen);
    world.find("Left")->setActive(false);
    EXPECT_FALSE(in.held(key::Space));
}

TEST_F(TouchTest, ADestroyedControlIsForgotten) {
    touch.fingerDown(1, {150, 150}, kScreen);
    // After this the router no longer ties the finger to the control, so later events of that
    // finger cannot reach a destroyed button.
    touch.forget(*left);
    EXPECT_FALSE(touch.captured(1));
}

// A finger works a hold button's key and a pedal's stick from the moment it came down or
// lifted, inside the frame that follows, as a window key does.
TEST_F(TouchTest, AHeldButtonWorksItsKeyAndStickFromTheFingersMoment) {
    Engine& e = *world.engine;
    InputState& in = e.input();
    left->holdsKey = key::letter('w');
    // An analog value jumps to 1 at the moment of the press, whereas the key on Left moves its
    // axis gradually.
    right->onPress.addListener([&in](float) { in.setAnalog("Horizontal", 1); });
    const float dt = 0.1f;
    // The time is absolute on the engine's clock. The next frame covers 0.1 seconds, so 0.05 falls
    // at its middle.
    touch.fingerDown(1, {150, 150}, kScreen, e.clock().time + 0.05f);  // half-way through the next frame
    touch.fingerDown(2, {450, 150}, kScreen, e.clock().time + 0.05f);
    e.frame(dt);
    // axisAt takes a share of the frame: 0.25 is before the press and 0.75 after it, while axis
    // gives the value at the end.
    EXPECT_NEAR(in.axisAt("Vertical", 0.25f), 0, 1e-5f);
    EXPECT_NEAR(in.axis("Vertical"), 0.15f, 1e-4f);  // 3 a second for half the frame
    EXPECT_EQ(in.axisAt("Horizontal", 0.25f), 0);
    EXPECT_EQ(in.axisAt("Horizontal", 0.75f), 1);

    touch.fingerUp(1, {150, 150}, kScreen, e.clock().time + 0.025f);  // a quarter into the next
    e.frame(dt);
    // The axis climbs for another 0.025 seconds: 0.15 + 3 * 0.025 = 0.225. It then falls at the
    // same rate, losing 3 * 0.075 = 0.225, and is back at 0 as the frame ends.
    EXPECT_NEAR(in.axisAt("Vertical", 0.25f), 0.225f, 1e-4f);
    EXPECT_NEAR(in.axis("Vertical"), 0, 1e-4f);
}

// A hold button's desktop key holds what the button holds for as long as the key was down,
// not for whole frames.
TEST_F(TouchTest, AHoldButtonsShortcutKeyHoldsFromTheKeysMoment) {
    Engine& e = *world.engine;
    InputState& in = e.input();
    // Set from the press and release listeners, it keeps both the present state and the share of
    // the frame it was held.
    HeldFlag flag;
    right->shortcut = key::letter('q');
    right->onPress.addListener([&](float) { flag.set(true, in); });
    right->onRelease.addListener([&](float) { flag.set(false, in); });
    const float dt = 0.1f;
    in.keyDown(key::letter('q'), e.clock().time + 0.05f);  // half-way through the next frame
    e.frame(dt);
    EXPECT_TRUE(flag);
    EXPECT_NEAR(flag.heldShare(in), 0.5f, 1e-4f);
    in.keyUp(key::letter('q'), e.clock().time + 0.025f);  // a quarter into the next
    e.frame(dt);
    EXPECT_FALSE(flag);
    // Down from the frame's start until 0.025 of 0.1 seconds, so a quarter, even though the flag
    // is already false.
    EXPECT_NEAR(flag.heldShare(in), 0.25f, 1e-4f);
    e.frame(dt);
    // The share belongs to one frame: with no hold in this one it is 0 again.
    EXPECT_EQ(flag.heldShare(in), 0);
}

}  // namespace
}  // namespace cy

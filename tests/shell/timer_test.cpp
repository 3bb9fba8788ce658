/*
 * Steps a bare engine by hand and checks how the countdown and the count-up timer turn frame time
 * into label text, panels and fields. No scene is loaded: each test creates the objects, links
 * labels and panels to the component, then runs frames of a chosen length. Most steps are 0.25 s,
 * which a float holds exactly, so times can be compared with plain equality. Some calls reach the
 * countdown through the engine's current instance, which the tests look up only after a frame has
 * run.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/ui/ui.h"
#include "shell/timer.h"

namespace cy {
namespace {

// The pointers refer to objects the engine owns, so they are good only as long as this struct's
// engine lives.
struct Countdown {
    Engine e{EngineConfig{}};
    CountdownClock* t = nullptr;
    TextLabel* text = nullptr;
    TextLabel* warn = nullptr;
    SceneObject* failed = nullptr;
    SceneObject* warning = nullptr;

    Countdown(float minutes, float seconds) {
        auto& o = e.createObject("Countdown");
        text = &o.createChild("Text").addComponent<TextLabel>();
        warn = &o.createChild("Warn").addComponent<TextLabel>();
        failed = &o.createChild("Failed");
        warning = &o.createChild("Warning");
        failed->setActive(false);
        warning->setActive(false);
        // The links and the starting time are set after the component is added but before any
        // frame, so the first update already sees them.
        t = &o.addComponent<CountdownClock>();
        t->clockLabel = text;
        t->warningLabel = warn;
        t->failed = failed;
        t->warning = warning;
        t->minutes = minutes;
        t->seconds = seconds;
    }
    void run(int frames, float dt = 0.25f) {
        for (int i = 0; i < frames; ++i) e.frame(dt);
    }
};

TEST(CountdownClock, MinuteWrapsAt59SecondsAndWarnsInTheLast20) {
    Countdown c(1, 59);
    c.run(1);
    EXPECT_EQ(c.text->text, "1:58");  // 58.75 left
    EXPECT_EQ(CountdownClock::instance(c.e), c.t);
    // With the first frame this makes 236 frames of 0.25 s, which is 59 s.
    c.run(235);  // 59 s of countdown in all
    EXPECT_EQ(c.t->seconds, 0);
    EXPECT_EQ(c.t->minutes, 1);
    EXPECT_EQ(c.text->text, "1:00");
    // The wrap takes a frame of its own: 1:00 becomes 0:59 with no time taken off, and the next
    // frame goes on to 58.75.
    c.run(1);  // the wrap frame
    EXPECT_EQ(c.t->seconds, 59);
    EXPECT_EQ(c.t->minutes, 0);
    EXPECT_FALSE(c.failed->activeSelf());
    c.run(1);
    EXPECT_EQ(c.text->text, "0:58");
    // Down to 20.25 s left: no warning yet.
    while (c.t->seconds > 20.25f) c.run(1);
    EXPECT_FALSE(c.warning->activeSelf());
    // The check comes before the step, so this frame still sees 20.25 and only then steps to 20.
    c.run(1);  // now 20 s: the next frame's check raises it
    c.run(1);
    EXPECT_TRUE(c.warning->activeSelf());
    EXPECT_EQ(c.warn->text, "20");  // shown before this frame's step
    while (c.t->seconds > 5.5f) c.run(1);
    EXPECT_EQ(c.text->text, "0:05");  // not "0:5", which reads as fifty
}

TEST(CountdownClock, LastHundredthOverrunsIntoTimeOut) {
    Countdown c(0, 0.01f);
    // A step of 0.02 from 0.01 would leave -0.01; the clock has to stop at zero.
    c.run(1, 0.02f);
    EXPECT_TRUE(c.failed->activeSelf());
    EXPECT_EQ(c.text->text, "0:00");  // never "0:-1"
    c.run(1, 0.02f);
    EXPECT_EQ(c.text->text, "0:00");
    EXPECT_EQ(c.t->minutes, 0);
    EXPECT_EQ(c.t->seconds, 0);
    // It keeps running at 0:00 and keeps the fail panel up.
    c.failed->setActive(false);
    // Hiding the fail panel is not enough while the time is out, as the running clock raises it
    // again.
    c.run(3, 0.02f);
    EXPECT_TRUE(c.failed->activeSelf());
    EXPECT_EQ(c.text->text, "0:00");
}

TEST(CountdownClock, AddedTimeRestartsTheCountAfterTimeOut) {
    Countdown c(0, 0.01f);
    c.run(2, 0.02f);
    ASSERT_TRUE(c.failed->activeSelf());
    EXPECT_TRUE(CountdownClock::addTimeTo(c.e));
    // Only the minutes grow, so the clock reads 2:00 and the next frame wraps it to 1:59.
    EXPECT_EQ(c.t->minutes, 2);
    c.run(1, 0.02f);
    EXPECT_EQ(c.t->seconds, 59);
    EXPECT_EQ(c.t->minutes, 1);
    EXPECT_TRUE(c.failed->activeSelf());  // the reward screens hide their own panels
    c.run(1, 0.02f);
    EXPECT_EQ(c.text->text, "1:58");
}

TEST(CountdownClock, AddedTimeWithTenSecondsLeft) {
    Countdown c(0, 10);
    // A frame of zero length lets the component start without using any of its 10 seconds.
    c.run(1, 0);
    CountdownClock::addTimeTo(c.e);
    EXPECT_EQ(c.t->minutes, 2);
    EXPECT_EQ(c.t->seconds, 10);
}

TEST(CountdownClock, StandsStillAtTimeScaleZeroAndWhenDisabled) {
    Countdown c(1, 30);
    c.run(1);
    c.e.clock().timeScale = 0;
    // These 20 frames would take off 5 s if the clock still ran, both here and when it is
    // disabled.
    c.run(20);
    EXPECT_EQ(c.t->seconds, 29.75f);
    c.e.clock().timeScale = 1;
    c.t->setEnabled(false);  // the level is won
    c.run(20);
    EXPECT_EQ(c.t->seconds, 29.75f);
}

TEST(CountdownClock, WarnfalHidesTheWarningOnlyAtTheEnd) {
    Countdown c(0, 5);
    c.run(1);
    ASSERT_TRUE(c.warning->activeSelf());
    // About 4.75 s are left, too early for the call to have effect; with 1 s left the same call
    // works.
    c.t->hideWarning();
    EXPECT_TRUE(c.warning->activeSelf());
    c.t->seconds = 1;
    c.t->hideWarning();
    EXPECT_FALSE(c.warning->activeSelf());
    // Eight frames are 2 s, past the last second. The warning stays hidden although less than 20 s
    // are left, until addTime allows it again.
    c.run(8);  // through the time-out: it stays put away
    EXPECT_TRUE(c.failed->activeSelf());
    EXPECT_FALSE(c.warning->activeSelf());
    c.t->addTime();  // more time: the next last 20 seconds warn again
    c.t->minutes = 0;
    c.t->seconds = 15;
    c.run(1);
    EXPECT_TRUE(c.warning->activeSelf());
}

TEST(CountdownClock, InstanceIsTheLatestAndGoesWithItsObject) {
    Engine e{EngineConfig{}};
    EXPECT_FALSE(CountdownClock::addTimeTo(e));  // no countdown: nothing to act on
    auto& a = e.createObject("A").addComponent<CountdownClock>();
    e.frame(0.1f);
    auto& b = e.createObject("B").addComponent<CountdownClock>();
    e.frame(0.1f);
    EXPECT_EQ(CountdownClock::instance(e), &b);
    e.destroy(b.object());
    e.frame(0.1f);
    // The older countdown in A is still alive, but the instance does not fall back to it.
    EXPECT_EQ(CountdownClock::instance(e), nullptr);
    EXPECT_FALSE(CountdownClock::addTimeTo(e));
    (void)a;
}

TEST(Timer, ShowsMinutesSecondsHundredthsAndPauses) {
    Engine e{EngineConfig{}};
    auto& o = e.createObject("Clock");
    auto* label = &o.createChild("Label").addComponent<TextLabel>();
    auto& t = o.addComponent<Timer>();
    t.timerLabel = label;
    e.frame(0.25f);
    EXPECT_EQ(label->text, "00 : 00 : 00");
    // The first frame adds nothing to the shown time, so these 240 frames make exactly 60 s.
    for (int i = 0; i < 240; ++i) e.frame(0.25f);
    EXPECT_EQ(label->text, "01 : 00 : 00");
    e.clock().timeScale = 0;
    for (int i = 0; i < 40; ++i) e.frame(0.25f);
    EXPECT_EQ(label->text, "01 : 00 : 00");
    e.clock().timeScale = 1;
    // 61 frames add 15.25 s; the 40 paused frames before them add nothing.
    for (int i = 0; i < 61; ++i) e.frame(0.25f);
    EXPECT_EQ(label->text, "01 : 15 : 25");
    EXPECT_EQ(t.minutes, 1);
    EXPECT_EQ(t.seconds, 15);
    EXPECT_EQ(t.fraction, 25);
}

}  // namespace
}  // namespace cy

/*
 * Runs the analytics and push components inside a simulated world and checks what they send and
 * log. The component tests build a fresh SandboxWorld, attach components to scene objects, advance
 * frames or seconds, and then compare the JSON lines recorded for a service with the expected
 * text, or search the log. The last test needs no world, since it calls the revenue conversion
 * functions directly and checks the records they return.
 */
#include <gtest/gtest.h>

#include "analytics/analytics.h"
#include "tests/platform/services/sandbox_harness.h"

namespace cy {
namespace {

using test::SandboxWorld;

TEST(LevelEvents, EachSetUpSendsExactlyOneEventWithItsTwoParameters) {
    SandboxWorld w;
    w.e().createObject("Start").addComponent<LevelStartReport>();
    w.e().createObject("Up").addComponent<LevelUpReport>();
    // Running past the first frame would expose a report that is sent again on later frames, since
    // the whole vector is compared, order included.
    w.frames(3);
    EXPECT_EQ(w.lines("analytics"), (std::vector<std::string>{
        R"({"service":"analytics","event":"level_start","params":{"level_name":2,"Level2_Forklift":2}})",
        R"({"service":"analytics","event":"level_up","params":{"level":3,"Level3_Forklift":3}})",
    }));
    EXPECT_EQ(w.log().errorCount(), 0u);
    for (auto& l : w.log().lines()) EXPECT_EQ(l.find("would reject"), std::string::npos) << l;
}

TEST(PushMessages, TokenReachesAttributionOnlyAfterFiveSecondsMasked) {
    SandboxWorld w;
    w.services->attribution->start({"abc123def456", AttributionEnvironment::Production});
    w.e().createObject("Push").addComponent<PushTokenRelay>();
    // 4.75 s stops just short of the five-second wait, and the next 0.5 s brings it to 5.25 s,
    // just past it.
    w.seconds(4.75);
    EXPECT_TRUE(w.lines("attribution").size() == 1u);  // the start alone
    EXPECT_FALSE(w.logHas("Adjust Token: "));
    w.seconds(0.5);
    const std::string token = w.services->pushToken();
    ASSERT_FALSE(token.empty());
    EXPECT_TRUE(w.logHas("Adjust Token: " + maskSecret(token)));
    auto lines = w.lines("attribution");
    // Stops the test here if the second line is missing, because lines[1] would then be out of
    // range.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], R"({"service":"attribution","record":"push_token","token":")" + maskSecret(token) + "\"}");
    for (auto& l : w.log().lines()) EXPECT_EQ(l.find(token), std::string::npos) << l;
}

TEST(PushMessages, TheWaitIsGameTime) {
    SandboxWorld w;
    w.e().createObject("Push").addComponent<PushTokenRelay>();
    w.frames(1);
    // At scale 0 the 20 seconds add nothing to the wait, so 5.25 s more are needed once the scale
    // is back at 1. A wait on unscaled time would have ended already.
    w.e().clock().timeScale = 0;
    w.seconds(20);
    EXPECT_FALSE(w.logHas("Adjust Token: "));
    w.e().clock().timeScale = 1;
    w.seconds(5.25);
    EXPECT_TRUE(w.logHas("Adjust Token: "));
}

TEST(PushMessages, MessagesAreLoggedOnlyAfterStart) {
    SandboxWorld w;
    auto& m = w.e().createObject("Push").addComponent<PushTokenRelay>();
    w.frames(1);
    w.services->deliverTestMessage("sender-early");
    w.frames(1);
    EXPECT_FALSE(w.logHas("Received a new message from: "));
    m.startMessages();
    m.startMessages();  // a second press does not double the lines
    w.services->deliverTestMessage("sender-42", "hello");
    w.frames(1);
    EXPECT_EQ(w.logCount("Received a new message from: sender-42"), 1u);
}

TEST(PushMessages, NothingArrivesAfterTheComponentHasGone) {
    SandboxWorld w;
    auto& m = w.e().createObject("Push").addComponent<PushTokenRelay>();
    w.frames(1);
    m.startMessages();
    w.services->deliverTestMessage("sender-late");
    // No frame runs between the delivery and the destroy, so a message handed over on a later
    // frame finds the component gone.
    w.e().destroy(m.object());
    w.frames(2);
    EXPECT_FALSE(w.logHas("Received a new message from: "));
}

// The menu's settings button has a relay of its own, made again with every menu load;
// it hands "start" to the run's relay, so the subscription outlives it and stays single.
TEST(PushMessages, ALaterRelayHandsItsStartToTheRunsRelay) {
    SandboxWorld w;
    w.services->attribution->start({"abc123def456", AttributionEnvironment::Production});
    w.e().createObject("Services").addComponent<PushTokenRelay>();
    w.frames(1);
    auto makeButton = [&w] {
        SceneObject& o = w.e().createObject("Settings");
        SceneObject& on = w.e().createObject("On");
        auto& r = o.addComponent<PushTokenRelay>();
        // Set before the first frame runs, so the relay has its notice by the time it is updated.
        r.onNotice = &on;
        w.frames(1);
        return &r;
    };
    PushTokenRelay* first = makeButton();
    EXPECT_FALSE(first->onNotice->activeSelf());
    first->startMessages();
    EXPECT_TRUE(first->onNotice->activeSelf());
    w.e().destroy(first->object());  // the menu is loaded again
    PushTokenRelay* second = makeButton();
    // Nobody has called startMessages on this relay yet; its notice is on because the first
    // relay's start is still in force.
    EXPECT_TRUE(second->onNotice->activeSelf());
    second->startMessages();
    w.services->deliverTestMessage("sender-7");
    // Six seconds outlast the five-second token wait, so a second token subscription would show up
    // as another push_token line.
    w.seconds(6);
    EXPECT_EQ(w.logCount("Received a new message from: sender-7"), 1u);
    int tokens = 0;  // one token subscription for the run
    for (auto& l : w.lines("attribution")) tokens += l.find("push_token") != std::string::npos;
    EXPECT_EQ(tokens, 1);
}

TEST(Reports, RevenueRecordsOfTheTwoNetworks) {
    AdImpressionInfo info{"unit-x", "REWARDED", "Net", "menu", 0.0125};
    AdRevenueRecord m = mediationRevenueRecord(info);
    EXPECT_EQ(m.source, "applovin_max_sdk");
    EXPECT_EQ(m.revenue, 0.0125);
    EXPECT_EQ(m.currency, "USD");
    EXPECT_EQ(*m.network, "Net");
    EXPECT_EQ(*m.adUnit, "unit-x");
    EXPECT_EQ(*m.placement, "menu");
    AdRevenueRecord r = rewardedPaidRecord({"EUR", 25});  // micros
    EXPECT_DOUBLE_EQ(r.revenue, 0.000025);
    EXPECT_FALSE(r.network || r.adUnit || r.placement);
    AdRevenueRecord o = appOpenPaidRecord({"USD", 1234567});
    // Both operands fit a float exactly, so the rounding comes from the division; widened to
    // double, the quotient no longer equals 1.234567.
    EXPECT_EQ(o.revenue, static_cast<double>(1234567.0f / 1000000.0f));  // worked out in 32-bit floats
    EXPECT_NE(o.revenue, 1.234567);
}

}  // namespace
}  // namespace cy

/*
 * Checks the ad shown when the player comes back to the game, with the time of day set by hand.
 * AppOpen adds the component and lets its first ad load; returnAfter then plays one trip to the
 * background and back. Two clocks are at work: utcNow, moved by the tests, gives an ad its age,
 * while frames drive loading and closing.
 */
#include <gtest/gtest.h>

#include "ads/open_ads.h"
#include "tests/ads/ads_world.h"

namespace cy {
namespace {

using namespace std::chrono_literals;
using test::AdsWorld;

struct AppOpen : AdsWorld {
    std::chrono::system_clock::time_point now{std::chrono::hours(24 * 365 * 50)};
    AppOpenAds* o = nullptr;
    AppOpen() {
        // Replaced before the component exists, so its first ad is dated by this clock too.
        services->utcNow = [this] { return now; };
        o = &e().createObject("AppOpen").addComponent<AppOpenAds>();
        frames(1);
    }
    // The time jumps while the app is paused and only on utcNow; the game itself advances three
    // frames.
    void returnAfter(std::chrono::system_clock::duration d) {
        services->appPaused(true);
        frames(1);
        now += d;
        services->appPaused(false);
        frames(2);  // the dispatched show, then the network's report
    }
};

TEST(OpenAds, ShowsOnlyAdsYoungerThanFourHours) {
    AppOpen w;
    ASSERT_NE(w.o->ad, nullptr);
    w.returnAfter(3h + 59min);
    EXPECT_TRUE(w.services->overlay().shown);
    EXPECT_EQ(w.services->overlay().kind, "App open");
    EXPECT_TRUE(w.o->isShowingAd);
    EXPECT_TRUE(w.logHas("Displayed app open ad"));
    EXPECT_TRUE(w.logHas("Recorded ad impression"));

    AppOpen late;
    // Exactly four hours is already too old, while 3:59 above still passes.
    late.returnAfter(4h);
    EXPECT_FALSE(late.services->overlay().shown);
    EXPECT_NE(late.o->ad, nullptr);  // kept, never shown, not reloaded
}

TEST(OpenAds, GoingToTheBackgroundOnlyLogs) {
    AppOpen w;
    w.services->appPaused(true);
    w.frames(2);
    EXPECT_TRUE(w.logHas("App State is Background"));
    EXPECT_FALSE(w.services->overlay().shown);
}

TEST(OpenAds, NoSecondAdWhileOneIsShowing) {
    AppOpen w;
    // Keeps the first ad up, which would otherwise close after 1 s and let the later returns show
    // another.
    w.services->autoClose = false;
    w.returnAfter(1min);
    ASSERT_TRUE(w.o->isShowingAd);
    w.returnAfter(1min);
    w.returnAfter(1min);
    EXPECT_EQ(w.logCount("Displayed app open ad"), 1u);
    EXPECT_FALSE(w.logHas("Failed to present the ad"));
}

TEST(OpenAds, AfterACloseTheNextAdShowsOnlyOnceLoaded) {
    AppOpen w;
    w.returnAfter(1min);
    // The ad on screen is loaded already, so this slows only the reload after its close.
    w.services->setLatency(10, 10);
    w.frames(5);  // closes after 1 s; the reload takes 10 s
    EXPECT_TRUE(w.logHas("Closed app open ad"));
    EXPECT_FALSE(w.o->isShowingAd);
    EXPECT_EQ(w.o->ad, nullptr);
    // The minute passes on utcNow alone, so the reload is still under way.
    w.returnAfter(1min);
    EXPECT_FALSE(w.services->overlay().shown);
    w.seconds(10);
    ASSERT_NE(w.o->ad, nullptr);
    w.returnAfter(1min);
    EXPECT_TRUE(w.services->overlay().shown);
    EXPECT_EQ(w.logCount("Displayed app open ad"), 2u);
}

TEST(OpenAds, PaidEventIsScaledToWholeCurrency) {
    AppOpen w;
    // No manager runs in this world to start attribution, so the test does it.
    w.services->attribution->start({"abc123def456", AttributionEnvironment::Production});
    // The amount is in millionths: 2500000 becomes 2.5 in the record, while the log keeps the raw
    // figure.
    w.o->onPaid(AdValue{"USD", 2500000});
    ASSERT_FALSE(w.records("attribution").empty());
    EXPECT_TRUE(w.logHas("Received paid event. (currency: USD, value: 2500000"));
    EXPECT_EQ(w.records("attribution").back().dump(),
              R"({"service":"attribution","record":"ad_revenue","source":"admob_sdk","revenue":2.5,"currency":"USD"})");
}

TEST(OpenAds, FailedLoadIsLoggedAndNotRetried) {
    AdsWorld w;
    w.services->setLoadFailureRate(1);
    auto& o = w.e().createObject("AppOpen").addComponent<AppOpenAds>();
    // These 5 s go well past the 2 s after which the ad manager would first retry.
    w.frames(20);
    EXPECT_EQ(w.logCount("Failed to load the ad. (reason: No fill)"), 1u);
    EXPECT_EQ(o.ad, nullptr);
}

}  // namespace
}  // namespace cy

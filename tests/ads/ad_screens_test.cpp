/*
 * Drives the ad offers of the fail and bonus screens against sandboxed ad services and checks what
 * reaches saved progress, the countdown, the log and the overlay. Screen loads its fixture and
 * runs one frame; a test then requests an ad, steps frames until it has closed and reads the
 * outcome. The count of scene loads tells a reward that reloads the level from one that only
 * changes a value. Settings are passed in before the world is built.
 */
#include <gtest/gtest.h>

#include "ads/ad_screens.h"
#include "tests/ads/ads_world.h"

namespace cy {
namespace {

using test::AdsWorld;
using test::LevelCountdown;
using test::sandboxSettings;

struct Screen : AdsWorld {
    explicit Screen(const ServiceSettings& s = sandboxSettings()) : AdsWorld(s) {
        load("ads_screen");
        frames(1);
    }
    template <class T> T* screen(const char* path) { return find<T>(path); }
    // Six frames of 0.25 s outlast the 1 s test ad and leave room for the reward and the reload
    // after it.
    void watch() { frames(6); }
};

TEST(AdScreens, FailScreenSkipsTheTruckLevelOnlyForAVideoWatchedToTheEnd) {
    Screen w;
    w.prefs().setInt("TruckLevelID", 2);
    w.prefs().setInt("TruckLevelNum", 3);
    w.screen<SkipTruckLevelScreen>("Fail")->offerRewardedVideo();
    w.frames(1);
    ASSERT_TRUE(w.services->closeAd());  // before the video's end: no reward
    w.frames(1);
    EXPECT_EQ(w.prefs().getInt("TruckLevelID"), 2);
    EXPECT_TRUE(w.logHas("Closed rewarded from: Sandbox -> Completed False"));
    // The one load is the set-up's own, so the early close reloaded nothing.
    EXPECT_EQ(w.scenesLoaded("ads_screen"), 1u);

    w.screen<SkipTruckLevelScreen>("Fail")->offerRewardedVideo();
    w.watch();
    EXPECT_EQ(w.prefs().getInt("TruckLevelID"), 3);
    EXPECT_EQ(w.prefs().getInt("TruckLevelNum"), 4);
    // Taking the tail checks order as well as content: the close report comes before the level
    // line, which carries the new number, 3 + 1 = 4.
    std::vector<std::string> tail(w.log().lines().end() - 4, w.log().lines().end());
    EXPECT_EQ(tail[0], "Closed rewarded from: Sandbox -> Completed True");
    EXPECT_EQ(tail[1], "levelsuan4");
    EXPECT_EQ(tail[2], "on ");
    EXPECT_EQ(w.scenesLoaded("ads_screen"), 2u);
}

TEST(AdScreens, ForkliftFailScreenSkipsTheForkliftLevel) {
    Screen w;
    w.prefs().setInt("TruckLevelNumforklift", 5);
    w.prefs().setInt("TruckLevelIDforklift", 4);
    w.screen<SkipForkliftLevelScreen>("Fail2")->offerRewardedVideo();
    w.watch();
    EXPECT_EQ(w.prefs().getInt("TruckLevelNumforklift"), 6);
    EXPECT_EQ(w.prefs().getInt("TruckLevelIDforklift"), 5);
    EXPECT_FALSE(w.logHas("levelsuan"));
    EXPECT_EQ(w.scenesLoaded("ads_screen"), 2u);
}

TEST(AdScreens, BonusScreenAddsExactlyTwoMinutesWithoutReload) {
    Screen w;
    auto* t = w.find<LevelCountdown>("Countdown");
    float before = t->minutes;
    w.screen<ExtraTimeScreen>("Bonus")->offerRewardedVideo();
    w.watch();
    // An exact comparison works because the countdown drops a whole minute only when its seconds
    // run out.
    EXPECT_EQ(t->minutes, before + 2);
    EXPECT_EQ(w.scenesLoaded("ads_screen"), 1u);
}

TEST(AdScreens, NothingAvailableMeansNothingHappens) {
    auto s = sandboxSettings();
    s.loadFailureRate = 1;
    Screen w(s);
    w.screen<ExtraTimeScreen>("Bonus")->offerRewardedVideo();
    w.screen<ExtraTimeScreen>("Bonus")->openInterstitial();
    EXPECT_FALSE(w.services->overlay().shown);
}

TEST(AdScreens, InterstitialCloseWritesOnlyInDebug) {
    for (bool debug : {false, true}) {
        auto s = sandboxSettings();
        s.facadeDebug = debug;
        // A new world for each pass, so the debug lines of one do not count in the other.
        Screen w(s);
        w.screen<SkipTruckLevelScreen>("Fail")->openInterstitial();
        w.watch();
        const std::string line = "Interstitial closed from: Sandbox -> Resume Game ";
        EXPECT_EQ(w.logHas(line), debug);
        EXPECT_EQ(w.services->debugLines().size(), debug ? 1u : 0u);
    }
}

// With the ad manager about, a fail screen's interstitial keeps the manager's interval:
// the two together show at most one full-screen ad per interval.
TEST(AdScreens, InterstitialsKeepTheManagersInterval) {
    auto s = sandboxSettings();
    s.interstitialInterval = 90;
    Screen w(s);
    w.e().createObject("Manager").addComponent<AdManager>();
    w.seconds(2);
    auto* fail = w.screen<SkipTruckLevelScreen>("Fail");
    fail->openInterstitial();
    // The fail screen's first request goes through, while the manager holds back its own first one
    // when an interval is set.
    EXPECT_TRUE(w.services->overlay().shown);
    w.seconds(8);  // watched and closed; the next one has loaded
    ASSERT_FALSE(w.services->overlay().shown);
    // With an ad loaded again, the refusal below can only come from the interval.
    ASSERT_TRUE(w.services->facade->isInterstitialAvailable());
    fail->openInterstitial();
    EXPECT_FALSE(w.services->overlay().shown);
    EXPECT_TRUE(w.logHas("Interstitial held back: the last one was"));
    // The last ad is now about 98 s back, past the 90 s interval.
    w.seconds(90);
    fail->openInterstitial();
    EXPECT_TRUE(w.services->overlay().shown);
}

TEST(AdScreens, StoredConsentIsTurnedIntoARefusal) {
    // Not a Screen, because consent has to be stored before the scene loads.
    AdsWorld w;
    w.services->facade->setUserConsent(true);
    w.load("ads_screen");
    w.frames(1);
    EXPECT_EQ(w.prefs().getInt("AdFacadeConsent"), 2);
    EXPECT_TRUE(w.services->facade->userConsentWasSet());
}

TEST(AdScreens, BannerButtonHidesTheFacadeBanner) {
    Screen w;
    EXPECT_TRUE(w.services->facadeBannerShown());
    w.screen<SkipTruckLevelScreen>("Fail")->hideBannerAd();
    EXPECT_FALSE(w.services->facadeBannerShown());
}

}  // namespace
}  // namespace cy

/*
 * Runs the ad manager through real scene loads in the sandbox and checks its set-up order, retry
 * delays, interstitial interval, revenue records and the masking of keys. A test loads a scene,
 * runs frames so that the manager starts and requests its ads, then fetches it through
 * AdManager::instance. Delays are read from the times of log lines, so the log has to be stamped
 * before the load. Interstitial and rewarded loads share one failure counter, which is why the
 * expected times of one kind depend on the other.
 */
#include <gtest/gtest.h>

#include "ads/rewards.h"
#include "tests/ads/ads_world.h"

namespace cy {
namespace {

using test::AdsWorld;
using test::sandboxSettings;
using OJson = nlohmann::ordered_json;

// Turns n times into the n - 1 waits between them: 0.25 and 4.25 give 4. No time or a single one
// gives an empty list, since the loop starts at the second.
std::vector<float> gaps(const std::vector<float>& t) {
    std::vector<float> out;
    for (std::size_t i = 1; i < t.size(); ++i) out.push_back(t[i] - t[i - 1]);
    return out;
}

TEST(AdsManager, SetsUpOnceInOrderAndSurvivesSceneLoads) {
    AdsWorld w;
    w.stampLog();
    ASSERT_TRUE(w.load("ads_menu"));
    w.frames(1);
    auto* m = AdManager::instance(w.e());
    ASSERT_NE(m, nullptr);
    // Persistence keeps this object alive through the scene loads below, where the same pointer is
    // compared again.
    EXPECT_TRUE(m->object().persistent());
    std::vector<std::string> setup;
    for (auto& l : w.log().lines())
        if (l.find("AppLovin") != std::string::npos) setup.push_back(l);
    // The filter keeps the lines in the order they were written, so this checks the sequence and
    // also that no step ran twice.
    EXPECT_EQ(setup, (std::vector<std::string>{"Initial Max AppLovin", "Initial Inters AppLovin", "Load Inters AppLovin",
                                               "Initial Reward AppLovin", "Load Reward AppLovin"}));
    const TestBanner& b = w.services->banner();
    EXPECT_TRUE(b.created && b.shown);
    EXPECT_EQ(b.unit, "unit-banner-1111");
    EXPECT_EQ(b.position, BannerPosition::TopCenter);
    EXPECT_EQ(b.extras.at("adaptive_banner"), "false");
    EXPECT_EQ(b.background.r + b.background.g + b.background.b + b.background.a, 0);
    EXPECT_TRUE(w.services->attribution->started());  // once mediation said it was ready

    // A scene carrying another manager: the first stays, the second never starts.
    ASSERT_TRUE(w.load("ads_level"));
    w.frames(2);
    // The manager that came with the scene has to be gone, not merely idle.
    EXPECT_EQ(w.e().findComponents<AdManager>(true).size(), 1u);
    EXPECT_EQ(AdManager::instance(w.e()), m);
    EXPECT_EQ(w.logCount("Initial Max AppLovin"), 1u);
    ASSERT_TRUE(w.load("ads_menu"));
    w.frames(1);
    EXPECT_EQ(AdManager::instance(w.e()), m);
    EXPECT_EQ(w.logCount("Initial Max AppLovin"), 1u);
}

TEST(AdsManager, SharedRetryCounterAtFullFailure) {
    auto s = sandboxSettings();
    s.loadFailureRate = 1;
    AdsWorld w(s);
    // Only lines written after this call get a time, so it comes before the load that starts the
    // first requests.
    w.stampLog();
    w.load("ads_menu");
    // Long enough for four waits of each kind: the interstitial loads run to 106.25 s and the
    // rewarded ones to 148.25 s, and the next load of either is not due before 170.25 s.
    w.seconds(160);
    // Interstitial and rewarded failures count together: 2, 4, 8, 16, 32, 64, 64 ... alternate.
    EXPECT_EQ(gaps(w.timesOf("Load Inters AppLovin")), (std::vector<float>{2, 8, 32, 64}));
    // The rewarded ad takes the even failures: the 2nd waits 4 s, the 4th 16 s, the 6th and 8th 64
    // s. The odd ones, 2, 8, 32 and then 64 instead of 128, belong to the interstitial.
    EXPECT_EQ(gaps(w.timesOf("Load Reward AppLovin")), (std::vector<float>{4, 16, 64, 64}));
    EXPECT_TRUE(w.logHas("Banner ad failed to load with error code: NoFill"));
    EXPECT_EQ(w.logCount("Banner ad failed to load with error code: NoFill"), 1u);  // no banner retry
}

TEST(AdsManager, SevenInterstitialFailuresDoubleTheDelayUpToAMinute) {
    AdsWorld w;
    // Only this unit fails; the rewarded one still loads.
    w.services->setUnitFailureRate("unit-inters-2222", 1);
    w.stampLog();
    w.load("ads_menu");
    // The last load compared below falls at 192.25 s, so this leaves room to spare.
    w.seconds(260);
    // The rewarded ad's first load succeeds after the first interstitial failure and
    // resets the shared counter; from the second load on nothing else touches it.
    auto loads = w.timesOf("Load Inters AppLovin");
    // Nine loads leave eight after the erase. With fewer, resize would pad the list with zeros and
    // the last gaps would mean nothing.
    ASSERT_GE(loads.size(), 9u);
    // The load at 0.25 s goes, because the 2 s wait after it was counted before the reset. The
    // list then starts at 2.25 s, with a fresh run of failures.
    loads.erase(loads.begin());
    loads.resize(8);
    EXPECT_EQ(gaps(loads), (std::vector<float>{2, 4, 8, 16, 32, 64, 64}));
}

TEST(AdsManager, ASuccessOfEitherKindResetsTheSharedCounter) {
    AdsWorld w;
    w.services->setUnitFailureRate("unit-inters-2222", 1);
    w.services->setUnitFailureRate("unit-reward-3333", 1);
    w.stampLog();
    w.load("ads_menu");
    w.frames(1);
    // Both first loads have failed by now. From here the rewarded unit fills, so its retry at 4.25
    // s is the success that resets the counter.
    w.services->setUnitFailureRate("unit-reward-3333", 0);
    // Runs to 12.75 s, just past the interstitial load at 12.25 s; the one after that would wait 4
    // s, until 16.25 s.
    w.seconds(12.5);
    EXPECT_EQ(w.timesOf("Load Reward AppLovin"), (std::vector<float>{0.25f, 4.25f}));  // waited 4: counter shared
    // The rewarded success at 4.25 reset the counter: the failure at 10.25 waits 2.
    EXPECT_EQ(w.timesOf("Load Inters AppLovin"), (std::vector<float>{0.25f, 2.25f, 10.25f, 12.25f}));
}

TEST(AdsManager, ShowWithNothingLoadedOnlyLogs) {
    auto s = sandboxSettings();
    s.loadFailureRate = 1;
    AdsWorld w(s);
    w.load("ads_menu");
    w.frames(1);
    auto* m = AdManager::instance(w.e());
    m->showMediationInterstitial();
    m->showMediationRewarded();
    // The request is logged even with nothing loaded, so this line alone does not show that an ad
    // came up.
    EXPECT_TRUE(w.logHas("Show Inters AppLovin"));
    EXPECT_TRUE(w.logHas("Show Reward AppLovin"));
    EXPECT_FALSE(w.services->overlay().shown);
    m->rewardExtraTime();
    m->rewardSkipLevel();
    // The flags record the request, not a reward: they are up although no ad was shown.
    EXPECT_TRUE(m->extraTimeRequested);
    EXPECT_TRUE(m->skipLevelRequested);
    EXPECT_FALSE(w.services->overlay().shown);
}

// At most one interstitial per interval of real time, and none at the session's first completion.
TEST(AdsManager, InterstitialsKeepTheirIntervalAndSkipTheFirstCompletion) {
    auto s = sandboxSettings();
    s.interstitialInterval = 90;
    AdsWorld w(s);
    w.load("ads_menu");
    w.frames(1);
    auto* m = AdManager::instance(w.e());
    auto request = [&] {
        m->showMediationInterstitial();
        // Read before the clock moves on: two seconds later the ad has closed and the answer would
        // be false in either case.
        bool shown = w.services->overlay().shown;
        w.seconds(2);  // the 1 s test ad closes and the next one loads
        return shown;
    };
    EXPECT_FALSE(request());
    EXPECT_TRUE(w.logHas("Interstitial held back: first completion of the session"));
    EXPECT_TRUE(request());
    EXPECT_FALSE(request());
    EXPECT_TRUE(w.logHas("Interstitial held back: the last one was 2 s ago (interval 90 s)"));
    w.seconds(84);  // 88 s after the last one
    EXPECT_FALSE(request());
    // The refused request itself took 2 s, so the gap is now 92 s. Refusals do not restart the
    // interval, or this one would be held back too.
    w.seconds(2);
    EXPECT_TRUE(request());
    // The line counts requests, not ads: five were made and two were shown.
    EXPECT_EQ(w.logCount("Show Inters AppLovin"), 5u);
}

TEST(AdsManager, AClosedInterstitialIsReloadedAtOnce) {
    AdsWorld w;
    std::vector<float> loads;  // real time: the game stands still under the ad
    // A sink of its own, because stampLog records game time. It is added before the load so that
    // the set-up's request is the first entry.
    w.log().addSink([&](LogLevel, const std::string& l) {
        if (l == "Load Inters AppLovin") loads.push_back(w.e().clock().realtime);
    });
    w.load("ads_menu");
    w.frames(1);
    auto* m = AdManager::instance(w.e());
    m->showMediationInterstitial();
    EXPECT_TRUE(w.services->overlay().shown);
    float shownAt = w.e().clock().realtime;
    w.frames(6);
    // One load from the set-up and one after the close.
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_FLOAT_EQ(loads[1], shownAt + 1.0f);  // the frame the 1 s test ad closed
}

TEST(AdsManager, PaidInterstitialSendsTheEventThenTheRecord) {
    AdsWorld w;
    w.load("ads_menu");
    w.frames(1);
    AdManager::instance(w.e())->showMediationInterstitial();
    w.frames(1);
    // The revenue is read from the sandbox, so the expected records carry the figure the network
    // reported and not a fixed amount.
    AdImpressionInfo info = w.services->mediation->adInfo("unit-inters-2222");
    std::vector<std::string> lines;
    // Filtering by unit leaves out the banner's records and the start of attribution.
    for (auto& l : w.lines())
        if (l.find("unit-inters-2222") != std::string::npos) lines.push_back(l);
    ASSERT_EQ(lines.size(), 2u);
    // An ordered_json keeps its keys in the order they are written here, so comparing the dumps
    // checks key order as well as values.
    OJson event{{"service", "analytics"}, {"event", "ad_impression"},
                {"params", {{"ad_platform", "AppLovin"}, {"ad_source", "Sandbox Network"},
                            {"ad_unit_name", "unit-inters-2222"}, {"ad_format", "INTER"},
                            {"value", info.revenue}, {"currency", "USD"}}}};
    OJson record{{"service", "attribution"}, {"record", "ad_revenue"}, {"source", "applovin_max_sdk"},
                 {"revenue", info.revenue}, {"currency", "USD"}, {"network", "Sandbox Network"},
                 {"ad_unit", "unit-inters-2222"}, {"placement", ""}};
    EXPECT_EQ(lines[0], event.dump());
    EXPECT_EQ(lines[1], record.dump());
    EXPECT_TRUE(w.logHas("Interstitial revenue paid"));
}

TEST(AdsManager, PaidBannerIsLoggedAndRecorded) {
    AdsWorld w;
    w.load("ads_menu");
    w.frames(2);
    EXPECT_TRUE(w.logHas("Banner ad loaded"));
    EXPECT_TRUE(w.logHas("Banner ad revenue paid"));
    auto events = w.records("analytics");
    // No full-screen ad has been shown, so the banner's payment is the only event.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["params"]["ad_format"], "BANNER");
    auto attribution = w.records("attribution");
    ASSERT_EQ(attribution.size(), 2u);  // the start, then the banner's record
    EXPECT_EQ(attribution[1]["source"], "applovin_max_sdk");
    EXPECT_EQ(attribution[1]["ad_unit"], "unit-banner-1111");
}

// The menu's buttons sit on a buttons-only copy: a menu loaded again brings a fresh copy
// of the run's manager, which removes itself, while the buttons still reach the run's manager.
TEST(AdsManager, AButtonsOnlyCopyPassesItsButtonsOnAcrossMenuLoads) {
    AdsWorld w;
    ASSERT_TRUE(w.load("ads_menu_buttons"));
    w.frames(1);
    AdManager* m = AdManager::instance(w.e());
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->buttonsOnly);
    for (int load = 0; load < 2; ++load) {
        // Looked up on each pass, because the load at the end of the loop replaces the scene's
        // objects.
        auto* buttons = w.find<AdManager>("Buttons");
        ASSERT_NE(buttons, m);
        // Shown again on each pass; otherwise the second would find the banner already hidden and
        // prove nothing about the button.
        w.services->mediation->showBanner("unit-banner-1111");
        buttons->hideMediationBanner();
        EXPECT_FALSE(w.services->banner().shown) << load;
        ASSERT_TRUE(w.load("ads_menu_buttons"));
        w.frames(2);
        EXPECT_EQ(AdManager::instance(w.e()), m);
    }
    // Three menu loads, yet only the first manager was set up.
    EXPECT_EQ(w.logCount("Initial Max AppLovin"), 1u);
    EXPECT_EQ(w.e().findComponents<AdManager>(true).size(), 2u);  // the run's and the buttons
}

TEST(AdsManager, RatingButtonOpensTheStorePageFromTheSettings) {
    AdsWorld w;
    std::string opened;
    // The opener only notes the address, so the test opens nothing outside itself.
    w.e().setUrlOpener([&](const std::string& u) { opened = u; return true; });
    w.load("ads_menu");
    w.frames(1);
    AdManager::instance(w.e())->rateGame();
    EXPECT_EQ(opened, "https://store.example/details?id=com.example.craneyard");
}

TEST(AdsManager, FailedDependencyCheckIsLoggedAndAdsGoOn) {
    AdsWorld w;
    // Set before the load, since the dependency check belongs to the set-up.
    w.services->setDependencyStatus(DependencyStatus::UnavailableMissing);
    w.load("ads_menu");
    w.frames(2);
    EXPECT_TRUE(w.logHas("Could not resolve all Firebase dependencies: UnavailableMissing"));
    EXPECT_TRUE(w.services->mediation->isInterstitialReady("unit-inters-2222"));
}

TEST(AdsManager, NoIdKeyOrTokenReachesTheLog) {
    auto s = sandboxSettings();
    AdsWorld w(s);
    w.load("ads_level");
    w.frames(2);
    AdManager::instance(w.e())->showMediationRewarded();
    // Eight frames are 2 s, enough for the 1 s ad to play, close and be loaded again, so the lines
    // of all these steps are searched too.
    w.frames(8);
    for (auto& l : w.log().lines())
        for (auto* secret : {&s.sdkKey, &s.bannerUnit, &s.interstitialUnit, &s.rewardedUnit, &s.secondRewardedUnit,
                             &s.appOpenUnit, &s.appToken})
            EXPECT_EQ(l.find(*secret), std::string::npos) << l;
}

// Keys and ids print masked wherever a field is printed: the script's print, field dumps, logs.
TEST(AdsManager, SecretFieldsPrintMasked) {
    AdsWorld w;
    w.load("ads_level");
    w.frames(1);
    struct Case {
        const char* type;
        const char* field;
    };
    const Case secrets[] = {
        {"AdsManagerApplovin", "LovinSdk"}, {"AdsManagerApplovin", "LovinBanner"},
        {"AdsManagerApplovin", "LovinInters"}, {"AdsManagerApplovin", "LovinReward"},
        {"lovinreward", "adUnitId"}, {"lovinreward", "adUnitIdAdmob"},
        {"admobrwrd", "adUnitId"}, {"openads", "idOpen"},
    };
    for (auto& c : secrets) {
        SCOPED_TRACE(std::string(c.type) + "." + c.field);
        // Types and fields are looked up by their stored names. The asserts make a renamed one
        // fail here, before a null pointer is used.
        const TypeInfo* t = TypeRegistry::global().find(c.type);
        ASSERT_NE(t, nullptr);
        const FieldInfo* f = t->field(c.field);
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->opts.secret);
    }
    auto* m = AdManager::instance(w.e());
    EXPECT_EQ(m->sdkKey, "sdkkey-0123456789abcdef");  // the setting reached the field
    // Masking keeps the last four characters, enough to tell which key is set.
    EXPECT_EQ(m->type()->field("LovinSdk")->write(*m), "****cdef");
    // Five characters are too few to show a tail: "short" prints as bare asterisks, not as
    // "****hort".
    m->sdkKey = "short";
    EXPECT_EQ(m->type()->field("LovinSdk")->write(*m), "****");
    auto* r = w.find<MediationRewards>("Rewards");
    EXPECT_EQ(r->type()->field("adUnitId")->write(*r), "****3333");
}

TEST(AdsManager, WithoutServicesItOnlyLogs) {
    // AdsWorld registers the types in its constructor. With a bare Engine it has to be done here,
    // before the scene that uses them loads.
    test::registerForAdsTests();
    EngineConfig c;
    c.assets = CY_ADS_FIXTURES;
    Engine e(std::move(c));
    ASSERT_TRUE(e.loadSceneNow("ads_level"));
    for (int i = 0; i < 3; ++i) e.frame(0.25f);
    auto* m = AdManager::instance(e);
    ASSERT_NE(m, nullptr);
    m->showMediationInterstitial();
    // No check follows for this call: getting through it without services is the test.
    m->rateGame();
    EXPECT_TRUE(e.log().contains("Show Inters AppLovin"));
}

}  // namespace
}  // namespace cy

/*
 * Plays rewarded ads from mediation and from a second network and checks that each pays the right
 * reward once. Level and Race load the scenes of the two reward components; the last tests cover
 * the switch that picks which network's button to show. A test presses a button by its stored
 * name, steps past the 1 s ad and reads coins, level keys, countdown and log. A skip reloads the
 * scene and replaces its components, so a pointer taken before it must not be used afterwards.
 */
#include <gtest/gtest.h>

#include "ads/rewards.h"
#include "tests/ads/ads_world.h"

namespace cy {
namespace {

using test::AdsWorld;
using test::LevelCountdown;
using test::press;
using test::sandboxSettings;

// The level fixture: manager, countdown, notice, coin button and a MediationRewards.
struct Level : AdsWorld {
    MediationRewards* r = nullptr;
    explicit Level(const ServiceSettings& s = sandboxSettings()) : AdsWorld(s) {
        load("ads_level");
        frames(1);
        r = find<MediationRewards>("Rewards");
    }
    // Looks the component up afresh, for use after a reload, when r points to one that is gone.
    MediationRewards* rewards() { return find<MediationRewards>("Rewards"); }
    void watch() { frames(6); }  // a 1 s test ad, watched to the end, and the frame after
};

TEST(LovinReward, SkipLevelStoresTheNextLevelAndReloadsOnce) {
    Level w;
    w.prefs().setInt("TruckLevelID", 4);
    w.prefs().setInt("TruckLevelNum", 5);
    ASSERT_TRUE(w.services->mediation->isRewardedAdReady("unit-reward-3333"));
    press(*w.r, "RewardSkiip");
    EXPECT_EQ(w.r->currentType, MediationRewards::SkipLevel);
    w.watch();
    EXPECT_EQ(w.prefs().getInt("TruckLevelID"), 5);
    // The stored number goes from 5 to 6, and the log line below carries the new value.
    EXPECT_EQ(w.prefs().getInt("TruckLevelNum"), 6);
    EXPECT_TRUE(w.logHas("levelsuan6"));
    EXPECT_EQ(w.scenesLoaded("ads_level"), 2u);
    // The close report comes after the scene has gone: no crash, no second grant.
    w.frames(8);
    EXPECT_EQ(w.prefs().getInt("TruckLevelNum"), 6);
    EXPECT_NE(w.rewards(), nullptr);
    // w.r is good only for comparing here; the component it pointed to went with the first scene.
    EXPECT_NE(w.rewards(), w.r);
}

TEST(LovinReward, TwoCoinRewardsPayTwiceAndTheButtonStaysOff) {
    Level w;
    auto* button = w.find<UiButton>("CoinButton");
    press(*w.r, "RewardCoin");
    w.watch();
    EXPECT_EQ(w.prefs().getInt("Coins"), 1000);
    EXPECT_FALSE(button->interactable);
    // press calls the operation directly, so the disabled button does not stop this second reward.
    press(*w.r, "RewardCoin");
    w.watch();
    EXPECT_EQ(w.prefs().getInt("Coins"), 2000);
    EXPECT_FALSE(button->interactable);
}

TEST(LovinReward, ARepeatedRewardReportGrantsOnce) {
    Level w;
    press(*w.r, "RewardCoin");
    w.watch();
    ASSERT_EQ(w.prefs().getInt("Coins"), 1000);
    // The network reports the same reward again, late.
    w.services->mediation->rewarded.rewardReceived.emit("unit-reward-3333", MediationReward{"coins", 1}, AdImpressionInfo{});
    // Gives a wrongly accepted report a frame to pay out before the coins are read again.
    w.frames(1);
    EXPECT_EQ(w.prefs().getInt("Coins"), 1000);
}

TEST(LovinReward, SkipLevel2OnlyRaisesTheNotification) {
    Level w;
    int raised = 0;
    w.r->mediationRewardGranted.addListener([&](float) { ++raised; });
    // Stored so that an unwanted skip would show up as 4.
    w.prefs().setInt("TruckLevelNum", 3);
    w.r->showRewarded(MediationRewards::SkipHarbourLevel);
    w.watch();
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(w.prefs().getInt("TruckLevelNum"), 3);
    EXPECT_EQ(w.prefs().getInt("Coins"), 0);
    EXPECT_EQ(w.scenesLoaded("ads_level"), 1u);
}

TEST(LovinReward, AddTimeRaisesTheCountdownAndHidesTheNotice) {
    Level w;
    auto* t = w.find<LevelCountdown>("Countdown");
    SceneObject* notice = w.e().find("Notice");
    EXPECT_FALSE(notice->activeSelf());  // off at set-up
    // Switched on by hand, so that finding it off afterwards proves the reward hid it.
    notice->setActive(true);
    press(*w.r, "RewardTime");
    w.watch();
    // The fixture's countdown starts at 1:30, so this is 1 + 2. The minute would drop only after
    // 30 s, and the test is much shorter.
    EXPECT_EQ(t->minutes, 3);
    EXPECT_FALSE(notice->activeSelf());
}

TEST(LovinReward, AShowThatCannotGoAheadKeepsTheKindForTheManagersAd) {
    Level w;
    w.r->currentType = MediationRewards::Coins;
    // The ad already loaded can still play. Only later loads fail, so nothing is ready once it has
    // been used.
    w.services->setUnitFailureRate("unit-reward-3333", 1);
    // Use up the loaded ad on a skip that never pays out, so nothing is ready.
    press(*w.r, "RewardCoin");
    w.frames(1);
    ASSERT_TRUE(w.services->closeAd());  // closed early: no reward
    w.frames(1);
    ASSERT_FALSE(w.services->mediation->isRewardedAdReady("unit-reward-3333"));
    press(*w.r, "RewardTime");
    // A press that shows nothing must not record its own kind, or the manager's ad below would add
    // time instead of paying coins.
    EXPECT_EQ(w.r->currentType, MediationRewards::Coins);
    EXPECT_FALSE(w.services->overlay().shown);
    w.services->setUnitFailureRate("unit-reward-3333", 0);
    // Waits between retries never exceed 64 s, so 70 s are sure to contain one.
    w.seconds(70);  // the retries come round
    ASSERT_TRUE(w.services->mediation->isRewardedAdReady("unit-reward-3333"));
    // This show names no kind of its own, so it pays the recorded one, Coins.
    AdManager::instance(w.e())->showMediationRewarded();
    w.watch();
    EXPECT_EQ(w.prefs().getInt("Coins"), 1000);
    EXPECT_EQ(w.find<LevelCountdown>("Countdown")->minutes, 0);  // 1:30 run down, no time added
}

// The manager's "+2 minutes" and "skip" buttons grant their own kind, not the kind the
// reward buttons recorded last.
TEST(LovinReward, TheManagersTimeAndSkipButtonsGrantWhatTheySay) {
    Level w;
    // A different kind is recorded on purpose: a mix-up would pay coins instead of time.
    w.r->currentType = MediationRewards::Coins;
    auto* t = w.find<LevelCountdown>("Countdown");
    float before = t->minutes;
    AdManager::instance(w.e())->rewardExtraTime();
    w.watch();
    EXPECT_EQ(t->minutes, before + 2);
    EXPECT_EQ(w.prefs().getInt("Coins"), 0);
    EXPECT_EQ(w.r->currentType, MediationRewards::Coins);  // the buttons' kind stays
    w.seconds(3);  // the next ad loads
    w.prefs().setInt("TruckLevelNum", 2);
    AdManager::instance(w.e())->rewardSkipLevel();
    w.watch();  // the skip reloads the level: the components are new ones
    EXPECT_EQ(w.prefs().getInt("TruckLevelNum"), 3);
    EXPECT_EQ(w.prefs().getInt("Coins"), 0);
}

TEST(LovinReward, PaidRewardedAdGivesOneEventAndOneRecord) {
    auto count = [](Level& w) {
        press(*w.r, "RewardCoin");
        w.frames(1);
        int events = 0, records = 0;
        for (auto& j : w.records()) {
            // The service is tested first, because attribution records carry no "params".
            if (j["service"] == "analytics" && j["params"]["ad_format"] == "REWARDED") ++events;
            // The default covers attribution's start record, which names no ad unit.
            if (j["service"] == "attribution" && j.value("ad_unit", "") == "unit-reward-3333") ++records;
        }
        return std::pair{events, records};
    };
    Level withManager;
    EXPECT_EQ(count(withManager), std::pair(1, 1));
    // Without the manager the reward component records the impression itself.
    Level alone;
    alone.e().destroy(AdManager::instance(alone.e())->object());
    // One frame for the destroyed manager to go before the second component is added.
    alone.frames(1);
    alone.e().find("CoinButton")->addComponent<MediationRewards>();  // a second one records nothing
    alone.frames(1);
    // Only the attribution record is checked here; the number of analytics events without a
    // manager is left open.
    EXPECT_EQ(count(alone).second, 1);
}

// Each shown ad pays once, by the kind it was shown for, whatever order its
// network reports in, however often, however late, and from whichever ad object.
TEST(LovinReward, EachShownAdPaysOnceInEveryReportOrder) {
    using Order = ServiceSettings::RewardOrder;
    struct Case {
        const char* name;
        Order order;
        double delay;  // s the "earned" report comes late
        // How often the network sends the same "earned" report; 1 is the normal case.
        int repeats;
        bool displayed;
        std::function<void(Level&)> play;
        // Totals expected at the end. Coins start at 0 and minutes at 1, so 1000 and 1 mean one
        // coin reward, 0 and 1 none.
        int coins, minutes;
    };
    // Five seconds cover the 1 s ad and the longest delay of 2 s, but not the 30 s after which the
    // countdown would lose its minute.
    auto coin = [](Level& w) { press(*w.r, "RewardCoin"); w.seconds(5); };
    auto coinAdmob = [](Level& w) { press(*w.r, "RewardCoinAdmob"); w.seconds(5); };
    const std::vector<Case> cases = {
        {"mediation, earned then closed", Order::EarnedFirst, 0, 1, true, coin, 1000, 1},
        {"mediation, closed then earned", Order::ClosedFirst, 0, 1, true, coin, 1000, 1},
        {"mediation, earned three times", Order::EarnedFirst, 0, 3, true, coin, 1000, 1},
        {"mediation, earned 2 s after closing", Order::ClosedFirst, 2, 1, true, coin, 1000, 1},
        {"mediation, no displayed report", Order::EarnedFirst, 0, 1, false, coin, 1000, 1},
        {"mediation, closed before the end", Order::ClosedFirst, 0, 1, true,
         [](Level& w) { press(*w.r, "RewardCoin"); w.frames(1); w.services->closeAd(); w.seconds(5); }, 0, 1},
        {"second network, earned then closed", Order::EarnedFirst, 0, 1, true, coinAdmob, 1000, 1},
        {"second network, closed then earned", Order::ClosedFirst, 0, 1, true, coinAdmob, 1000, 1},
        {"second network, earned three times", Order::ClosedFirst, 0, 3, true, coinAdmob, 1000, 1},
        {"second network, earned 2 s after closing", Order::ClosedFirst, 2, 1, true, coinAdmob, 1000, 1},
        {"second network, failed show", Order::EarnedFirst, 0, 1, true,
         [](Level& w) { w.services->settings.showFailureRate = 1; press(*w.r, "RewardCoinAdmob"); w.seconds(5); }, 0, 1},
        {"second network, old ad repeats after a new show failed", Order::EarnedFirst, 0, 1, true,
         [](Level& w) {
             // Keeps hold of the first ad object, so that it can report again after the component
             // has moved on to another.
             auto old = w.r->secondNetwork.ad;
             press(*w.r, "RewardCoinAdmob");
             w.seconds(3);
             // The first reward is paid by now; from here on a show fails.
             w.services->settings.showFailureRate = 1;
             press(*w.r, "RewardCoinAdmob");
             w.frames(1);
             // This ad has already paid its 1000. If its repeat were taken for the reward of the
             // failed show, the total would be 2000.
             old->onUserEarnedReward.emit(NetworkReward{"Reward", 1});
             w.seconds(2);
         }, 1000, 1},
        {"second network, old ad's late reward beside a new ad's", Order::ClosedFirst, 2, 1, true,
         [](Level& w) {
             press(*w.r, "RewardCoinAdmob");
             w.seconds(1.5);  // watched and closed; the reward is still on its way
             // A time ad starts while the coin reward of the first is still due. Each has to pay
             // its own kind: 1000 coins, and 1 + 2 = 3 minutes.
             press(*w.r, "RewardTimeAdmob");
             w.seconds(5);
         }, 1000, 3},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = sandboxSettings();
        s.rewardOrder = c.order;
        s.rewardDelay = c.delay;
        s.rewardRepeats = c.repeats;
        s.displayedEvent = c.displayed;
        // A new world for each case, built after its settings are in place, so coins and countdown
        // start afresh.
        Level w(s);
        c.play(w);
        EXPECT_EQ(w.prefs().getInt("Coins"), c.coins);
        EXPECT_EQ(w.find<LevelCountdown>("Countdown")->minutes, c.minutes);
    }
}

TEST(LovinReward, SecondNetworkRewardRenewsTheAdObject) {
    Level w;
    int raised = 0;
    w.r->secondNetworkRewardGranted.addListener([&](float) { ++raised; });
    auto first = w.r->secondNetwork.ad;
    ASSERT_TRUE(first && first->isLoaded());
    EXPECT_TRUE(w.logHas("HandleRewardedAdLoaded event received"));
    press(*w.r, "RewardCoinAdmob");
    w.watch();
    EXPECT_EQ(w.prefs().getInt("Coins"), 1000);
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(w.logHas("HandleRewardedAdOpening event received"));
    EXPECT_TRUE(w.logHas("HandleRewardedAdClosed event received"));
    // The used ad object has been replaced, ready for the next show.
    EXPECT_NE(w.r->secondNetwork.ad, first);
    // The set-up ran again, yet a mediation reward still pays only once.
    press(*w.r, "RewardCoin");
    w.watch();
    // 1000 from each network. A second mediation listener left behind by the repeated set-up would
    // make it 3000.
    EXPECT_EQ(w.prefs().getInt("Coins"), 2000);
}

TEST(LovinReward, SecondNetworkAdDroppedWithItsSceneGrantsNothing) {
    Level w;
    press(*w.r, "RewardCoinAdmob");
    w.frames(1);
    ASSERT_TRUE(w.services->overlay().shown);
    w.load("ads_menu");  // the player leaves while the ad is up
    // Steps past the end of the ad, so that a reward would have been reported by now.
    w.watch();
    EXPECT_EQ(w.prefs().getInt("Coins"), 0);
}

TEST(LovinReward, PaidSecondNetworkAdIsSentInUnitsNotMicros) {
    Level w;
    // 25 millionths are 0.000025, printed as 2.5e-05; a division in whole numbers would have lost
    // the amount.
    w.r->secondNetwork.paid(AdValue{"EUR", 25});
    auto r = w.records("attribution").back();
    EXPECT_EQ(r.dump(), R"({"service":"attribution","record":"ad_revenue","source":"admob_sdk","revenue":2.5e-05,"currency":"EUR"})");
    w.r->secondNetwork.failedToLoad(AdError{3, "No fill"});
    // The ad is null here, so the handler has to get its message from the error alone.
    w.r->secondNetwork.failedToShow(nullptr, AdError{0, "not ready"});
    EXPECT_EQ(w.logCount("HandleRewardedAdFailedToLoad event received with message: "), 1u);
    EXPECT_EQ(w.logCount("HandleRewardedAdFailedToShow event received with message: not ready"), 1u);
}

// ---- NetworkRewards --------------------------------------------------------------------------

struct Race : AdsWorld {
    // Valid until a skip reloads the scene.
    NetworkRewards* r = nullptr;
    Race() {
        load("ads_race");
        frames(1);
        r = find<NetworkRewards>("Race");
    }
    void watch() { frames(6); }
};

// Each skip raises its own pair of keys by one and reloads; only the truck's says "levelsuan".
TEST(Admobrwrd, SkipsRaiseTheirOwnLevelKeysAndReload) {
    struct Case {
        const char* operation;
        const char* idKey;
        const char* numKey;
        // Values stored before the skip; both are expected one higher after it.
        int id, num;
        const char* line;  // the "levelsuan" line, or none
    } cases[] = {
        {"skiplev2", "TruckLevelIDiki", "TruckLevelNumiki", 0, 1, nullptr},
        {"skiplev", "TruckLevelID", "TruckLevelNum", 1, 2, "levelsuan3"},
    };
    for (const Case& c : cases) {
        Race w;
        w.prefs().setInt(c.idKey, c.id);
        w.prefs().setInt(c.numKey, c.num);
        press(*w.r, c.operation);
        w.watch();
        EXPECT_EQ(w.prefs().getInt(c.idKey), c.id + 1) << c.operation;
        EXPECT_EQ(w.prefs().getInt(c.numKey), c.num + 1) << c.operation;
        EXPECT_EQ(w.scenesLoaded("ads_race"), 2u) << c.operation;
        // The line carries the raised number: 2 + 1 = 3.
        if (c.line) EXPECT_TRUE(w.logHas(c.line)) << c.operation;
        else EXPECT_FALSE(w.logHas("levelsuan")) << c.operation;
    }
}

TEST(Admobrwrd, SkipRaceResumesTheGameAndReloads) {
    Race w;
    press(*w.r, "skipRace");
    w.frames(1);
    // Sound and game time are switched off by hand once the ad is up, so the 1s read below can
    // only come from the reward.
    w.e().setAudioVolume(0);
    w.e().clock().timeScale = 0;
    w.frames(5);  // the ad's clock is real time
    EXPECT_EQ(w.e().audioVolume(), 1);
    EXPECT_EQ(w.e().clock().timeScale, 1);
    EXPECT_EQ(w.scenesLoaded("ads_race"), 2u);
    // This skip leaves the store empty: it raises no level key and pays no coins.
    EXPECT_EQ(w.prefs().size(), 0u);
}

TEST(Admobrwrd, Coin2xGrantsTheKindAlreadyRecorded) {
    Race w;
    ASSERT_EQ(w.r->currentType, NetworkRewards::Speed);
    // showAgain records no kind of its own, so the ad pays for Speed, the kind the component
    // starts with: the speed button appears and the offer goes.
    w.r->showAgain();
    w.watch();
    EXPECT_TRUE(w.e().find("SpeedButton")->activeSelf());
    EXPECT_FALSE(w.e().find("WatchAds")->activeSelf());
}

TEST(Admobrwrd, CoinRewardShows2000AndPays1000) {
    Race w;
    w.prefs().setInt("Coins", 350);
    press(*w.r, "reward1000");
    w.frames(5);
    auto* coinSound = w.find<SoundEmitter>("Ses");
    w.frames(1);
    // The payment is added to the stored coins: 350 + 1000.
    EXPECT_EQ(w.prefs().getInt("Coins"), 1350);
    EXPECT_EQ(w.find<TextLabel>("Para")->text, "2000");
    EXPECT_FALSE(w.e().find("AdsButton")->activeSelf());
    EXPECT_EQ(coinSound->playCount(), 1u);
}

TEST(Admobrwrd, TimeRewardAddsTwoMinutesAndHidesThePanel) {
    Race w;
    press(*w.r, "timeadd");
    w.watch();
    // This countdown starts at 0 minutes, so both come from the reward.
    EXPECT_EQ(w.find<LevelCountdown>("Countdown")->minutes, 2);
    EXPECT_FALSE(w.e().find("TimerPanel")->activeSelf());
}

TEST(Admobrwrd, ARewardReportedLateAndTwiceAfterTheCloseStillPaysOnce) {
    auto s = sandboxSettings();
    s.rewardOrder = ServiceSettings::RewardOrder::ClosedFirst;
    s.rewardDelay = 2;
    s.rewardRepeats = 2;
    // A plain AdsWorld, because Race takes no settings.
    AdsWorld w(s);
    w.load("ads_race");
    w.frames(1);
    auto* r = w.find<NetworkRewards>("Race");
    auto first = r->secondNetwork.ad;
    press(*r, "reward1000");
    // Past the 1 s ad but short of its reward, which follows 2 s after the close, at about 3 s.
    w.seconds(1.5);
    EXPECT_NE(r->secondNetwork.ad, first);  // closed: a new ad object already
    EXPECT_EQ(w.prefs().getInt("Coins"), 0);
    // At 5.5 s both reports are in; paying each of them would give 2000.
    w.seconds(4);
    EXPECT_EQ(w.prefs().getInt("Coins"), 1000);
}

TEST(Admobrwrd, ShowWithoutAnAdObjectDoesNothing) {
    auto s = sandboxSettings();
    // With ads off the component gets no ad object to show.
    s.adsEnabled = false;
    AdsWorld w(s);
    w.load("ads_race");
    w.frames(1);
    auto* r = w.find<NetworkRewards>("Race");
    press(*r, "timeadd");
    // The press must leave the recorded kind alone when there is nothing to show.
    EXPECT_EQ(r->currentType, NetworkRewards::Speed);
    w.frames(2);
    EXPECT_EQ(w.find<LevelCountdown>("Countdown")->minutes, 0);
}

// One slot, two networks: the mediation button while its ad is loaded, the second
// network's while it is not (shown, reloading, or no fill), nothing while the panel is down.
TEST(RewardedOfferSwitch, ShowsOneButtonForTheNetworkThatCanPlay) {
    AdsWorld w;
    ASSERT_TRUE(w.load("ads_offer"));
    SceneObject* panel = w.e().find("Panel");
    SceneObject* mediation = w.e().find("Mediation");
    SceneObject* second = w.e().find("Second");
    w.frames(3);
    // An ad is ready, so only the lowered panel can be keeping both buttons off.
    ASSERT_TRUE(w.services->mediation->isRewardedAdReady("unit-reward-3333"));
    EXPECT_FALSE(mediation->activeSelf());
    EXPECT_FALSE(second->activeSelf());
    panel->setActive(true);
    // The switch follows changes as frames run, so one frame passes before the buttons are read.
    w.frames(1);
    EXPECT_TRUE(mediation->activeSelf());
    EXPECT_FALSE(second->activeSelf());
    AdManager::instance(w.e())->showMediationRewarded();  // the loaded ad is used up
    w.frames(1);
    EXPECT_FALSE(mediation->activeSelf());
    EXPECT_TRUE(second->activeSelf());
    w.frames(8);  // watched, closed, loaded again
    EXPECT_TRUE(mediation->activeSelf());
    EXPECT_FALSE(second->activeSelf());
    panel->setActive(false);
    w.frames(1);
    EXPECT_FALSE(mediation->activeSelf());
    EXPECT_FALSE(second->activeSelf());
}

TEST(RewardedOfferSwitch, AUnitThatNeverFillsLeavesTheSecondNetworksButton) {
    auto s = sandboxSettings();
    s.noFillUnit = "unit-reward-3333";
    AdsWorld w(s);
    ASSERT_TRUE(w.load("ads_offer"));
    w.e().find("Panel")->setActive(true);
    // Ten seconds take in several retries, so the unit stays empty through more than its first
    // failed load.
    w.seconds(10);
    EXPECT_FALSE(w.services->mediation->isRewardedAdReady("unit-reward-3333"));
    // The interstitial did load, so the lack of fill is confined to the one unit.
    EXPECT_TRUE(w.services->mediation->isInterstitialReady("unit-inters-2222"));
    EXPECT_FALSE(w.e().find("Mediation")->activeSelf());
    EXPECT_TRUE(w.e().find("Second")->activeSelf());
}

}  // namespace
}  // namespace cy

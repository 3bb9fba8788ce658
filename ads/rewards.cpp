#include "ads/rewards.h"

#include "ads/ads.h"
#include "ads/ads_manager.h"
#include "ads/mediation_listener.h"
#include "analytics/analytics.h"
#include "platform/audio/sound.h"
#include "platform/core/engine.h"
#include "platform/services/level_hooks.h"
#include "platform/store/prefs_store.h"
#include "platform/ui/ui.h"

namespace cy {

int addToKey(PrefsStore& prefs, std::string_view key, int n) {
    int v = prefs.getInt(key) + n;
    prefs.setInt(key, v);
    return v;
}

void skipTruckLevel(Engine& e) {
    addToKey(e.prefs(), "TruckLevelID", 1);
    int num = addToKey(e.prefs(), "TruckLevelNum", 1);
    e.loadScene(e.sceneName());  // after this frame
    e.log().info("levelsuan" + std::to_string(num));
}

// ---- lovinreward ---------------------------------------------------------------------------------

void lovinreward::setUp() {
    if (notifwarn) notifwarn->setActive(false);
    if (!instance(engine())) engine().setInstance<lovinreward>(this);
    if (Services* s = services()) {
        if (adUnitId.empty()) adUnitId = s->settings.rewardedUnit;
        if (adUnitIdAdmob.empty()) adUnitIdAdmob = s->settings.secondRewardedUnit;
    }
    InitializeRewardedAds();
    Admobads();
}

void lovinreward::InitializeRewardedAds() {
    Services* s = services();
    MediationAds* m = s ? s->mediation : nullptr;
    // Subscribed once per component: a set-up run again must not add a second grant.
    if (m && !mediationSubscribed_) {
        mediationSubscribed_ = true;
        auto bind = [this](void (lovinreward::*fn)(const std::string&)) {
            return [this, fn](const std::string& unit) { (this->*fn)(unit); };
        };
        listen(m->rewarded, life_, *this,
               {.loaded = [this](const std::string&) { retryAttempt = 0; },
                .loadFailed = bind(&lovinreward::OnRewardedAdLoadFailedEvent),
                .displayFailed = bind(&lovinreward::OnRewardedAdFailedToDisplayEvent),
                .hidden = [this](const std::string&) { LoadRewardedAd(); },
                .revenuePaid = bind(&lovinreward::OnRewardedAdRevenuePaidEvent),
                .rewardReceived = bind(&lovinreward::OnRewardedAdReceivedRewardEvent)});
    }
    LoadRewardedAd();
}

void lovinreward::Admobads() {
    // The old ad object stays in `secondShows_` while it may still pay.
    rewardedAd = newRewardedAd(this, services(), adUnitIdAdmob, life_);
}

void lovinreward::LoadRewardedAd() {
    Services* s = services();
    if (s && s->mediation) s->mediation->loadRewardedAd(adUnitId);
}

void lovinreward::ShowRewardedAd(REWARD_TYPE type) {
    Services* s = services();
    if (!s || !s->mediation || !s->mediation->isRewardedAdReady(adUnitId)) return;
    currentType = type;
    mediationShows_.shown(adUnitId, type);
    s->mediation->showRewardedAd(adUnitId);
}

void lovinreward::shownByManager(Engine& e, const std::string& unit) {
    if (lovinreward* r = instance(e)) r->mediationShows_.shown(unit, r->currentType);
}

void lovinreward::ShowRewardedAdAdmob(REWARD_TYPE type) {
    if (!rewardedAd) return;
    currentType = type;
    secondShows_.shown(rewardedAd.get(), type, rewardedAd);
    rewardedAd->show();
}

void lovinreward::grant(REWARD_TYPE kind) {
    switch (kind) {
        case REWARD_COIN:
            if (rreward) rreward->interactable = false;
            addToKey(prefs(), "Coins", kCoins);
            break;
        case SKIP_LEVEL:
            skipTruckLevel(engine());
            break;
        case SKIP_LEVEL2:
            break;
        case ADD_TIME:
            ExtendableCountdown::extend(engine());
            if (notifwarn) notifwarn->setActive(false);
            break;
    }
}

void lovinreward::OnRewardedAdLoadFailedEvent(const std::string&) {
    ++retryAttempt;
    invoke("LoadRewardedAd", retryDelay(retryAttempt), [this] { LoadRewardedAd(); });
}

void lovinreward::OnRewardedAdFailedToDisplayEvent(const std::string& unit) {
    mediationShows_.failed(unit);
    LoadRewardedAd();
}

void lovinreward::OnRewardedAdReceivedRewardEvent(const std::string& unit) {
    auto kind = mediationShows_.earned(unit);
    if (!kind) return;  // not shown from here, failed, or already paid
    grant(static_cast<REWARD_TYPE>(*kind));
    OnAdReceivedRewardEvent.invoke();
}

// The ad manager records every paid impression; without it the recorded instance
// does, so one impression is one record.
void lovinreward::OnRewardedAdRevenuePaidEvent(const std::string& unit) {
    if (AdsManagerApplovin::Instance(engine()) || instance(engine()) != this) return;
    sendMediationRevenue(services(), unit);
}

void lovinreward::HandleRewardedAdLoaded() { log().info("HandleRewardedAdLoaded event received"); }

void lovinreward::HandleRewardedAdFailedToLoad(const AdError&) {
    log().info("HandleRewardedAdFailedToLoad event received with message: ");
}

void lovinreward::HandleRewardedAdOpening() { log().info("HandleRewardedAdOpening event received"); }

void lovinreward::HandleRewardedAdFailedToShow(const SecondNetworkRewardedAd* ad, const AdError& e) {
    secondShows_.failed(ad);
    log().info("HandleRewardedAdFailedToShow event received with message: " + e.message);
}

void lovinreward::HandleUserEarnedReward(const SecondNetworkRewardedAd* ad, const NetworkReward&) {
    auto kind = secondShows_.earned(ad);
    if (!kind) return;
    grant(static_cast<REWARD_TYPE>(*kind));
    OnUserEarnedRewardEvent.invoke();
}

// Only the close of the current ad renews it: a late close of an older one
// must not throw away the ad that has just loaded.
void lovinreward::HandleRewardedAdClosed(const SecondNetworkRewardedAd* ad) {
    log().info("HandleRewardedAdClosed event received");
    if (ad == rewardedAd.get()) setUp();
}

void lovinreward::HandleAdPaidEvent(const AdValue& v) { sendRevenue(services(), rewardedPaidRecord(v)); }

// ---- admobrwrd ----------------------------------------------------------------------------------------

void admobrwrd::setUp() {
    Services* s = services();
    if (s && adUnitId.empty()) adUnitId = s->settings.secondRewardedUnit;
    if (s && s->secondNetwork) s->secondNetwork->initialize();
    if (AdsManagerApplovin* m = AdsManagerApplovin::Instance(engine())) m->ShowBannerLovin();
    rewardedAd = newRewardedAd(this, s, adUnitId, life_);
}

void admobrwrd::ShowRewardedAd(REWARD_TYPE type) {
    if (!rewardedAd) return;
    currentType = type;
    show(type);
}

void admobrwrd::coin2x() {
    if (rewardedAd && rewardedAd->isLoaded()) show(currentType);
}

void admobrwrd::show(REWARD_TYPE kind) {
    shows_.shown(rewardedAd.get(), kind, rewardedAd);
    rewardedAd->show();
}

void admobrwrd::resumeGame() {
    engine().setAudioVolume(1);
    clock().timeScale = 1;
}

void admobrwrd::grant(REWARD_TYPE kind) {
    switch (kind) {
        case SPEED:
            if (buttonspeed) buttonspeed->setActive(true);
            if (watchads) watchads->setActive(false);
            break;
        case REWARD_COIN:
            if (adsbutton) adsbutton->setActive(false);
            addToKey(prefs(), "Coins", kCoins);
            if (para) para->text = "2000";
            if (ses) ses->play();
            break;
        case SKIP_LEVEL:
            resumeGame();
            skipTruckLevel(engine());
            break;
        case SKIP_LEVEL2:
            resumeGame();
            addToKey(prefs(), "TruckLevelIDiki", 1);
            addToKey(prefs(), "TruckLevelNumiki", 1);
            engine().loadScene(engine().sceneName());
            break;
        case SKIP_RACE:
            resumeGame();
            engine().loadScene(engine().sceneName());
            break;
        case ADD_TIME:
            ExtendableCountdown::extend(engine());
            if (timer) timer->setActive(false);
            break;
        default:
            break;
    }
}

void admobrwrd::HandleRewardedAdLoaded() { log().info("HandleRewardedAdLoaded event received"); }

void admobrwrd::HandleRewardedAdFailedToLoad(const AdError&) {
    log().info("HandleRewardedAdFailedToLoad event received with message: ");
}

void admobrwrd::HandleRewardedAdOpening() { log().info("HandleRewardedAdOpening event received"); }

void admobrwrd::HandleRewardedAdFailedToShow(const SecondNetworkRewardedAd* ad, const AdError& e) {
    shows_.failed(ad);
    log().info("HandleRewardedAdFailedToShow event received with message: " + e.message);
}

void admobrwrd::HandleUserEarnedReward(const SecondNetworkRewardedAd* ad, const NetworkReward&) {
    if (auto kind = shows_.earned(ad)) grant(static_cast<REWARD_TYPE>(*kind));
}

void admobrwrd::HandleRewardedAdClosed(const SecondNetworkRewardedAd* ad) {
    log().info("HandleRewardedAdClosed event received");
    if (ad == rewardedAd.get()) setUp();
}

void admobrwrd::HandleAdPaidEvent(const AdValue& v) { sendRevenue(services(), rewardedPaidRecord(v)); }

}  // namespace cy

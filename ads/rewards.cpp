#include "ads/rewards.h"

#include "ads/ads.h"
#include "ads/ads_manager.h"
#include "analytics/analytics.h"
#include "platform/audio/sound.h"
#include "platform/core/engine.h"
#include "platform/store/prefs_store.h"
#include "platform/ui/ui.h"
#include "shell/timer.h"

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
        auto& ev = m->rewarded;
        ev.loaded.connect(life_, slotOf(this, &lovinreward::OnRewardedAdLoadedEvent));
        ev.loadFailed.connect(life_, slotOf(this, &lovinreward::OnRewardedAdLoadFailedEvent));
        ev.displayed.connect(life_, slotOf(this, &lovinreward::OnRewardedAdDisplayedEvent));
        ev.clicked.connect(life_, slotOf(this, &lovinreward::OnRewardedAdClickedEvent));
        ev.revenuePaid.connect(life_, slotOf(this, &lovinreward::OnRewardedAdRevenuePaidEvent));
        ev.hidden.connect(life_, slotOf(this, &lovinreward::OnRewardedAdHiddenEvent));
        ev.displayFailed.connect(life_, slotOf(this, &lovinreward::OnRewardedAdFailedToDisplayEvent));
        ev.rewardReceived.connect(life_, slotOf(this, &lovinreward::OnRewardedAdReceivedRewardEvent));
    }
    LoadRewardedAd();
}

void lovinreward::Admobads() {
    Services* s = services();
    if (!s || !s->secondNetwork) return;
    rewardedAd = s->secondNetwork->createRewardedAd(adUnitIdAdmob);  // the old object goes with its callbacks
    secondRewardDue_ = false;
    if (!rewardedAd) return;
    subscribeRewardedAd(this, *rewardedAd, life_);
    rewardedAd->load(AdRequest{});
}

void lovinreward::LoadRewardedAd() {
    Services* s = services();
    if (s && s->mediation) s->mediation->loadRewardedAd(adUnitId);
}

void lovinreward::ShowRewardedAd(REWARD_TYPE type) {
    Services* s = services();
    if (!s || !s->mediation || !s->mediation->isRewardedAdReady(adUnitId)) return;
    currentType = type;
    for (lovinreward* other : engine().findComponents<lovinreward>(true)) other->askedLast_ = false;
    askedLast_ = true;
    s->mediation->showRewardedAd(adUnitId);
}

void lovinreward::ShowRewardedAdAdmob(REWARD_TYPE type) {
    if (!rewardedAd) return;
    currentType = type;
    secondRewardDue_ = true;
    rewardedAd->show();
}

lovinreward* lovinreward::mediationGrantee() const {
    for (lovinreward* c : engine().findComponents<lovinreward>(true))
        if (c->askedLast_) return c;
    return instance(engine());
}

void lovinreward::grant() {
    switch (currentType) {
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
            TimeDown::addTimeTo(engine());
            if (notifwarn) notifwarn->setActive(false);
            break;
    }
}

void lovinreward::OnRewardedAdLoadFailedEvent(const std::string&, const AdErrorInfo&) {
    ++retryAttempt;
    invoke("LoadRewardedAd", retryDelay(retryAttempt), [this] { LoadRewardedAd(); });
}

void lovinreward::OnRewardedAdDisplayedEvent(const std::string&, const AdImpressionInfo&) { mediationRewardDue_ = true; }

void lovinreward::OnRewardedAdReceivedRewardEvent(const std::string&, const MediationReward&, const AdImpressionInfo&) {
    // One grant per displayed ad, by one component; a repeated report is dropped.
    if (!mediationRewardDue_) return;
    mediationRewardDue_ = false;
    if (mediationGrantee() != this) return;
    askedLast_ = false;
    grant();
    OnAdReceivedRewardEvent.invoke();
}

void lovinreward::OnRewardedAdRevenuePaidEvent(const std::string& adUnitId_, const AdImpressionInfo&) {
    sendMediationRevenue(services(), adUnitId_);
}

void lovinreward::HandleRewardedAdLoaded() { log().info("HandleRewardedAdLoaded event received"); }

void lovinreward::HandleRewardedAdFailedToLoad(const AdError&) {
    log().info("HandleRewardedAdFailedToLoad event received with message: ");
}

void lovinreward::HandleRewardedAdOpening() { log().info("HandleRewardedAdOpening event received"); }

void lovinreward::HandleRewardedAdFailedToShow(const AdError& e) {
    log().info("HandleRewardedAdFailedToShow event received with message: " + e.message);
}

void lovinreward::HandleUserEarnedReward(const NetworkReward&) {
    if (!secondRewardDue_) return;  // one grant per shown ad object
    secondRewardDue_ = false;
    grant();
    OnUserEarnedRewardEvent.invoke();
}

void lovinreward::HandleRewardedAdClosed() {
    log().info("HandleRewardedAdClosed event received");
    setUp();
}

void lovinreward::HandleAdPaidEvent(const AdValue& v) { sendRevenue(services(), rewardedPaidRecord(v)); }

// ---- admobrwrd ----------------------------------------------------------------------------------------

void admobrwrd::setUp() {
    Services* s = services();
    if (s && adUnitId.empty()) adUnitId = s->settings.secondRewardedUnit;
    if (s && s->secondNetwork) s->secondNetwork->initialize();
    if (AdsManagerApplovin* m = AdsManagerApplovin::Instance(engine())) m->ShowBannerLovin();
    if (!s || !s->secondNetwork) return;
    rewardedAd = s->secondNetwork->createRewardedAd(adUnitId);
    rewardDue_ = false;
    if (!rewardedAd) return;
    subscribeRewardedAd(this, *rewardedAd, life_);
    rewardedAd->load(AdRequest{});
}

void admobrwrd::ShowRewardedAd(REWARD_TYPE type) {
    if (!rewardedAd) return;
    currentType = type;
    rewardDue_ = true;
    rewardedAd->show();
}

void admobrwrd::coin2x() {
    if (!rewardedAd || !rewardedAd->isLoaded()) return;
    rewardDue_ = true;
    rewardedAd->show();
}

void admobrwrd::resumeGame() {
    engine().setAudioVolume(1);
    clock().timeScale = 1;
}

void admobrwrd::grant() {
    switch (currentType) {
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
            TimeDown::addTimeTo(engine());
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

void admobrwrd::HandleRewardedAdFailedToShow(const AdError& e) {
    log().info("HandleRewardedAdFailedToShow event received with message: " + e.message);
}

void admobrwrd::HandleUserEarnedReward(const NetworkReward&) {
    if (!rewardDue_) return;
    rewardDue_ = false;
    grant();
}

void admobrwrd::HandleRewardedAdClosed() {
    log().info("HandleRewardedAdClosed event received");
    setUp();
}

void admobrwrd::HandleAdPaidEvent(const AdValue& v) { sendRevenue(services(), rewardedPaidRecord(v)); }

}  // namespace cy

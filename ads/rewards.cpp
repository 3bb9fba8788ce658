/*
 * Turns watched rewarded videos into gifts in the game, for the mediation service and for the
 * second network. Each show is recorded with its reward kind before the video opens; the reward
 * report looks that record up and hands the kind to a grant. So what is paid follows the show,
 * even if another kind was chosen since. SecondNetworkRewarded wraps one ad object and its events
 * for an owning component, while RewardedOfferSwitch only toggles scene objects by whether a
 * mediation ad is ready.
 */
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
    // Both keys are stored before the reload is requested, so they hold the new values when the
    // scene comes up. With a stored TruckLevelNum of 4, the log line reads "levelsuan5".
    addToKey(e.prefs(), "TruckLevelID", 1);
    int num = addToKey(e.prefs(), "TruckLevelNum", 1);
    e.loadScene(e.sceneName());  // after this frame
    e.log().info("levelsuan" + std::to_string(num));
}

// ---- SecondNetworkRewarded ----------------------------------------------------------------------

void SecondNetworkRewarded::renew(const std::string& unit, const Lifetime& life) {
    Services* s = Services::of(owner_.engine());
    ad = s && s->secondNetwork ? s->secondNetwork->createRewardedAd(unit) : nullptr;
    if (!ad) return;
    // A plain pointer serves as the ad's identity. An owning one, captured in handlers that the
    // ad's own signals keep, would hold the ad alive.
    const SecondNetworkRewardedAd* from = ad.get();
    // Reports reach neither a destroyed owner nor the wrong ad.
    auto bound = [this, from](auto fn) {
        return [this, from, fn](const auto&... a) {
            if (!owner_.destroyed()) (this->*fn)(from, a...);
        };
    };
    // Used for handlers that only log or record money and need not know which ad reported. The
    // other wrapper puts the ad's address first, for those that look up a show or compare ads.
    auto plain = [this](auto fn) {
        return [this, fn](const auto&... a) {
            if (!owner_.destroyed()) (this->*fn)(a...);
        };
    };
    ad->onAdLoaded.connect(life, plain(&SecondNetworkRewarded::loaded));
    ad->onAdFailedToLoad.connect(life, plain(&SecondNetworkRewarded::failedToLoad));
    ad->onAdOpening.connect(life, plain(&SecondNetworkRewarded::opening));
    ad->onAdFailedToShow.connect(life, bound(&SecondNetworkRewarded::failedToShow));
    ad->onUserEarnedReward.connect(life, bound(&SecondNetworkRewarded::userEarned));
    ad->onAdClosed.connect(life, bound(&SecondNetworkRewarded::closedBy));
    ad->onPaidEvent.connect(life, plain(&SecondNetworkRewarded::paid));
    // The load comes last, after every handler is connected, so no report of it can be missed.
    ad->load(AdRequest{});
}

bool SecondNetworkRewarded::show(int kind) {
    if (!ad) return false;
    // Recorded before the video opens, so userEarned() can find the kind by the ad's address.
    shows_.shown(ad.get(), kind, ad);
    ad->show();
    return true;
}

void SecondNetworkRewarded::loaded() { owner_.log().info("HandleRewardedAdLoaded event received"); }

void SecondNetworkRewarded::failedToLoad(const AdError&) {
    owner_.log().info("HandleRewardedAdFailedToLoad event received with message: ");
}

void SecondNetworkRewarded::opening() { owner_.log().info("HandleRewardedAdOpening event received"); }

void SecondNetworkRewarded::failedToShow(const SecondNetworkRewardedAd* from, const AdError& e) {
    // Marks this ad's show as failed, so that it does not count as one still waiting for its
    // reward.
    shows_.failed(from);
    owner_.log().info("HandleRewardedAdFailedToShow event received with message: " + e.message);
}

void SecondNetworkRewarded::userEarned(const SecondNetworkRewardedAd* from, const NetworkReward&) {
    // The kind comes from the record of this very ad; without a record nothing is granted.
    if (auto kind = shows_.earned(from)) earned_(*kind);
}

// Only the close of the current ad renews it: a late close of an older one
// must not throw away the ad that has just loaded.
void SecondNetworkRewarded::closedBy(const SecondNetworkRewardedAd* from) {
    owner_.log().info("HandleRewardedAdClosed event received");
    if (from == ad.get()) closed_();
}

void SecondNetworkRewarded::paid(const AdValue& v) {
    sendRevenue(Services::of(owner_.engine()), rewardedPaidRecord(v));
}

// ---- MediationRewards ----------------------------------------------------------------------------

void MediationRewards::setUp() {
    if (warningNotice) warningNotice->setActive(false);
    // The first component to be set up is the recorded one. It receives the shows made by the ad
    // manager, and it alone records revenue when there is no manager.
    if (!instance(engine())) engine().setInstance<MediationRewards>(this);
    if (Services* s = services()) {
        if (adUnitId.empty()) adUnitId = s->settings.rewardedUnit;
        if (secondNetworkUnitId.empty()) secondNetworkUnitId = s->settings.secondRewardedUnit;
    }
    initializeRewarded();
    loadSecondNetworkAd();
}

void MediationRewards::initializeRewarded() {
    Services* s = services();
    MediationAds* m = s ? s->mediation : nullptr;
    // Subscribed once per component: a set-up run again must not add a second grant.
    if (m && !mediationSubscribed_) {
        // Set only when a mediation service is present, so a later set-up run can still subscribe
        // if this one found none.
        mediationSubscribed_ = true;
        auto bind = [this](void (MediationRewards::*fn)(const std::string&)) {
            return [this, fn](const std::string& unit) { (this->*fn)(unit); };
        };
        listen(m->rewarded, life_, *this,
               {.loaded = [this](const std::string&) { retryAttempt = 0; },
                .loadFailed = bind(&MediationRewards::onLoadFailed),
                .displayFailed = bind(&MediationRewards::onDisplayFailed),
                .hidden = [this](const std::string&) { loadRewarded(); },
                .revenuePaid = bind(&MediationRewards::onRevenuePaid),
                .rewardReceived = bind(&MediationRewards::onRewardReceived)});
    }
    // Requested on each set-up run, even when the handlers are already connected.
    loadRewarded();
}

void MediationRewards::loadSecondNetworkAd() { secondNetwork.renew(secondNetworkUnitId, life_); }

void MediationRewards::loadRewarded() {
    Services* s = services();
    if (s && s->mediation) s->mediation->loadRewardedAd(adUnitId);
}

void MediationRewards::showRewarded(RewardKind type) {
    Services* s = services();
    if (!s || !s->mediation || !s->mediation->isRewardedAdReady(adUnitId)) return;
    // Kept for shows the ad manager starts without naming a kind; the grant itself uses the kind
    // recorded on the next line.
    currentType = type;
    mediationShows_.shown(adUnitId, type);
    s->mediation->showRewardedAd(adUnitId);
}

void MediationRewards::shownByManager(Engine& e, const std::string& unit, std::optional<RewardKind> kind) {
    // If the reward buttons last showed Coins and the manager passes no kind, Coins is recorded;
    // if it passes ExtraTime, that wins and currentType stays Coins. Without a recorded instance
    // nothing is noted.
    if (MediationRewards* r = instance(e)) r->mediationShows_.shown(unit, kind.value_or(r->currentType));
}

void MediationRewards::showSecondNetworkRewarded(RewardKind type) {
    // Changed only when there is an ad to show, so a press without one leaves the remembered kind
    // alone.
    if (secondNetwork.ad) currentType = type;
    secondNetwork.show(type);
}

void MediationRewards::grant(RewardKind kind) {
    switch (kind) {
        case Coins:
            // Switched off with the payout, so the button cannot be pressed for the same coins
            // again.
            if (coinButton) coinButton->interactable = false;
            addToKey(prefs(), "Coins", kCoins);
            break;
        case SkipLevel:
            skipTruckLevel(engine());
            break;
        case SkipHarbourLevel:
            break;
        case ExtraTime:
            ExtendableCountdown::extend(engine());
            if (warningNotice) warningNotice->setActive(false);
            break;
    }
}

void MediationRewards::onLoadFailed(const std::string&) {
    // This count is separate from the ad manager's, so failures here do not lengthen the waits
    // there.
    ++retryAttempt;
    invoke("LoadRewardedAd", retryDelay(retryAttempt), [this] { loadRewarded(); });
}

void MediationRewards::onDisplayFailed(const std::string& unit) {
    // The record is marked as failed before the next load is requested under the same unit id.
    mediationShows_.failed(unit);
    loadRewarded();
}

void MediationRewards::onRewardReceived(const std::string& unit) {
    // The event reaches each subscribed component, and only the one that recorded a show for this
    // unit goes on to pay.
    auto kind = mediationShows_.earned(unit);
    if (!kind) return;  // not shown from here, failed, or already paid
    grant(static_cast<RewardKind>(*kind));
    // Raised after the grant, so listeners find the reward already applied.
    mediationRewardGranted.invoke();
}

// The ad manager records every paid impression; without it the recorded instance
// does, so one impression is one record.
void MediationRewards::onRevenuePaid(const std::string& unit) {
    if (AdManager::instance(engine()) || instance(engine()) != this) return;
    sendMediationRevenue(services(), unit);
}

// ---- RewardedOfferSwitch ----------------------------------------------------------------------------

bool RewardedOfferSwitch::mediationReady() const {
    Services* s = Services::of(engine());
    if (!s || !s->mediation) return false;
    // A switch without a unit id of its own follows the rewarded unit from the settings.
    return s->mediation->isRewardedAdReady(adUnitId.empty() ? s->settings.rewardedUnit : adUnitId);
}

void RewardedOfferSwitch::update() {
    // Without a panel the offer counts as visible. With a hidden panel both lists are switched
    // off; with a visible one exactly one of them is on.
    bool up = !panel || panel->activeInHierarchy();
    bool ready = up && mediationReady();
    // setActive() is called only on objects whose state differs, so repeated updates with the same
    // answer change nothing. Null entries are skipped.
    auto show = [](const std::vector<SceneObject*>& items, bool on) {
        for (SceneObject* o : items)
            if (o && o->activeSelf() != on) o->setActive(on);
    };
    show(whenReady, ready);
    show(otherwise, up && !ready);
}

// ---- NetworkRewards -----------------------------------------------------------------------------------

void NetworkRewards::setUp() {
    Services* s = services();
    if (s && adUnitId.empty()) adUnitId = s->settings.secondRewardedUnit;
    // The network is initialized before renew() creates an ad and loads it.
    if (s && s->secondNetwork) s->secondNetwork->initialize();
    if (AdManager* m = AdManager::instance(engine())) m->showMediationBanner();
    secondNetwork.renew(adUnitId, life_);
}

void NetworkRewards::showRewarded(RewardKind type) {
    if (secondNetwork.ad) currentType = type;
    secondNetwork.show(type);
}

void NetworkRewards::showAgain() {
    // Repeats the last kind, and unlike showRewarded() does so only when the ad reports itself
    // loaded.
    if (secondNetwork.ad && secondNetwork.ad->isLoaded()) secondNetwork.show(currentType);
}

void NetworkRewards::resumeGame() {
    // Full volume and normal speed are restored before the level is reloaded, so an earlier mute
    // or pause does not carry over.
    engine().setAudioVolume(1);
    clock().timeScale = 1;
}

void NetworkRewards::grant(RewardKind kind) {
    switch (kind) {
        case Speed:
            if (speedButton) speedButton->setActive(true);
            if (watchAdButton) watchAdButton->setActive(false);
            break;
        case Coins:
            if (adButton) adButton->setActive(false);
            addToKey(prefs(), "Coins", kCoins);
            if (coinLabel) coinLabel->text = "2000";
            if (coinSound) coinSound->play();
            break;
        case SkipLevel:
            resumeGame();
            skipTruckLevel(engine());
            break;
        case SkipHarbourLevel:
            resumeGame();
            // This level series has keys of its own, so skipping here leaves the truck level keys
            // untouched.
            addToKey(prefs(), "TruckLevelIDiki", 1);
            addToKey(prefs(), "TruckLevelNumiki", 1);
            engine().loadScene(engine().sceneName());
            break;
        case SkipRace:
            resumeGame();
            engine().loadScene(engine().sceneName());
            break;
        case ExtraTime:
            ExtendableCountdown::extend(engine());
            if (extraTimeOffer) extraTimeOffer->setActive(false);
            break;
        // A kind without a case of its own grants nothing.
        default:
            break;
    }
}

}  // namespace cy

/*
 * Runs the mediation service's banner, interstitial and rewarded ad for the whole session. awake()
 * settles which component is the manager; start() fills in the ids, connects the handlers and asks
 * for the first loads, and from then on the service's events drive the reloads. Button presses
 * arrive through the show methods, which a buttons-only copy forwards to the recorded manager. No
 * reward is granted here: a rewarded show is recorded with MediationRewards, which pays when the
 * service reports the reward. The interstitial and the rewarded ad share one retry count.
 */
#include "ads/ads_manager.h"

#include <algorithm>
#include <cmath>

#include "ads/ads.h"
#include "ads/mediation_listener.h"
#include "ads/rewards.h"
#include "analytics/analytics.h"
#include "platform/core/engine.h"
#include "platform/core/text.h"

namespace cy {

// The exponent is capped at 6: attempt 1 gives 2 s, attempt 3 gives 8 s, and attempt 6 or a later
// one gives 64 s.
float retryDelay(int attempt) {
    return static_cast<float>(std::pow(2.0, static_cast<double>(std::min(6, attempt))));
}

MediationAds* AdManager::mediation() const {
    Services* s = services();
    return s ? s->mediation : nullptr;
}

// The answer is true even when no manager is recorded, so a buttons-only copy then drops the press
// instead of acting on itself. Forwarding ends after one step, because awake() records only a
// manager that is not buttons-only.
bool AdManager::passedOn(void (AdManager::*op)()) {
    if (!buttonsOnly) return false;
    if (AdManager* m = instance(engine())) (m->*op)();
    return true;
}

void AdManager::awake() {
    if (buttonsOnly) return;
    // One manager for the whole run: a copy in a scene loaded later removes itself.
    auto all = engine().findComponents<AdManager>(true);
    auto managers = std::count_if(all.begin(), all.end(), [](AdManager* m) { return !m->buttonsOnly; });
    if (managers > 1) {
        // start() tests this flag, so a copy marked for removal neither loads ads nor connects a
        // second set of handlers.
        duplicate_ = true;
        engine().destroy(object());
        return;
    }
    // Recorded under both types, so a lookup by the base InterstitialSource finds the same object
    // as instance().
    engine().setInstance<AdManager>(this);
    engine().setInstance<InterstitialSource>(this);
}

void AdManager::start() {
    if (duplicate_ || buttonsOnly) return;
    Services* s = services();
    if (s) {
        // Ids and the key come from the settings file unless the scene names them.
        if (bannerUnit.empty()) bannerUnit = s->settings.bannerUnit;
        if (interstitialUnit.empty()) interstitialUnit = s->settings.interstitialUnit;
        if (rewardedUnit.empty()) rewardedUnit = s->settings.rewardedUnit;
        if (sdkKey.empty()) sdkKey = s->settings.sdkKey;
        if (AnalyticsService* a = s->analytics) {
            // The check may complete on another thread: it only hands its result to the
            // main-thread queue, and the log line and the service start run there.
            std::weak_ptr<const void> alive = life_;
            Log* logp = &log();
            MainThreadQueue* main = &s->mainThread();
            a->checkAndFixDependencies([alive, a, logp, main](DependencyStatus st) {
                main->post([alive, a, logp, st] {
                    // The queue may run this after the manager is gone; the expired token then
                    // stops it before the service or the log is touched.
                    if (alive.expired()) return;
                    if (st == DependencyStatus::Available) a->defaultApp();
                    else logp->error(std::string("Could not resolve all Firebase dependencies: ") + dependencyStatusName(st));
                });
            });
        }
    }
    // The order matters: the ids and the key must be filled in above before these calls use them,
    // and the banner must be created before the last call shows it.
    initializeMediation();
    initializeBanner();
    initializeInterstitial();
    initializeRewarded();
    showMediationBanner();
}

void AdManager::initializeMediation() {
    log().info("Initial Max AppLovin");
    engine().markPersistent(object());
    MediationAds* m = mediation();
    if (!m) return;
    // Connected before initialize(), so the signal is not missed if it comes during that call.
    // Attribution is started only from here and therefore waits for the mediation service.
    m->initialized.connect(life_, [this] { if (!destroyed()) startAttribution(); });
    m->setSdkKey(sdkKey);
    m->initialize();
    // This handler passes on the full impression data for all four formats. The handlers connected
    // per format send revenue by unit id, so one paid banner impression runs both onAdRevenuePaid
    // and onBannerRevenuePaid.
    for (MediationAds::Events* ev : {&m->interstitial, &m->rewarded, &m->banner, &m->mrec})
        ev->revenuePaid.connect(life_, slotOf(this, &AdManager::onAdRevenuePaid));
}

void AdManager::startAttribution() {
    Services* s = services();
    if (!s || !s->attribution) return;
    s->attribution->start({s->settings.appToken, AttributionEnvironment::Production});
}

void AdManager::initializeBanner() {
    MediationAds* m = mediation();
    if (!m) return;
    m->banner.loaded.connect(life_, slotOf(this, &AdManager::onBannerLoaded));
    m->banner.loadFailed.connect(life_, slotOf(this, &AdManager::onBannerLoadFailed));
    m->banner.clicked.connect(life_, slotOf(this, &AdManager::onBannerClicked));
    m->banner.revenuePaid.connect(life_, slotOf(this, &AdManager::onBannerRevenuePaid));
    m->createBanner(bannerUnit, BannerPosition::TopCenter);
    m->setBannerExtraParameter(bannerUnit, "adaptive_banner", "false");
    m->setBannerBackgroundColor(bannerUnit, Color(0, 0, 0, 0));
}

void AdManager::initializeInterstitial() {
    log().info("Initial Inters AppLovin");
    // The handlers are connected before the first load is requested, so its result is already
    // heard.
    if (MediationAds* m = mediation())
        keepLoaded(m->interstitial, &AdManager::loadInterstitial, "LoadInterstitial", "Interstitial revenue paid");
    loadInterstitial();
}

void AdManager::initializeRewarded() {
    log().info("Initial Reward AppLovin");
    if (MediationAds* m = mediation()) keepLoaded(m->rewarded, &AdManager::loadRewarded, "LoadRewardedAd", nullptr);
    loadRewarded();
}

void AdManager::keepLoaded(MediationAds::Events& ev, void (AdManager::*load)(), const char* loadName,
                                    const char* revenueLog) {
    // An ad that was closed or could not be displayed is replaced at once; only a failed load
    // waits for the retry delay.
    auto reload = [this, load](const std::string&) { (this->*load)(); };
    // rewardReceived is left out, so listen() does not connect it here; MediationRewards listens
    // for it and pays.
    listen(ev, life_, *this,
           {.loaded = [this](const std::string&) { retryAttempt = 0; },
            .loadFailed = [this, load, loadName](const std::string&) { scheduleRetry(loadName, load); },
            .displayFailed = reload,
            .hidden = reload,
            .revenuePaid = [this, revenueLog](const std::string& unit) {
                if (revenueLog) log().info(revenueLog);
                sendMediationRevenue(services(), unit);
            }});
}

void AdManager::loadInterstitial() {
    log().info("Load Inters AppLovin");
    if (MediationAds* m = mediation()) m->loadInterstitial(interstitialUnit);
}

void AdManager::loadRewarded() {
    log().info("Load Reward AppLovin");
    if (MediationAds* m = mediation()) m->loadRewardedAd(rewardedUnit);
}

void AdManager::showMediationInterstitial() {
    if (passedOn(&AdManager::showMediationInterstitial)) return;
    log().info("Show Inters AppLovin");
    // Counted before the readiness test, so a first request that finds no ad loaded still uses up
    // the held-back first one.
    ++interstitialRequests_;
    MediationAds* m = mediation();
    // The order of the tests matters: interstitialWelcome() reads the services without a null
    // check, which a non-null mediation pointer has already proved present. It also logs a
    // hold-back only when an ad was ready to show.
    if (!m || !m->isInterstitialReady(interstitialUnit) || !interstitialWelcome()) return;
    noteInterstitialShown();
    m->showInterstitial(interstitialUnit);
}

// A player who has just finished a level once, or saw a full-screen ad a moment
// ago, is not shown another; an interval of 0 shows one at every request.
bool AdManager::interstitialWelcome() {
    double interval = services()->settings.interstitialInterval;
    // With an interval of 60, request 1 is refused, and request 2 passes if no interstitial has
    // been noted yet. With 0, request 1 passes too.
    if (interval <= 0) return true;
    if (interstitialRequests_ == 1) {
        log().info("Interstitial held back: first completion of the session");
        return false;
    }
    return interstitialIntervalPassed();
}

bool AdManager::interstitialIntervalPassed() {
    double interval = services() ? services()->settings.interstitialInterval : 0;
    if (interval <= 0) return true;
    // With an interval of 60, an ad noted 59 s ago blocks and one noted exactly 60 s ago does not.
    // Before the first noted ad there is nothing to compare, so the request passes. AdScreen calls
    // this as well, so both kinds of caller share one timestamp.
    if (lastInterstitialAt_ && clock().realtime - *lastInterstitialAt_ < interval) {
        log().info("Interstitial held back: the last one was " + floatText(clock().realtime - *lastInterstitialAt_) +
                   " s ago (interval " + floatText(static_cast<float>(interval)) + " s)");
        return false;
    }
    return true;
}

void AdManager::showRewarded(int kind) {
    // Forwarded by hand because passedOn() takes only methods without arguments.
    if (buttonsOnly) {
        if (AdManager* m = instance(engine())) m->showRewarded(kind);
        return;
    }
    log().info("Show Reward AppLovin");
    MediationAds* m = mediation();
    if (!m || !m->isRewardedAdReady(rewardedUnit)) return;
    std::optional<MediationRewards::RewardKind> k;
    // A kind of -1 leaves this empty, and shownByManager() then falls back on the kind the reward
    // buttons used last.
    if (kind >= 0) k = static_cast<MediationRewards::RewardKind>(kind);
    // Recorded before the show, so the record is in place when the reward event arrives. The
    // readiness test comes first, so no record is made for an ad that cannot be shown.
    MediationRewards::shownByManager(engine(), rewardedUnit, k);
    m->showRewardedAd(rewardedUnit);
}

// A "+2 minutes" or "skip" button grants what it says, whatever the reward buttons showed last.
void AdManager::rewardExtraTime() {
    if (passedOn(&AdManager::rewardExtraTime)) return;
    extraTimeRequested = true;
    showRewarded(MediationRewards::ExtraTime);
}

void AdManager::rewardSkipLevel() {
    if (passedOn(&AdManager::rewardSkipLevel)) return;
    skipLevelRequested = true;
    showRewarded(MediationRewards::SkipLevel);
}

void AdManager::showMediationBanner() {
    if (passedOn(&AdManager::showMediationBanner)) return;
    if (MediationAds* m = mediation()) m->showBanner(bannerUnit);
}

void AdManager::hideMediationBanner() {
    if (passedOn(&AdManager::hideMediationBanner)) return;
    if (MediationAds* m = mediation()) m->hideBanner(bannerUnit);
}

void AdManager::rateGame() {
    if (passedOn(&AdManager::rateGame)) return;
    Services* s = services();
    if (!s || s->settings.storePage.empty()) {
        log().warning("the rating button has no store page (setting \"store.rate_page\")");
        return;
    }
    engine().openURL(s->settings.storePage);
}

void AdManager::scheduleRetry(const char* name, void (AdManager::*load)()) {
    // Raised before the delay is worked out, so the first failure waits 2 s. If an interstitial
    // load fails and then a rewarded one, the second waits 4 s; a good load of either kind sets
    // the count back to 0.
    ++retryAttempt;
    invoke(name, retryDelay(retryAttempt), [this, load] { (this->*load)(); });
}

// ---- callbacks ------------------------------------------------------------------------------------

void AdManager::onAdRevenuePaid(const std::string&, const AdImpressionInfo& impressionData) {
    reportAdImpression(services(), impressionData);
}

void AdManager::onBannerLoaded(const std::string&, const AdImpressionInfo&) { log().info("Banner ad loaded"); }

void AdManager::onBannerLoadFailed(const std::string&, const AdErrorInfo& errorInfo) {
    log().info("Banner ad failed to load with error code: " + errorInfo.codeName);
}

void AdManager::onBannerClicked(const std::string&, const AdImpressionInfo&) { log().info("Banner ad clicked"); }

void AdManager::onBannerRevenuePaid(const std::string& adUnitId, const AdImpressionInfo&) {
    log().info("Banner ad revenue paid");
    sendMediationRevenue(services(), adUnitId);
}

}  // namespace cy

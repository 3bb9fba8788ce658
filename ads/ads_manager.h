// The game's single, long-lived ad manager: keeps a banner up and one interstitial
// and one rewarded ad of the mediation service loaded, and reports paid impressions.
#pragma once

#include <optional>

#include "platform/core/object.h"
#include "platform/services/level_hooks.h"
#include "platform/services/services.h"

namespace cy {

class AdManager : public InterstitialSource {
public:
    int retryAttempt = 0;  // failed loads since the last good one, both kinds together
    std::string bannerUnit, interstitialUnit, rewardedUnit;  // ad unit ids (settings when empty)
    std::string sdkKey;  // the mediation SDK key (the setting when empty)
    bool extraTimeRequested = false, skipLevelRequested = false;
    // A copy that only passes its buttons to the run's manager: a scene loaded again
    // brings its own copy of the manager's object, which removes itself, so the menu's
    // buttons are bound to this one.
    bool buttonsOnly = false;

    static AdManager* instance(Engine& e) { return e.instance<AdManager>(); }

    void awake() override;
    void start() override;

    void showMediationInterstitial();
    void showInterstitial() override { showMediationInterstitial(); }
    // Every full-screen interstitial keeps the interval, the fail screens' too.
    bool interstitialIntervalPassed();
    void noteInterstitialShown() { lastInterstitialAt_ = clock().realtime; }
    void showMediationRewarded() { showRewarded(-1); }
    void rewardExtraTime();
    void rewardSkipLevel();
    void showMediationBanner();
    void hideMediationBanner();
    void showRetiredNetwork() {}
    void rateGame();
    void initializeRewarded();
    void loadInterstitial();
    void loadRewarded();

    template <class B> static void describe(B& t) {
        t.field("LovinBanner", &AdManager::bannerUnit, kSecret)
            .field("LovinInters", &AdManager::interstitialUnit, kSecret)
            .field("LovinReward", &AdManager::rewardedUnit, kSecret)
            .field("LovinSdk", &AdManager::sdkKey, kSecret)
            .field("buttonsOnly", &AdManager::buttonsOnly);
        t.op("ShowIntersLovin", &AdManager::showMediationInterstitial)
            .op("ShowRewardLovin", &AdManager::showMediationRewarded)
            .op("addtime", &AdManager::rewardExtraTime)
            .op("skiplevell", &AdManager::rewardSkipLevel)
            .op("ShowBannerLovin", &AdManager::showMediationBanner)
            .op("HideBannerLovin", &AdManager::hideMediationBanner)
            .op("ShowFB", &AdManager::showRetiredNetwork)
            .op("RateMyGame", &AdManager::rateGame);
    }

private:
    void initializeMediation();
    void initializeBanner();
    void initializeInterstitial();
    // Mediation callbacks.
    void onAdRevenuePaid(const std::string& adUnitId, const AdImpressionInfo& impressionData);
    void onBannerLoaded(const std::string& adUnitId, const AdImpressionInfo& info);
    void onBannerLoadFailed(const std::string& adUnitId, const AdErrorInfo& errorInfo);
    void onBannerClicked(const std::string& adUnitId, const AdImpressionInfo& info);
    void onBannerRevenuePaid(const std::string& adUnitId, const AdImpressionInfo& info);
    // A buttons-only copy runs `op` on the run's manager instead (true); else false.
    bool passedOn(void (AdManager::*op)());
    void showRewarded(int kind);  // a reward kind of the reward buttons, -1: theirs
    void scheduleRetry(const char* name, void (AdManager::*load)());
    // The interstitial and the rewarded ad are each kept loaded the same way; they
    // differ in their load, the retry's name and the revenue log line (none: null).
    void keepLoaded(MediationAds::Events& ev, void (AdManager::*load)(), const char* loadName,
                    const char* revenueLog);
    void startAttribution();
    Services* services() const { return Services::of(engine()); }
    MediationAds* mediation() const;

    bool interstitialWelcome();

    Lifetime life_ = makeLifetime();
    bool duplicate_ = false;
    int interstitialRequests_ = 0;              // this session's
    std::optional<float> lastInterstitialAt_;  // real time, s
};

}  // namespace cy

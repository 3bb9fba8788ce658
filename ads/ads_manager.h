// The game's single, long-lived ad manager: keeps a banner up and one interstitial
// and one rewarded ad of the mediation service loaded, and reports paid impressions.
#pragma once

#include <optional>

#include "platform/core/object.h"
#include "platform/services/level_hooks.h"
#include "platform/services/services.h"

namespace cy {

class AdsManagerApplovin : public InterstitialSource {
public:
    int retryAttempt = 0;  // failed loads since the last good one, both kinds together
    std::string LovinBanner, LovinInters, LovinReward;  // ad unit ids (settings when empty)
    std::string LovinSdk;  // the mediation SDK key (the setting when empty)
    bool timerx = false, skiplevel = false;

    static AdsManagerApplovin* Instance(Engine& e) { return e.instance<AdsManagerApplovin>(); }

    void awake() override;
    void start() override;

    void ShowIntersLovin();
    void showInterstitial() override { ShowIntersLovin(); }
    void ShowRewardLovin();
    void addtime();
    void skiplevell();
    void ShowBannerLovin();
    void HideBannerLovin();
    void ShowFB() {}
    void RateMyGame();
    void InitialMaxlovin();
    void InitializeBannerAds();
    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    void LoadInterstitial();
    void LoadRewardedAd();

    // Mediation callbacks.
    void OnAdRevenuePaidEvent(const std::string& adUnitId, const AdImpressionInfo& impressionData);
    void OnBannerAdLoadedEvent(const std::string& adUnitId, const AdImpressionInfo& info);
    void OnBannerAdFailedEvent(const std::string& adUnitId, const AdErrorInfo& errorInfo);
    void OnBannerAdClickedEvent(const std::string& adUnitId, const AdImpressionInfo& info);
    void OnBannerAdRevenuePaidEvent(const std::string& adUnitId, const AdImpressionInfo& info);

    template <class B> static void describe(B& t) {
        t.field("LovinBanner", &AdsManagerApplovin::LovinBanner, kSecret)
            .field("LovinInters", &AdsManagerApplovin::LovinInters, kSecret)
            .field("LovinReward", &AdsManagerApplovin::LovinReward, kSecret)
            .field("LovinSdk", &AdsManagerApplovin::LovinSdk, kSecret);
        t.op("ShowIntersLovin", &AdsManagerApplovin::ShowIntersLovin)
            .op("ShowRewardLovin", &AdsManagerApplovin::ShowRewardLovin)
            .op("addtime", &AdsManagerApplovin::addtime)
            .op("skiplevell", &AdsManagerApplovin::skiplevell)
            .op("ShowBannerLovin", &AdsManagerApplovin::ShowBannerLovin)
            .op("HideBannerLovin", &AdsManagerApplovin::HideBannerLovin)
            .op("ShowFB", &AdsManagerApplovin::ShowFB)
            .op("RateMyGame", &AdsManagerApplovin::RateMyGame);
    }

private:
    void scheduleRetry(const char* name, void (AdsManagerApplovin::*load)());
    // The interstitial and the rewarded ad are each kept loaded the same way; they
    // differ in their load, the retry's name and the revenue log line (none: null).
    void keepLoaded(MediationAds::Events& ev, void (AdsManagerApplovin::*load)(), const char* loadName,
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

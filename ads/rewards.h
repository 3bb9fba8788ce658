// Reward buttons: an ad is shown for a recorded reward kind, and the kind is granted
// when the source reports the reward earned. `lovinreward` takes ads from the
// mediation service or the second network; `admobrwrd` from the second network alone.
#pragma once

#include <memory>

#include "platform/core/event.h"
#include "platform/core/object.h"
#include "platform/services/services.h"

namespace cy {

class UiButton;
class TextLabel;
class SoundEmitter;

class lovinreward : public Component {
public:
    enum REWARD_TYPE : std::int32_t { REWARD_COIN = 0, SKIP_LEVEL = 1, SKIP_LEVEL2 = 2, ADD_TIME = 3 };
    static constexpr int kCoins = 1000;

    UiButton* rreward = nullptr;   // the coin button; off once coins are granted
    TextLabel* para = nullptr;     // not read here
    REWARD_TYPE currentType = REWARD_COIN;
    SceneObject* notifwarn = nullptr;  // the warning notice
    int adCurrent = 0;                 // not read
    std::string adUnitIdAdmob;         // second-network rewarded unit (the setting when empty)
    std::shared_ptr<SecondNetworkRewardedAd> rewardedAd;
    SceneEvent OnAdLoadedEvent, OnAdFailedToLoadEvent, OnAdOpeningEvent, OnAdFailedToShowEvent;
    SceneEvent OnUserEarnedRewardEvent;  // after each grant through the second network
    SceneEvent OnAdClosedEvent;
    SceneEvent OnAdReceivedRewardEvent;  // after each grant through the mediation service
    std::string adUnitId;                // mediation rewarded unit (the setting when empty)
    int retryAttempt = 0;                // this component's own count of failed loads

    static lovinreward* instance(Engine& e) { return e.instance<lovinreward>(); }

    void start() override { setUp(); }
    void setUp();  // set-up; runs again after each second-network close

    void RewardCoin() { ShowRewardedAd(REWARD_COIN); }
    void RewardTime() { ShowRewardedAd(ADD_TIME); }
    void RewardSkiip() { ShowRewardedAd(SKIP_LEVEL); }
    void ShowRewardedAd(REWARD_TYPE type);
    void RewardCoinAdmob() { ShowRewardedAdAdmob(REWARD_COIN); }
    void RewardTimeAdmob() { ShowRewardedAdAdmob(ADD_TIME); }
    void RewardSkiipAdmob() { ShowRewardedAdAdmob(SKIP_LEVEL); }
    void ShowRewardedAdAdmob(REWARD_TYPE type);

    void InitializeRewardedAds();
    void Admobads();
    void LoadRewardedAd();

    // Mediation callbacks.
    void OnRewardedAdLoadedEvent(const std::string&, const AdImpressionInfo&) { retryAttempt = 0; }
    void OnRewardedAdLoadFailedEvent(const std::string&, const AdErrorInfo&);
    void OnRewardedAdDisplayedEvent(const std::string&, const AdImpressionInfo&);
    void OnRewardedAdClickedEvent(const std::string&, const AdImpressionInfo&) {}
    void OnRewardedAdFailedToDisplayEvent(const std::string&, const AdErrorInfo&, const AdImpressionInfo&) { LoadRewardedAd(); }
    void OnRewardedAdHiddenEvent(const std::string&, const AdImpressionInfo&) { LoadRewardedAd(); }
    void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const MediationReward&, const AdImpressionInfo&);
    void OnRewardedAdRevenuePaidEvent(const std::string& adUnitId, const AdImpressionInfo&);

    // Second-network callbacks.
    void HandleRewardedAdLoaded();
    void HandleRewardedAdFailedToLoad(const AdError&);
    void HandleRewardedAdOpening();
    void HandleRewardedAdFailedToShow(const AdError& e);
    void HandleUserEarnedReward(const NetworkReward&);
    void HandleRewardedAdClosed();
    void HandleAdPaidEvent(const AdValue& v);

    template <class B> static void describe(B& t) {
        t.field("rreward", &lovinreward::rreward)
            .field("para", &lovinreward::para)
            .field("currentType", &lovinreward::currentType)
            .field("notifwarn", &lovinreward::notifwarn)
            .field("adCurrent", &lovinreward::adCurrent)
            .field("adUnitIdAdmob", &lovinreward::adUnitIdAdmob)
            .field("OnAdLoadedEvent", &lovinreward::OnAdLoadedEvent)
            .field("OnAdFailedToLoadEvent", &lovinreward::OnAdFailedToLoadEvent)
            .field("OnAdOpeningEvent", &lovinreward::OnAdOpeningEvent)
            .field("OnAdFailedToShowEvent", &lovinreward::OnAdFailedToShowEvent)
            .field("OnUserEarnedRewardEvent", &lovinreward::OnUserEarnedRewardEvent)
            .field("OnAdClosedEvent", &lovinreward::OnAdClosedEvent)
            .field("OnAdReceivedRewardEvent", &lovinreward::OnAdReceivedRewardEvent)
            .field("adUnitId", &lovinreward::adUnitId);
        t.op("RewardCoin", &lovinreward::RewardCoin)
            .op("RewardTime", &lovinreward::RewardTime)
            .op("RewardSkiip", &lovinreward::RewardSkiip)
            .op("ShowRewardedAd", &lovinreward::showRewardedAdByNumber)
            .op("RewardCoinAdmob", &lovinreward::RewardCoinAdmob)
            .op("RewardTimeAdmob", &lovinreward::RewardTimeAdmob)
            .op("RewardSkiipAdmob", &lovinreward::RewardSkiipAdmob)
            .op("ShowRewardedAdAdmob", &lovinreward::showRewardedAdAdmobByNumber);
    }

private:
    void showRewardedAdByNumber(int type) { ShowRewardedAd(static_cast<REWARD_TYPE>(type)); }
    void showRewardedAdAdmobByNumber(int type) { ShowRewardedAdAdmob(static_cast<REWARD_TYPE>(type)); }
    void grant();
    // Which live component grants a mediation reward: the one whose show went
    // ahead last, else the recorded instance. One reward, one grant.
    lovinreward* mediationGrantee() const;
    Services* services() const { return Services::of(engine()); }

    Lifetime life_ = makeLifetime();
    bool mediationSubscribed_ = false;
    bool mediationRewardDue_ = false;  // a displayed rewarded ad may grant once
    bool askedLast_ = false;           // this component's show went ahead last
    bool secondRewardDue_ = false;      // the current ad object may grant once
};

class admobrwrd : public Component {
public:
    enum REWARD_TYPE : std::int32_t { SPEED = 0, REWARD_COIN = 1, SKIP_LEVEL = 2, SKIP_LEVEL2 = 3, SKIP_RACE = 4, ADD_TIME = 5 };
    static constexpr int kCoins = 1000;

    SceneObject* adsbutton = nullptr;   // off when coins are granted
    TextLabel* para = nullptr;          // reads "2000" when coins are granted
    SoundEmitter* ses = nullptr;        // plays when coins are granted
    SceneObject* buttonspeed = nullptr; // on with the speed reward
    SceneObject* timer = nullptr;       // off with the time reward
    SceneObject* watchads = nullptr;    // off with the speed reward
    std::string adUnitId;               // the setting when empty
    std::shared_ptr<SecondNetworkRewardedAd> rewardedAd;
    REWARD_TYPE currentType = SPEED;
    int adCurrent = 0;                  // not read

    void start() override { setUp(); }
    void setUp();

    void speedadd() { ShowRewardedAd(SPEED); }
    void reward1000() { ShowRewardedAd(REWARD_COIN); }
    void skiplev() { ShowRewardedAd(SKIP_LEVEL); }
    void skiplev2() { ShowRewardedAd(SKIP_LEVEL2); }
    void skipRace() { ShowRewardedAd(SKIP_RACE); }
    void timeadd() { ShowRewardedAd(ADD_TIME); }
    void ShowRewardedAd(REWARD_TYPE type);
    void coin2x();

    void HandleRewardedAdLoaded();
    void HandleRewardedAdFailedToLoad(const AdError&);
    void HandleRewardedAdOpening();
    void HandleRewardedAdFailedToShow(const AdError& e);
    void HandleUserEarnedReward(const NetworkReward&);
    void HandleRewardedAdClosed();
    void HandleAdPaidEvent(const AdValue& v);

    template <class B> static void describe(B& t) {
        t.field("adsbutton", &admobrwrd::adsbutton)
            .field("para", &admobrwrd::para)
            .field("ses", &admobrwrd::ses)
            .field("buttonspeed", &admobrwrd::buttonspeed)
            .field("timer", &admobrwrd::timer)
            .field("watchads", &admobrwrd::watchads)
            .field("adUnitId", &admobrwrd::adUnitId)
            .field("currentType", &admobrwrd::currentType)
            .field("adCurrent", &admobrwrd::adCurrent);
        t.op("speedadd", &admobrwrd::speedadd)
            .op("reward1000", &admobrwrd::reward1000)
            .op("skiplev", &admobrwrd::skiplev)
            .op("skiplev2", &admobrwrd::skiplev2)
            .op("skipRace", &admobrwrd::skipRace)
            .op("timeadd", &admobrwrd::timeadd)
            .op("ShowRewardedAd", &admobrwrd::showRewardedAdByNumber)
            .op("coin2x", &admobrwrd::coin2x);
    }

private:
    void showRewardedAdByNumber(int type) { ShowRewardedAd(static_cast<REWARD_TYPE>(type)); }
    void grant();
    void resumeGame();
    Services* services() const { return Services::of(engine()); }

    Lifetime life_ = makeLifetime();
    bool rewardDue_ = false;  // the current ad object may grant once
};

// Subscribes a component's second-network handlers to a new ad object, in the
// order loaded, failed to load, opening, failed to show, earned, closed, paid.
template <class C> void subscribeRewardedAd(C* self, SecondNetworkRewardedAd& ad, const Lifetime& life) {
    ad.onAdLoaded.connect(life, slotOf(self, &C::HandleRewardedAdLoaded));
    ad.onAdFailedToLoad.connect(life, slotOf(self, &C::HandleRewardedAdFailedToLoad));
    ad.onAdOpening.connect(life, slotOf(self, &C::HandleRewardedAdOpening));
    ad.onAdFailedToShow.connect(life, slotOf(self, &C::HandleRewardedAdFailedToShow));
    ad.onUserEarnedReward.connect(life, slotOf(self, &C::HandleUserEarnedReward));
    ad.onAdClosed.connect(life, slotOf(self, &C::HandleRewardedAdClosed));
    ad.onPaidEvent.connect(life, slotOf(self, &C::HandleAdPaidEvent));
}

}  // namespace cy

// Reward buttons: an ad is shown for a recorded reward kind, and the kind is granted
// when the source reports the reward earned. `MediationRewards` takes ads from
// the mediation service or the second network; `NetworkRewards` from the second network alone.
#pragma once

#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "platform/core/event.h"
#include "platform/core/object.h"
#include "platform/services/services.h"

namespace cy {

class UiButton;
class TextLabel;
class SoundEmitter;

// The shows that may still pay, each with the kind it was shown for. An ad pays
// once, whatever order or how often its network reports; a late report from an
// older ad still pays that ad's kind. Keyed by ad object, or by ad unit where the
// service has no objects (then the newest open show of the unit pays).
template <class Key> class RewardLedger {
public:
    static constexpr std::size_t kKept = 4;

    // `hold` keeps an ad object alive, and so listened to, while it may still pay.
    void shown(const Key& key, int kind, std::shared_ptr<const void> hold = {}) {
        entries_.push_back({key, kind, false, false, std::move(hold)});
        if (entries_.size() > kKept) entries_.pop_front();
    }
    // The show never reached the screen: it pays nothing.
    void failed(const Key& key) {
        if (Entry* e = open(key)) e->failed = true;
    }
    // The kind to grant for an "earned" report, once per show.
    std::optional<int> earned(const Key& key) {
        Entry* e = open(key);
        if (!e) return std::nullopt;
        e->paid = true;
        return e->kind;
    }

private:
    struct Entry {
        Key key;
        int kind;
        bool paid, failed;
        std::shared_ptr<const void> hold;
    };
    Entry* open(const Key& key) {
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
            if (it->key == key && !it->paid && !it->failed) return &*it;
        return nullptr;
    }
    std::deque<Entry> entries_;
};

// A reward component's second-network rewarded ad: the current ad object, its reports
// logged, each show paying its kind once through `earned`, and `closed` called when
// the current ad closes (a late close of an older one is ignored). Both reward
// components own one; they differ in what a kind grants and what a close sets up again.
class SecondNetworkRewarded {
public:
    SecondNetworkRewarded(Component& owner, std::function<void(int kind)> earned, std::function<void()> closed)
        : owner_(owner), earned_(std::move(earned)), closed_(std::move(closed)) {}

    std::shared_ptr<SecondNetworkRewardedAd> ad;  // null when there is no second network

    // A new ad for `unit`, loading; the old one stays listened to while it may still pay.
    void renew(const std::string& unit, const Lifetime& life);
    bool show(int kind);  // false without an ad object

    // The ad's reports, in the order it sends them.
    void loaded();
    void failedToLoad(const AdError&);
    void opening();
    void failedToShow(const SecondNetworkRewardedAd* from, const AdError& e);
    void userEarned(const SecondNetworkRewardedAd* from, const NetworkReward&);
    void closedBy(const SecondNetworkRewardedAd* from);
    void paid(const AdValue& v);

private:
    Component& owner_;
    std::function<void(int)> earned_;
    std::function<void()> closed_;
    RewardLedger<const SecondNetworkRewardedAd*> shows_;
};

// A reward button: its operation's name and the kind it shows an ad for.
template <class Kind> struct RewardButton {
    const char* name;
    Kind kind;
};
// One operation per button, each calling `show` with its kind.
template <class B, class C, class Kind>
void rewardButtonOps(B& t, void (C::*show)(Kind), std::initializer_list<RewardButton<std::type_identity_t<Kind>>> buttons) {
    for (const auto& b : buttons) t.op(b.name, show, b.kind);
}

class MediationRewards : public Component {
public:
    enum RewardKind : std::int32_t { Coins = 0, SkipLevel = 1, SkipHarbourLevel = 2, ExtraTime = 3 };
    static constexpr int kCoins = 1000;

    UiButton* coinButton = nullptr;   // the coin button; off once coins are granted
    TextLabel* coinLabel = nullptr;     // not read here
    RewardKind currentType = Coins;
    SceneObject* warningNotice = nullptr;  // the warning notice
    int currentAd = 0;                 // not read
    std::string secondNetworkUnitId;         // second-network rewarded unit (the setting when empty)
    SceneEvent adLoaded, adFailedToLoad, adOpening, adFailedToShow;
    SceneEvent secondNetworkRewardGranted;  // after each grant through the second network
    SceneEvent adClosed;
    SceneEvent mediationRewardGranted;  // after each grant through the mediation service
    std::string adUnitId;                // mediation rewarded unit (the setting when empty)
    int retryAttempt = 0;                // this component's own count of failed loads

    static MediationRewards* instance(Engine& e) { return e.instance<MediationRewards>(); }

    void start() override { setUp(); }

    void showRewarded(RewardKind type);       // through the mediation service
    void showSecondNetworkRewarded(RewardKind type);  // through the second network

    void initializeRewarded();
    void loadRewarded();

    // Each paid show grants its kind, then raises OnUserEarnedRewardEvent; a close sets up again.
    SecondNetworkRewarded secondNetwork{*this,
                                        [this](int kind) {
                                            grant(static_cast<RewardKind>(kind));
                                            secondNetworkRewardGranted.invoke();
                                        },
                                        [this] { setUp(); }};

    // A rewarded show of the ad manager: the recorded instance grants its reward, of
    // `kind` where the manager's button names one, else of the last recorded kind.
    static void shownByManager(Engine& e, const std::string& unit, std::optional<RewardKind> kind = std::nullopt);

    template <class B> static void describe(B& t) {
        t.field("rreward", &MediationRewards::coinButton)
            .field("para", &MediationRewards::coinLabel)
            .field("currentType", &MediationRewards::currentType)
            .field("notifwarn", &MediationRewards::warningNotice)
            .field("adCurrent", &MediationRewards::currentAd)
            .field("adUnitIdAdmob", &MediationRewards::secondNetworkUnitId, kSecret)
            .field("OnAdLoadedEvent", &MediationRewards::adLoaded)
            .field("OnAdFailedToLoadEvent", &MediationRewards::adFailedToLoad)
            .field("OnAdOpeningEvent", &MediationRewards::adOpening)
            .field("OnAdFailedToShowEvent", &MediationRewards::adFailedToShow)
            .field("OnUserEarnedRewardEvent", &MediationRewards::secondNetworkRewardGranted)
            .field("OnAdClosedEvent", &MediationRewards::adClosed)
            .field("OnAdReceivedRewardEvent", &MediationRewards::mediationRewardGranted)
            .field("adUnitId", &MediationRewards::adUnitId, kSecret);
        rewardButtonOps(t, &MediationRewards::showRewarded,
                        {{"RewardCoin", Coins}, {"RewardTime", ExtraTime}, {"RewardSkiip", SkipLevel}});
        t.op("ShowRewardedAd", &MediationRewards::showRewardedAdByNumber);
        rewardButtonOps(t, &MediationRewards::showSecondNetworkRewarded,
                        {{"RewardCoinAdmob", Coins}, {"RewardTimeAdmob", ExtraTime}, {"RewardSkiipAdmob", SkipLevel}});
        t.op("ShowRewardedAdAdmob", &MediationRewards::showSecondNetworkRewardedByNumber);
    }

private:
    void setUp();  // set-up; runs again after each second-network close
    void loadSecondNetworkAd();

    // Mediation callbacks, by ad unit.
    void onLoadFailed(const std::string& adUnitId);
    void onDisplayFailed(const std::string& adUnitId);
    void onRewardReceived(const std::string& adUnitId);
    void onRevenuePaid(const std::string& adUnitId);
    void showRewardedAdByNumber(int type) { showRewarded(static_cast<RewardKind>(type)); }
    void showSecondNetworkRewardedByNumber(int type) { showSecondNetworkRewarded(static_cast<RewardKind>(type)); }
    void grant(RewardKind kind);
    Services* services() const { return Services::of(engine()); }

    Lifetime life_ = makeLifetime();
    bool mediationSubscribed_ = false;
    RewardLedger<std::string> mediationShows_;  // by ad unit
};

// One offer slot, two networks: shows `whenReady` while the mediation rewarded ad is
// loaded and `otherwise` (the second network's button for the same reward) while it
// is not, so the player always sees one button, and one that plays an ad. With a
// `panel`, both stay hidden while it is down.
class RewardedOfferSwitch : public Component {
public:
    std::string adUnitId;  // mediation rewarded unit (the setting when empty)
    SceneObject* panel = nullptr;
    std::vector<SceneObject*> whenReady, otherwise;

    void update() override;

    template <class B> static void describe(B& t) {
        t.field("adUnitId", &RewardedOfferSwitch::adUnitId, kSecret)
            .field("panel", &RewardedOfferSwitch::panel)
            .field("whenReady", &RewardedOfferSwitch::whenReady)
            .field("otherwise", &RewardedOfferSwitch::otherwise);
    }

private:
    bool mediationReady() const;
};

class NetworkRewards : public Component {
public:
    enum RewardKind : std::int32_t { Speed = 0, Coins = 1, SkipLevel = 2, SkipHarbourLevel = 3, SkipRace = 4, ExtraTime = 5 };
    static constexpr int kCoins = 1000;

    SceneObject* adButton = nullptr;        // off when coins are granted
    TextLabel* coinLabel = nullptr;         // reads "2000" when coins are granted
    SoundEmitter* coinSound = nullptr;      // plays when coins are granted
    SceneObject* speedButton = nullptr;     // on with the speed reward
    SceneObject* extraTimeOffer = nullptr;  // off with the time reward
    SceneObject* watchAdButton = nullptr;   // off with the speed reward
    std::string adUnitId;                   // the setting when empty
    RewardKind currentType = Speed;
    int currentAd = 0;                      // not read

    void start() override { setUp(); }

    void showRewarded(RewardKind type);
    void showAgain();  // shows again for the last kind, when an ad is loaded

    // Each paid show grants its kind; a close sets up again.
    SecondNetworkRewarded secondNetwork{*this, [this](int kind) { grant(static_cast<RewardKind>(kind)); },
                                        [this] { setUp(); }};

    template <class B> static void describe(B& t) {
        t.field("adsbutton", &NetworkRewards::adButton)
            .field("para", &NetworkRewards::coinLabel)
            .field("ses", &NetworkRewards::coinSound)
            .field("buttonspeed", &NetworkRewards::speedButton)
            .field("timer", &NetworkRewards::extraTimeOffer)
            .field("watchads", &NetworkRewards::watchAdButton)
            .field("adUnitId", &NetworkRewards::adUnitId, kSecret)
            .field("currentType", &NetworkRewards::currentType)
            .field("adCurrent", &NetworkRewards::currentAd);
        rewardButtonOps(t, &NetworkRewards::showRewarded,
                        {{"speedadd", Speed}, {"reward1000", Coins}, {"skiplev", SkipLevel},
                         {"skiplev2", SkipHarbourLevel}, {"skipRace", SkipRace}, {"timeadd", ExtraTime}});
        t.op("ShowRewardedAd", &NetworkRewards::showRewardedAdByNumber).op("coin2x", &NetworkRewards::showAgain);
    }

private:
    void setUp();
    void showRewardedAdByNumber(int type) { showRewarded(static_cast<RewardKind>(type)); }
    void grant(RewardKind kind);
    void resumeGame();
    Services* services() const { return Services::of(engine()); }

    Lifetime life_ = makeLifetime();
};

}  // namespace cy

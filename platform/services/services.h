// The outside services the game reports to and gets ads from: the ad-mediation
// SDK, a second ad network, an ad facade, analytics, attribution and push
// messaging. Components reach them through the `Services` engine system; every
// callback reaches them on the main thread, drained once per frame.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace cy {

// ---- records the services and the game exchange ---------------------------------

// What the mediation service tells about one ad.
struct AdImpressionInfo {
    std::string adUnitIdentifier;
    std::string adFormat;
    std::string networkName;  // the network that filled the impression
    std::string placement;    // may be empty
    double revenue = 0;       // US dollars
};

// One paid impression as sent to the attribution service. Unset fields stay unset.
struct AdRevenueRecord {
    std::string source;
    double revenue = 0;
    std::string currency;
    std::optional<std::string> network, adUnit, placement;
};

// One analytics parameter: a name and exactly one value.
struct AnalyticsParameter {
    std::string name;
    std::variant<std::string, std::int64_t, double> value;

    AnalyticsParameter(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}
    AnalyticsParameter(std::string n, const char* v) : name(std::move(n)), value(std::string(v)) {}
    AnalyticsParameter(std::string n, std::int64_t v) : name(std::move(n)), value(v) {}
    AnalyticsParameter(std::string n, int v) : name(std::move(n)), value(std::int64_t{v}) {}
    AnalyticsParameter(std::string n, double v) : name(std::move(n)), value(v) {}
};

struct AdErrorInfo {
    int code = 0;
    std::string codeName;  // the service's name of the code ("NoFill")
    std::string message;
};

struct MediationReward {
    std::string label;
    int amount = 0;
};

// ---- plumbing -------------------------------------------------------------------

// Held by a subscriber; its subscriptions end when it goes, so a late callback
// never reaches a component whose scene has gone.
using Lifetime = std::shared_ptr<const void>;
inline Lifetime makeLifetime() { return std::make_shared<int>(0); }

template <class... Args> class Signal {
public:
    using Fn = std::function<void(const Args&...)>;
    void connect(const Lifetime& life, Fn fn) { slots_.push_back({life, std::move(fn)}); }
    void emit(const Args&... args) {
        auto slots = slots_;  // handlers may subscribe or drop subscribers
        for (auto& s : slots)
            if (auto held = s.life.lock()) s.fn(args...);
        std::erase_if(slots_, [](const Slot& s) { return s.life.expired(); });
    }
    std::size_t size() const {
        std::size_t n = 0;
        for (auto& s : slots_) n += s.life.expired() ? 0 : 1;
        return n;
    }

private:
    struct Slot {
        std::weak_ptr<const void> life;
        Fn fn;
    };
    std::vector<Slot> slots_;
};

// Binds a member handler so that it never runs on a component already destroyed.
template <class C, class... A> auto slotOf(C* self, void (C::*fn)(A...)) {
    return [self, fn](const std::remove_cvref_t<A>&... a) {
        if (!self->destroyed()) (self->*fn)(a...);
    };
}

// Work handed to the main thread: posted from any thread, run by the frame loop
// once its (real-time) moment has come.
class MainThreadQueue {
public:
    void post(std::function<void()> fn, double atRealtime = 0);
    // Runs every due item, in the order of their moments (posting order on ties).
    // Items posted while draining wait for the next drain.
    std::size_t drain(double nowRealtime);
    std::size_t pending() const;

private:
    struct Item {
        double at;
        std::uint64_t seq;
        std::function<void()> fn;
    };
    mutable std::mutex mutex_;
    std::vector<Item> items_;
    std::uint64_t seq_ = 0;
};

// Secrets and ids never reach a log in the clear: maskSecret (reflect.h) gives
// "****" and at most the last four.

// ---- the ad-mediation SDK -----------------------------------------------------------

enum class BannerPosition { TopCenter, BottomCenter };

class MediationAds {
public:
    virtual ~MediationAds() = default;

    virtual void setSdkKey(const std::string& key) = 0;
    virtual void initialize() = 0;  // no list of ad units
    Signal<> initialized;

    virtual void createBanner(const std::string& unit, BannerPosition pos) = 0;
    virtual void setBannerExtraParameter(const std::string& unit, const std::string& key, const std::string& value) = 0;
    virtual void setBannerBackgroundColor(const std::string& unit, Color c) = 0;
    virtual void showBanner(const std::string& unit) = 0;
    virtual void hideBanner(const std::string& unit) = 0;

    virtual void loadInterstitial(const std::string& unit) = 0;
    virtual bool isInterstitialReady(const std::string& unit) const = 0;
    virtual void showInterstitial(const std::string& unit, const std::string& placement = {},
                                  const std::string& customData = {}) = 0;
    virtual void loadRewardedAd(const std::string& unit) = 0;
    virtual bool isRewardedAdReady(const std::string& unit) const = 0;
    virtual void showRewardedAd(const std::string& unit, const std::string& placement = {},
                                const std::string& customData = {}) = 0;

    // The current details of an ad unit, queried afresh.
    virtual AdImpressionInfo adInfo(const std::string& unit) const = 0;

    using UnitInfo = Signal<std::string, AdImpressionInfo>;
    using UnitError = Signal<std::string, AdErrorInfo>;
    struct Events {
        UnitInfo loaded, displayed, clicked, hidden, revenuePaid;
        UnitError loadFailed;
        Signal<std::string, AdErrorInfo, AdImpressionInfo> displayFailed;
        Signal<std::string, MediationReward, AdImpressionInfo> rewardReceived;  // rewarded only
    };
    Events interstitial, rewarded, banner, mrec;
};

// ---- the second ad network ---------------------------------------------------------------

struct AdRequest {};
struct AdError {
    int code = 0;
    std::string message;
};
struct AdValue {
    std::string currencyCode;
    std::int64_t value = 0;  // micros of the currency, as the network reports it
};
struct NetworkReward {
    std::string type;
    double amount = 0;
};
enum class ScreenOrientation { LandscapeLeft, LandscapeRight, Portrait };
enum class AppState { Foreground, Background };
const char* appStateName(AppState s);

// One rewarded ad object; single use: load, show once, then make a new one.
class SecondNetworkRewardedAd {
public:
    virtual ~SecondNetworkRewardedAd() = default;
    virtual void load(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;  // sent whatever the state; a not-loaded ad fails to show

    Signal<> onAdLoaded, onAdOpening, onAdClosed;
    Signal<AdError> onAdFailedToLoad, onAdFailedToShow;
    Signal<NetworkReward> onUserEarnedReward;
    Signal<AdValue> onPaidEvent;
};

class AppOpenAd {
public:
    virtual ~AppOpenAd() = default;
    virtual void show() = 0;
    Signal<> onAdDidDismissFullScreenContent, onAdDidPresentFullScreenContent, onAdDidRecordImpression;
    Signal<AdError> onAdFailedToPresentFullScreenContent;
    Signal<AdValue> onPaidEvent;
};

class SecondNetworkAds {
public:
    virtual ~SecondNetworkAds() = default;
    virtual void initialize(std::function<void()> done = {}) = 0;
    virtual std::shared_ptr<SecondNetworkRewardedAd> createRewardedAd(const std::string& unit) = 0;
    using AppOpenLoaded = std::function<void(std::shared_ptr<AppOpenAd>, std::optional<AdError>)>;
    virtual void loadAppOpenAd(const std::string& unit, ScreenOrientation o, const AdRequest& request,
                               AppOpenLoaded done) = 0;
    // The application's foreground and background notifier.
    Signal<AppState> appStateChanged;
    // Runs `fn` on the main thread during a later frame.
    virtual void dispatchToMainThread(std::function<void()> fn) = 0;
};

// ---- the ad facade --------------------------------------------------------------------------

class AdFacade {
public:
    virtual ~AdFacade() = default;
    virtual void initialize() = 0;
    virtual bool userConsentWasSet() const = 0;
    virtual void setUserConsent(bool accepted) = 0;
    virtual bool isInterstitialAvailable() const = 0;
    virtual void showInterstitial(std::function<void(std::string advertiser)> closed) = 0;
    virtual bool isRewardVideoAvailable() const = 0;
    virtual void showRewardedVideo(std::function<void(bool completed, std::string advertiser)> closed) = 0;
    virtual void hideBanner() = 0;
    virtual bool debug() const = 0;
    virtual void screenWriter(const std::string& line) = 0;  // the on-screen debug writer
};

// ---- analytics, attribution, push ------------------------------------------------------------

enum class DependencyStatus { Available, UnavailableDisabled, UnavailableInvalid, UnavailableMissing, UnavailableOther };
const char* dependencyStatusName(DependencyStatus s);

class AnalyticsService {
public:
    // The service's own standard names.
    static constexpr const char* kEventLevelStart = "level_start";
    static constexpr const char* kEventLevelUp = "level_up";
    static constexpr const char* kParameterLevelName = "level_name";
    static constexpr const char* kParameterLevel = "level";

    virtual ~AnalyticsService() = default;
    // The completion may run on another thread; it must touch no game state.
    virtual void checkAndFixDependencies(std::function<void(DependencyStatus)> done) = 0;
    virtual void defaultApp() = 0;  // fetching it initialises the service
    virtual void logEvent(const std::string& name, const std::vector<AnalyticsParameter>& params) = 0;
};

enum class AttributionEnvironment { Sandbox, Production };
struct AttributionConfig {
    std::string appToken;
    AttributionEnvironment environment = AttributionEnvironment::Production;
};

class AttributionService {
public:
    virtual ~AttributionService() = default;
    virtual void start(const AttributionConfig& config) = 0;
    virtual bool started() const = 0;
    virtual void trackAdRevenue(const AdRevenueRecord& record) = 0;
    virtual void setPushToken(const std::string& token) = 0;
};

struct PushMessage {
    std::string from;
    std::string data;
};

class PushMessaging {
public:
    virtual ~PushMessaging() = default;
    // A subscriber that comes after the token was issued still gets it (on the main thread).
    virtual void onTokenReceived(const Lifetime& life, std::function<void(const std::string& token)> fn) = 0;
    virtual void onMessageReceived(const Lifetime& life, std::function<void(const PushMessage& m)> fn) = 0;
};

// ---- settings ---------------------------------------------------------------------------------

// Ids, keys, token and links: no built-in values; empty when not set or refused.
struct ServiceSettings {
    std::string sdkKey, bannerUnit, interstitialUnit, rewardedUnit;
    std::string secondRewardedUnit, appOpenUnit;
    std::string appToken;
    std::string storePage;  // the rating button's store page (https)
    std::string rateAppId, moreGamesId;  // application ids of the menu's store links
    double interstitialInterval = 90;    // s of real time between interstitials; 0: every request
    std::uint64_t outboxMaxBytes = 10u * 1024 * 1024;  // the outbox is rotated past this size
    // The local sandbox.
    double loadFailureRate = 0;
    std::string noFillUnit;  // an ad unit whose loads always fail: the game without that network's ads
    double showFailureRate = 0;
    double latencyMin = 0.2, latencyMax = 1.0;  // s, real time
    std::uint32_t seed = 1;
    double adSeconds = 5;  // s, countdown of a shown test ad
    bool facadeDebug = false;
    // How a rewarded ad reports, to play every order a real network may use.
    enum class RewardOrder { EarnedFirst, ClosedFirst };
    RewardOrder rewardOrder = RewardOrder::EarnedFirst;
    double rewardDelay = 0;   // s of real time the "earned" report comes late
    int rewardRepeats = 1;    // how many times "earned" is reported
    bool displayedEvent = true;  // the mediation service reports "displayed" before anything else
    // False when a setting of that service was refused: the game goes on without it.
    bool adsEnabled = true;
    bool attributionEnabled = true;
};

// Reads and checks the service settings ("ads.*", "attribution.*", "store.*",
// "outbox.*", "sandbox.*"). Each problem names the setting and never repeats its value.
ServiceSettings readServiceSettings(const GameSettings& s, std::vector<std::string>& problems);

// ---- the hub ----------------------------------------------------------------------------------

// The engine system that holds the providers and drains their callbacks each frame.
// Any provider may be missing: the components then do nothing with it.
class Services : public EngineSystem {
public:
    explicit Services(Engine& e) : engine_(e) {}

    MediationAds* mediation = nullptr;
    SecondNetworkAds* secondNetwork = nullptr;
    AdFacade* facade = nullptr;
    AnalyticsService* analytics = nullptr;
    AttributionService* attribution = nullptr;
    PushMessaging* push = nullptr;
    ServiceSettings settings;

    MainThreadQueue& mainThread() { return queue_; }
    Engine& engine() { return engine_; }
    double realtime() const { return engine_.clock().realtime; }
    // UTC wall time; tests replace it.
    std::function<std::chrono::system_clock::time_point()> utcNow = [] { return std::chrono::system_clock::now(); };

    // The window driver reports focus and background here; repeats are dropped.
    void appPaused(bool paused);
    void appFocus(bool focused) { appPaused(!focused); }
    // How often the app has gone to the background: a level pauses itself on a change,
    // even when it came back before its next frame.
    int timesBackgrounded() const { return backgrounded_; }

    void frameStep() override { queue_.drain(realtime()); }

    static Services* of(Engine& e) { return e.system<Services>(); }

private:
    Engine& engine_;
    MainThreadQueue queue_;
    bool paused_ = false;
    int backgrounded_ = 0;
};

// For the window driver: focus lost or the app sent to the background, and back.
inline void appPaused(Engine& e, bool paused) {
    if (Services* s = Services::of(e)) s->appPaused(paused);
}
inline void appFocus(Engine& e, bool focused) { appPaused(e, !focused); }

}  // namespace cy

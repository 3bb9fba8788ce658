/*
 * Builds and sends the game's ad reports and runs three reporting components. Ad impressions go to
 * analytics as events, while paid amounts are first turned into a revenue record and then handed
 * to attribution. A missing service makes a report do nothing, so callers need no checks of their
 * own. The push relays share one registered engine instance and the stored news setting: a relay
 * that finds a live instance in `awake` forwards start and stop to it, and takes over only when
 * asked to start after that instance has gone.
 */
#include "analytics/analytics.h"

#include "platform/store/prefs_store.h"

namespace cy {

void reportAdImpression(Services* s, const AdImpressionInfo& info) {
    if (!s || !s->analytics) return;
    s->analytics->logEvent("ad_impression", {
        {"ad_platform", "AppLovin"},
        {"ad_source", info.networkName},
        {"ad_unit_name", info.adUnitIdentifier},
        {"ad_format", info.adFormat},
        {"value", info.revenue},
        {"currency", "USD"},
    });
}

AdRevenueRecord mediationRevenueRecord(const AdImpressionInfo& info) {
    AdRevenueRecord r;
    r.source = "applovin_max_sdk";
    r.revenue = info.revenue;
    r.currency = "USD";
    r.network = info.networkName;
    r.adUnit = info.adUnitIdentifier;
    r.placement = info.placement;
    return r;
}

namespace {
constexpr double kMicrosPerUnit = 1e6;
}  // namespace

// The second network pays in micros: every "admob_sdk" record carries the amount in units.
AdRevenueRecord admobPaidRecord(const AdValue& v) {
    // Micros are divided as doubles: a value of 1500000 gives a revenue of 1.5.
    AdRevenueRecord r;
    r.source = "admob_sdk";
    r.revenue = static_cast<double>(v.value) / kMicrosPerUnit;
    r.currency = v.currencyCode;
    return r;
}

AdRevenueRecord rewardedPaidRecord(const AdValue& v) { return admobPaidRecord(v); }

// Only the revenue is replaced; source and currency stay as `admobPaidRecord` set them. A float
// holds 24 significant bits, so 16777217 micros become 16777216 before the division, and results
// can differ slightly from the rewarded record's.
AdRevenueRecord appOpenPaidRecord(const AdValue& v) {
    AdRevenueRecord r = admobPaidRecord(v);
    r.revenue = static_cast<double>(static_cast<float>(v.value) / 1000000.0f);  // worked out in 32-bit floats
    return r;
}

void sendRevenue(Services* s, const AdRevenueRecord& record) {
    if (s && s->attribution) s->attribution->trackAdRevenue(record);
}

void sendMediationRevenue(Services* s, const std::string& adUnitId) {
    if (!s || !s->mediation) return;
    sendRevenue(s, mediationRevenueRecord(s->mediation->adInfo(adUnitId)));
}

// ---- components --------------------------------------------------------------------------------

void LevelStartReport::start() {
    Services* s = Services::of(engine());
    if (!s || !s->analytics) return;
    s->analytics->logEvent(AnalyticsService::kEventLevelStart,
                           {{AnalyticsService::kParameterLevelName, 2}, {"Level2_Forklift", 2}});
}

void LevelUpReport::start() {
    Services* s = Services::of(engine());
    if (!s || !s->analytics) return;
    s->analytics->logEvent(AnalyticsService::kEventLevelUp,
                           {{AnalyticsService::kParameterLevel, 3}, {"Level3_Forklift", 3}});
}

// The choice is made here because `start` already depends on `handsOver_`.
void PushTokenRelay::awake() {
    PushTokenRelay* live = engine().instance<PushTokenRelay>();
    handsOver_ = live && live != this && !live->destroyed();
    if (!handsOver_) engine().setInstance<PushTokenRelay>(this);
}

void PushTokenRelay::start() {
    if (!handsOver_) waitForToken();  // the run's relay has the token already
    // Turned on in an earlier run: the news stay on.
    if (!handsOver_ && prefs().getInt(kGameNewsKey) == 1) startMessages();
    showState();
}

// Null only when this relay hands over and the registered one is gone or destroyed.
PushTokenRelay* PushTokenRelay::serving() {
    if (!handsOver_) return this;
    PushTokenRelay* live = engine().instance<PushTokenRelay>();
    return live && !live->destroyed() ? live : nullptr;
}

bool PushTokenRelay::receivingMessages() {
    PushTokenRelay* r = serving();
    return r && r->messagesOn_;
}

void PushTokenRelay::showState() {
    bool on = receivingMessages();
    if (onNotice) onNotice->setActive(on);
    if (offButton) offButton->setActive(!on);
}

void PushTokenRelay::waitForToken() { startRoutine("timex", tokenWait()); }

Routine PushTokenRelay::tokenWait() {
    co_await WaitSeconds{kTokenWait};
    Services* s = Services::of(engine());
    if (s && s->push) s->push->onTokenReceived(life_, [this](const std::string& t) {
        if (!destroyed()) onTokenReceived(t);
    });
}

// On a relay that hands over, the call is passed on once: the registered relay serves itself, so
// it subscribes and stores the setting, and both then refresh their own notices.
void PushTokenRelay::startMessages() {
    if (handsOver_ && !serving()) {  // the run's relay has gone: this one serves from now on
        handsOver_ = false;
        engine().setInstance<PushTokenRelay>(this);
        waitForToken();
    }
    // Looked up after the takeover above, which makes this relay its own server.
    PushTokenRelay* r = serving();
    if (r && r != this) r->startMessages();
    Services* s = Services::of(engine());
    if (r == this && s && s->push) {
        // Set before subscribing, since `onMessageReceived` drops whatever arrives while this is
        // false.
        messagesOn_ = true;
        prefs().setInt(kGameNewsKey, 1);
        if (!messagesSubscribed_) {
            messagesSubscribed_ = true;
            s->push->onMessageReceived(life_, [this](const PushMessage& m) {
                if (!destroyed()) onMessageReceived(m);
            });
        }
    }
    showState();
}

void PushTokenRelay::onTokenReceived(const std::string& token) {
    Services* s = Services::of(engine());
    if (s && s->attribution) s->attribution->setPushToken(token);
    // The device's token is a secret: never in the log in the clear.
    log().info("Adjust Token: " + maskSecret(token));
}

// The subscription stays and messages are merely dropped, so a later start just sets the flag
// again. With no serving relay left, the stored setting is still cleared, which keeps the next run
// from turning the news on.
void PushTokenRelay::stopMessages() {
    PushTokenRelay* r = serving();
    if (r && r != this) r->stopMessages();
    if (r == this) messagesOn_ = false;
    prefs().setInt(kGameNewsKey, 0);
    showState();
}

void PushTokenRelay::onMessageReceived(const PushMessage& e) {
    if (!messagesOn_) return;  // turned off since
    log().info("Received a new message from: " + e.from);
}

void registerAnalyticsTypes() {
    auto& r = TypeRegistry::global();
    r.add<LevelStartReport>("firebasestart");
    r.add<LevelUpReport>("firebaseslevelup");
    r.add<PushTokenRelay>("firebasemess");
}

}  // namespace cy

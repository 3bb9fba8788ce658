// Analytics and messaging: every report the game sends (the ad-impression event,
// the attribution records) and the three components that do nothing but report.
#pragma once

#include "platform/core/object.h"
#include "platform/services/services.h"

namespace cy {

// ---- the reports --------------------------------------------------------------------------

// "ad_impression" for one paid impression of the mediation service.
void reportAdImpression(Services* s, const AdImpressionInfo& info);
// A paid mediation impression: source "applovin_max_sdk", revenue in USD.
AdRevenueRecord mediationRevenueRecord(const AdImpressionInfo& info);
// A paid second-network rewarded ad: the integer value as it is.
AdRevenueRecord rewardedPaidRecord(const AdValue& v);
// A paid app-open ad: the value in millionths, worked out in 32-bit floats.
AdRevenueRecord appOpenPaidRecord(const AdValue& v);
// Sends `record` when an attribution service exists.
void sendRevenue(Services* s, const AdRevenueRecord& record);
// Queries the unit's current details afresh and sends its "applovin_max_sdk" record.
void sendMediationRevenue(Services* s, const std::string& adUnitId);

// ---- components -----------------------------------------------------------------------------

// Sends the level-start event once at set-up.
class LevelStartReport : public Component {
public:
    void start() override;
};

// Sends the level-up event once at set-up.
class LevelUpReport : public Component {
public:
    void start() override;
};

// Passes the push token to attribution (after a 5 s wait) and logs push messages.
// One relay serves the whole run: a later one (the menu's settings button, a menu
// loaded again) hands its "start" to it, so a menu reload keeps the subscription and
// never adds a second one.
class PushTokenRelay : public Component {
public:
    static constexpr float kTokenWait = 5;  // s of game time
    static constexpr const char* kGameNewsKey = "GameNews";  // 1 once the player turned them on

    SceneObject* onNotice = nullptr;   // shown while messages are received
    SceneObject* offButton = nullptr;  // shown until then

    void awake() override;
    void start() override;
    void waitForToken();          // starts the routine that subscribes to the token
    void startMessages();  // the "start" operation: subscribes to incoming messages
    void stopMessages();   // the player turns the news off again: messages are no longer taken
    void onTokenReceived(const std::string& token);
    void onMessageReceived(const PushMessage& e);

    template <class B> static void describe(B& t) {
        t.field("onNotice", &PushTokenRelay::onNotice).field("offButton", &PushTokenRelay::offButton);
        t.op("timex", &PushTokenRelay::waitForToken)
            .op("start", &PushTokenRelay::startMessages)
            .op("stop", &PushTokenRelay::stopMessages);
    }

private:
    bool receivingMessages();
    Routine tokenWait();
    PushTokenRelay* serving();  // the run's relay: this one, or the one it hands to
    void showState();
    Lifetime life_ = makeLifetime();
    bool messagesSubscribed_ = false;  // once: a subscription is never taken back
    bool messagesOn_ = false;          // the player wants the news
    bool handsOver_ = false;
};

void registerAnalyticsTypes();

}  // namespace cy

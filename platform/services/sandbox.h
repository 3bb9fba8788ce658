// The shipped providers: a local sandbox that behaves like the ad SDKs' own test
// modes. Loads succeed or fail at a set rate after a seeded random latency; a shown
// ad is a full-screen test overlay with a countdown and a close button; every
// analytics event and attribution record becomes one JSON line in the outbox,
// and an event the analytics backend would refuse goes to the rejected file.
#pragma once

#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>

#include "platform/services/event_rules.h"
#include "platform/services/outbox.h"
#include "platform/services/services.h"

namespace cy {

// The test ad on screen. The UI layer draws it; headless it closes by itself. While
// it is up the game is paused (time scale 0, silent), as on a device.
struct TestAdOverlay {
    bool shown = false;
    std::string title = "Test Ad";
    std::string kind;       // "Interstitial", "Rewarded", "App open", "Rewarded video"
    std::string network;    // which sandbox network serves it
    bool rewarded = false;
    double startedAt = 0, endsAt = 0;  // real time, s
    bool countdownDone = false;        // a rewarded ad has been watched to the end
    double remaining(double now) const { return countdownDone ? 0 : std::max(0.0, endsAt - now); }
};

// The banner strip at the top centre.
struct TestBanner {
    bool created = false, loaded = false, shown = false;
    std::string unit;
    BannerPosition position = BannerPosition::TopCenter;
    Color background{0, 0, 0, 0};
    std::map<std::string, std::string> extras;
};

class SandboxServices : public Services {
public:
    // `outboxFile` empty keeps the outbox in memory; the rejected file sits beside it.
    SandboxServices(Engine& e, const ServiceSettings& settings, std::optional<std::filesystem::path> outboxFile);
    ~SandboxServices() override;

    static SandboxServices* of(Engine& e) { return dynamic_cast<SandboxServices*>(Services::of(e)); }

    // ---- what the UI layer draws --------------------------------------------------------
    const TestAdOverlay& overlay() const { return overlay_; }
    const TestBanner& banner() const { return banner_; }
    bool facadeBannerShown() const { return facadeBannerShown_; }
    const std::deque<std::string>& debugLines() const { return debugLines_; }
    // Closes the shown test ad (the close button). A rewarded ad closed before its
    // countdown ends earns nothing. False when no ad is shown.
    bool closeAd();
    // With a window the player closes ads; headless they close after their countdown.
    bool autoClose = true;

    // ---- test hooks --------------------------------------------------------------------------
    Outbox& outbox() { return *outbox_; }
    Outbox& rejected() { return *rejected_; }
    const std::string& runId() const { return runId_; }
    void setLoadFailureRate(double r) { settings.loadFailureRate = r; }
    // A failure rate for one ad unit alone.
    void setUnitFailureRate(const std::string& unit, double r) { unitFailureRate_[unit] = r; }
    void setLatency(double lo, double hi) { settings.latencyMin = lo; settings.latencyMax = hi; }
    void setDependencyStatus(DependencyStatus s) { dependencyStatus_ = s; }
    // A push message as the service would deliver it.
    void deliverTestMessage(const std::string& from, const std::string& data = {});
    const std::string& pushToken() const { return pushToken_; }

    void frameStep() override;

    // ---- shared by the providers ------------------------------------------------------------
    double latency();       // the next random latency, s
    bool nextLoadFails(const std::string& unit = {});  // by the failure rate
    double randomRevenue(); // USD
    void later(std::function<void()> fn, double delay = 0) { mainThread().post(std::move(fn), realtime() + delay); }
    // Puts a test ad up; false when one is already shown. `watched` runs when the
    // countdown of a rewarded ad ends, `closed(watched)` when it goes.
    bool showOverlay(std::string kind, std::string network, bool rewarded, std::function<void()> watched,
                     std::function<void(bool)> closed);
    // Appends the record to the outbox, after its time and the run id.
    // A rewarded test ad: `earned` and `closed` are reported in the order, with the
    // delay and the repeats the settings give. False when another ad is up.
    bool showRewarded(std::string kind, std::string network, std::function<void()> earned,
                      std::function<void()> closed);
    bool nextShowFails();  // by the show failure rate
    void writeRecord(const nlohmann::ordered_json& record);
    void writeRejected(const nlohmann::ordered_json& record);
    void warnOnce(const std::string& key, const std::string& text);

private:
    friend class SandboxMediation;
    friend class SandboxSecondNetwork;
    friend class SandboxFacade;
    friend class SandboxAnalytics;
    friend class SandboxAttribution;
    friend class SandboxPush;
    void finishCountdown();

    nlohmann::ordered_json stamped(const nlohmann::ordered_json& record) const;

    std::string runId_;
    std::unique_ptr<Outbox> outbox_, rejected_;
    std::mt19937 rng_;
    TestAdOverlay overlay_;
    std::function<void()> onWatched_;
    std::function<void(bool)> onClosed_;
    float pausedTimeScale_ = 1, pausedVolume_ = 1;
    TestBanner banner_;
    bool facadeBannerShown_ = true;
    std::deque<std::string> debugLines_;
    DependencyStatus dependencyStatus_ = DependencyStatus::Available;
    std::string pushToken_;
    std::vector<std::string> warned_;
    std::map<std::string, double> unitFailureRate_;
    std::unique_ptr<MediationAds> ownedMediation_;
    std::unique_ptr<SecondNetworkAds> ownedSecond_;
    std::unique_ptr<AdFacade> ownedFacade_;
    std::unique_ptr<AnalyticsService> ownedAnalytics_;
    std::unique_ptr<AttributionService> ownedAttribution_;
    std::unique_ptr<PushMessaging> ownedPush_;
};

// Adds the sandbox providers to the engine, as settings allow. Providers a refused
// setting concerns are left out (ads, attribution), with the game going on.
SandboxServices& installSandboxServices(Engine& e, const ServiceSettings& settings,
                                        std::optional<std::filesystem::path> outboxFile);

}  // namespace cy

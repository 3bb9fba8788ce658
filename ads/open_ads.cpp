/*
 * Shows a full-screen ad when the game returns to the foreground and loads the next one after it
 * closes. start() requests an ad and subscribes to app state changes; a change to the foreground
 * is moved to the main thread, where the recorded instance shows its ad if that is fresh and no
 * show is under way. Closing the ad or failing to present it drops it and starts a new load. The
 * callbacks share the ad, its load time and two flags that guard against overlapping shows.
 */
#include "ads/open_ads.h"

#include "analytics/analytics.h"
#include "platform/core/engine.h"

namespace cy {

AppOpenAds* AppOpenAds::instance(Engine& e) {
    if (auto* c = e.instance<AppOpenAds>()) return c;
    auto& c = e.createObject("openads").addComponent<AppOpenAds>();
    e.setInstance<AppOpenAds>(&c);
    return &c;
}

void AppOpenAds::start() {
    // A component that starts while another is recorded leaves the record alone; it still loads an
    // ad, but does not show one on a return to the foreground.
    if (!engine().instance<AppOpenAds>()) engine().setInstance<AppOpenAds>(this);
    Services* s = services();
    if (s && unitId.empty()) unitId = s->settings.appOpenUnit;
    if (s && s->secondNetwork) s->secondNetwork->initialize();
    loadAd();
    listenForAppState();
}

void AppOpenAds::loadAd() {
    Services* s = services();
    if (!s || !s->secondNetwork) return;
    std::weak_ptr<const void> alive = life_;
    s->secondNetwork->loadAppOpenAd(unitId, ScreenOrientation::LandscapeLeft, AdRequest{},
        [this, alive](std::shared_ptr<AppOpenAd> loaded, std::optional<AdError> error) {
            // The token is tested first because destroyed() reads this object, which may no longer
            // exist when the load finishes.
            if (alive.expired() || destroyed()) return;
            if (error || !loaded) {
                log().info("Failed to load the ad. (reason: " + (error ? error->message : std::string()) + ")");
                return;
            }
            ad = std::move(loaded);
            // The age is counted from the arrival of the ad, not from the request, and
            // adAvailable() reads the same clock.
            loadTime = services() ? services()->utcNow() : std::chrono::system_clock::now();
        });
}

void AppOpenAds::listenForAppState() {
    Services* s = services();
    if (s && s->secondNetwork) s->secondNetwork->appStateChanged.connect(life_, slotOf(this, &AppOpenAds::onAppStateChanged));
}

void AppOpenAds::onAppStateChanged(const AppState& state) {
    log().info(std::string("App State is ") + appStateName(state));
    Services* s = services();
    if (!s || !s->secondNetwork) return;
    std::weak_ptr<const void> alive = life_;
    s->secondNetwork->dispatchToMainThread([this, alive, state] {
        if (alive.expired() || destroyed()) return;
        // With several app-open components alive, the recorded one shows: one ad per return.
        if (state == AppState::Foreground && engine().instance<AppOpenAds>() == this) showAdIfAvailable();
    });
}

bool AppOpenAds::adAvailable() const {
    if (!ad) return false;
    Services* s = services();
    auto now = s ? s->utcNow() : std::chrono::system_clock::now();
    double hours = std::chrono::duration<double, std::ratio<3600>>(now - loadTime).count();
    // An ad loaded at 10:00 is 3.5 hours old at 13:30 and may be shown; at 14:00 it is exactly 4
    // and may not.
    return hours < kMaxAgeHours;
}

void AppOpenAds::showAdIfAvailable() {
    // isShowingAd turns true only once the ad is on screen; showRequested_ covers the gap between
    // show() and that report. It also keeps the handlers below from being connected twice to one
    // ad.
    if (!adAvailable() || isShowingAd || showRequested_) return;
    showRequested_ = true;
    AppOpenAd& a = *ad;
    a.onAdDidDismissFullScreenContent.connect(life_, slotOf(this, &AppOpenAds::onDismissed));
    a.onAdFailedToPresentFullScreenContent.connect(life_, slotOf(this, &AppOpenAds::onFailedToPresent));
    a.onAdDidPresentFullScreenContent.connect(life_, slotOf(this, &AppOpenAds::onPresented));
    a.onAdDidRecordImpression.connect(life_, slotOf(this, &AppOpenAds::onImpression));
    a.onPaidEvent.connect(life_, slotOf(this, &AppOpenAds::onPaid));
    a.show();
}

void AppOpenAds::onDismissed() {
    log().info("Closed app open ad");
    // Dropped before the new load, so adAvailable() stays false until a fresh ad arrives and a
    // used one cannot be shown again.
    ad.reset();
    isShowingAd = false;
    showRequested_ = false;
    loadAd();
}

void AppOpenAds::onFailedToPresent(const AdError& e) {
    log().info("Failed to present the ad (reason: " + e.message + ")");
    ad.reset();
    showRequested_ = false;
    loadAd();
}

void AppOpenAds::onPresented() {
    log().info("Displayed app open ad");
    isShowingAd = true;
}

void AppOpenAds::onImpression() { log().info("Recorded ad impression"); }

void AppOpenAds::onPaid(const AdValue& v) {
    log().info("Received paid event. (currency: " + v.currencyCode + ", value: " + std::to_string(v.value));
    sendRevenue(services(), appOpenPaidRecord(v));
}

}  // namespace cy

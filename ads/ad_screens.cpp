#include "ads/ad_screens.h"

#include <memory>

#include "ads/ads.h"
#include "ads/ads_manager.h"
#include "platform/core/engine.h"
#include "platform/services/level_hooks.h"

namespace cy {

AdFacade* AdScreen::facade() const {
    Services* s = Services::of(engine());
    return s ? s->facade : nullptr;
}

void AdScreen::start() {
    AdFacade* f = facade();
    if (!f) return;
    f->initialize();
    if (f->userConsentWasSet()) {
        f->setUserConsent(false);
        f->initialize();
    }
}

void AdScreen::hideBannerAd() {
    if (AdFacade* f = facade()) f->hideBanner();
}

void AdScreen::openInterstitial() {
    AdFacade* f = facade();
    if (!f || !f->isInterstitialAvailable()) return;
    AdManager* pacing = AdManager::instance(engine());
    if (pacing && !pacing->interstitialIntervalPassed()) return;
    if (pacing) pacing->noteInterstitialShown();
    // The buttons that show it go on to leave or restart the level, so the close is reported
    // through the engine, not this screen, which is gone by then.
    Engine& e = engine();
    f->showInterstitial([&e](std::string advertiser) { interstitialClosed(e, advertiser); });
}

void AdScreen::offerRewardedVideo() {
    AdFacade* f = facade();
    if (!f || !f->isRewardVideoAvailable()) return;
    std::weak_ptr<const void> alive = life_;
    auto once = std::make_shared<bool>(false);  // one video, one reward, however often the facade calls back
    f->showRewardedVideo([this, alive, once](bool completed, std::string advertiser) {
        if (alive.expired() || destroyed() || *once) return;
        *once = true;
        rewardedVideoClosed(completed, advertiser);
    });
}

void AdScreen::interstitialClosed(Engine& e, const std::string& advertiser) {
    Services* s = Services::of(e);
    AdFacade* f = s ? s->facade : nullptr;
    if (!f || !f->debug()) return;
    std::string line = "Interstitial closed from: " + advertiser + " -> Resume Game ";
    e.log().info(line);
    f->screenWriter(line);
}

void AdScreen::rewardedVideoClosed(bool completed, const std::string& advertiser) {
    // A reward follows only a video watched to its end, and the log says which it was.
    log().info("Closed rewarded from: " + advertiser + " -> Completed " + (completed ? "True" : "False"));
    if (completed) grant();
    log().info("on ");
}

void SkipTruckLevelScreen::grant() { skipTruckLevel(engine()); }

void SkipForkliftLevelScreen::grant() {
    addToKey(prefs(), "TruckLevelNumforklift", 1);
    addToKey(prefs(), "TruckLevelIDforklift", 1);
    engine().loadScene(engine().sceneName());
}

void ExtraTimeScreen::grant() { ExtendableCountdown::extend(engine()); }

}  // namespace cy

// Fail and bonus-time screens: buttons that hide the facade's banner, show an
// interstitial, or show a rewarded video whose close grants the screen's reward.
#pragma once

#include "platform/core/object.h"
#include "platform/services/services.h"

namespace cy {

// The shared screen; the three components differ only in `grant`.
class AdScreen : public Component {
public:
    void start() override;
    void hideBannerAd();
    void openInterstitial();
    void offerRewardedVideo();

    template <class B> static void describe(B& t) {
        t.op("bannergizle", &AdScreen::hideBannerAd)
            .op("gecisac", &AdScreen::openInterstitial)
            .op("rewardads_show", &AdScreen::offerRewardedVideo);
    }

protected:
    virtual void grant() = 0;

private:
    static void interstitialClosed(Engine& e, const std::string& advertiser);
    void rewardedVideoClosed(bool completed, const std::string& advertiser);
    AdFacade* facade() const;
    Lifetime life_ = makeLifetime();
};

// Skips to the next truck level.
class SkipTruckLevelScreen : public AdScreen {
protected:
    void grant() override;
};

// Skips to the next forklift level.
class SkipForkliftLevelScreen : public AdScreen {
protected:
    void grant() override;
};

// Two more minutes on the level countdown.
class ExtraTimeScreen : public AdScreen {
protected:
    void grant() override;
};

}  // namespace cy

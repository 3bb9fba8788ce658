/*
 * Enters the ad components in the global type registry, each under a fixed string name.
 */
#include "ads/ad_screens.h"
#include "ads/ads.h"
#include "ads/ads_manager.h"
#include "ads/open_ads.h"
#include "ads/rewards.h"
#include "platform/audio/sound.h"
#include "platform/core/reflect.h"
#include "platform/ui/ui.h"

namespace cy {

void registerAdsTypes() {
    auto& r = TypeRegistry::global();
    // The string, not the class name, is the registered name, so renaming a class must leave it
    // unchanged.
    r.add<AdManager>("AdsManagerApplovin");
    r.add<MediationRewards>("lovinreward");
    r.add<NetworkRewards>("admobrwrd");
    r.add<RewardedOfferSwitch>("RewardedOfferSwitch");
    r.add<AppOpenAds>("openads");
    r.add<SkipTruckLevelScreen>("failrevard");
    r.add<SkipForkliftLevelScreen>("failrevard2");
    r.add<ExtraTimeScreen>("odulsure");
}

}  // namespace cy

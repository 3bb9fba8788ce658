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
    r.add<AdsManagerApplovin>("AdsManagerApplovin");
    r.add<lovinreward>("lovinreward");
    r.add<admobrwrd>("admobrwrd");
    r.add<openads>("openads");
    r.add<failrevard>("failrevard");
    r.add<failrevard2>("failrevard2");
    r.add<odulsure>("odulsure");
}

}  // namespace cy

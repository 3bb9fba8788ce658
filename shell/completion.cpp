#include "shell/completion.h"

#include "ads/ads_manager.h"

#include "platform/core/engine.h"
#include "platform/store/prefs_store.h"

namespace cy {

void requestInterstitial(Engine& e) {
    if (auto* ads = AdsManagerApplovin::Instance(e)) ads->ShowIntersLovin();
}

void CompletionScreen::start() { startRoutine("setup", setup()); }

Routine CompletionScreen::setup() {
    co_await WaitEndOfFrame{};
    if (rules_.findsManager) manager = findLevelManager(engine());
}

void CompletionScreen::ActiveHelper() {
    if (manager && manager->Helper) manager->Helper->setActive(!manager->Helper->activeSelf());
}

void CompletionScreen::Continue() {
    if (rules_.interstitials) requestInterstitial(engine());
    addOne(prefs(), rules_.family.indexKey);
    addOne(prefs(), rules_.family.countKey);
    engine().reloadActiveScene();
    if (rules_.logsLevel) log().info("levelsuan" + std::to_string(prefs().getInt(rules_.family.countKey)));
}

void CompletionScreen::Retry() {
    if (rules_.interstitials) requestInterstitial(engine());
    if (rules_.loadingTextOnRetry && LoadingTXT) LoadingTXT->text = "Loading...";
    engine().reloadActiveScene();
}

void CompletionScreen::Exit() {
    if (rules_.interstitials) requestInterstitial(engine());
    engine().loadScene("giris");
}

void Success::contunieoyun2() {
    requestInterstitial(engine());
    addOne(prefs(), kForkliftFamily.countKey);
    addOne(prefs(), kForkliftFamily.indexKey);
    engine().reloadActiveScene();
}

void Success::levelkayit() {
    addOne(prefs(), kTruckFamily.indexKey);
    addOne(prefs(), kTruckFamily.countKey);
}

void Success::levelkayit2() {
    addOne(prefs(), kForkliftFamily.countKey);
    addOne(prefs(), kForkliftFamily.indexKey);
}

void Success::dur() {
    clock().timeScale = 0;
    engine().setAudioVolume(0);
}

void Success::devam() {
    clock().timeScale = 1;
    engine().setAudioVolume(1);
}

void Success::low() { engine().setQualityLevel(0); }
void Success::med() { engine().setQualityLevel(1); }
void Success::high() { engine().setQualityLevel(2); }

void registerCompletionTypes() {
    auto& r = TypeRegistry::global();
    r.add<Success>("Success");
    r.add<successforklift>("successforklift");
    r.add<successvinc>("successvinc");
    r.add<SuccessTraktor>("SuccessTraktor");
}

}  // namespace cy

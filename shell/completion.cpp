#include "shell/completion.h"

#include "platform/core/engine.h"
#include "platform/services/level_hooks.h"
#include "platform/store/prefs_store.h"
#include "shell/timer.h"

namespace cy {

void requestInterstitial(Engine& e) {
    InterstitialSource::request(e);
}

void CompletionScreen::start() {
    if (rules_.recordsWin) {
        // A delivery after the countdown ran out is no win: the failed panel stands.
        if (auto* countdown = TimeDown::instance(engine()); countdown && countdown->timedOut()) {
            object().setActive(false);
            return;
        }
        recordWin(prefs(), family());
    }
    startRoutine("setup", setup());
}

Routine CompletionScreen::setup() {
    co_await WaitEndOfFrame{};
    if (rules_.findsManager) manager = findLevelManager(engine());
}

void CompletionScreen::ActiveHelper() {
    // The hint button works before the panel has ever shown (its set-up finds the manager then).
    if (!manager) manager = findLevelManager(engine());
    if (manager && manager->Helper) manager->Helper->setActive(!manager->Helper->activeSelf());
}

void CompletionScreen::Continue() {
    resumePlay(engine());
    if (rules_.interstitials) requestInterstitial(engine());
    addOne(prefs(), family().indexKey);
    addOne(prefs(), family().countKey);
    engine().reloadActiveScene();
    if (rules_.logsLevel) log().info("levelsuan" + std::to_string(prefs().getInt(family().countKey)));
}

void CompletionScreen::Retry() {
    resumePlay(engine());
    if (rules_.interstitials) requestInterstitial(engine());
    if (rules_.loadingTextOnRetry && LoadingTXT) LoadingTXT->text = "Loading...";
    engine().reloadActiveScene();
}

void CompletionScreen::Exit() {
    resumePlay(engine());
    if (rules_.interstitials) requestInterstitial(engine());
    engine().loadScene("giris");
}

void Success::contunieoyun2() {
    resumePlay(engine());
    requestInterstitial(engine());
    addOne(prefs(), kForkliftFamily.countKey);
    addOne(prefs(), kForkliftFamily.indexKey);
    engine().reloadActiveScene();
}

void CompletionScreen::levelkayit() {
    addOne(prefs(), family().indexKey);
    addOne(prefs(), family().countKey);
}

void Success::levelkayit2() {
    addOne(prefs(), kForkliftFamily.countKey);
    addOne(prefs(), kForkliftFamily.indexKey);
}

void Success::dur() { pausePlay(engine()); }
void Success::devam() { resumePlay(engine()); }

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

/*
 * Runs the panel at the end of a level: it stores the win, then carries out the button presses. On
 * start a panel whose rules_ record wins saves the result, unless the countdown has run out, and a
 * routine then looks up the level manager. Continue, retry and menu resume play first and end by
 * reloading or changing the scene, so progress passes to the next scene through the prefs
 * counters.
 */
#include "shell/completion.h"

#include "platform/core/engine.h"
#include "platform/services/level_hooks.h"
#include "platform/store/prefs_store.h"
#include "shell/settings_screen.h"
#include "shell/timer.h"

namespace cy {

void requestInterstitial(Engine& e) {
    InterstitialSource::request(e);
}

void CompletionScreen::start() {
    if (rules_.recordsWin) {
        // A delivery after the countdown ran out is no win: the failed panel stands.
        if (auto* countdown = CountdownClock::instance(engine()); countdown && countdown->timedOut()) {
            // Leaving here also skips the set-up routine, so manager stays null until toggleHint
            // looks it up.
            object().setActive(false);
            return;
        }
        recordWin(prefs(), family());
        if (clock) recordFastestTime(prefs(), family(), clock->elapsed);
    }
    startRoutine("setup", setup());
}

Routine CompletionScreen::setup() {
    // The lookup waits for the end of the frame, so manager can still be null after start returns.
    co_await WaitEndOfFrame{};
    if (rules_.findsManager) manager = findLevelManager(engine());
}

void CompletionScreen::toggleHint() {
    // The hint button works before the panel has ever shown (its set-up finds the manager then).
    if (!manager) manager = findLevelManager(engine());
    if (manager && manager->hint) manager->hint->setActive(!manager->hint->activeSelf());
}

void CompletionScreen::continueToNext() {
    resumePlay(engine());
    if (rules_.interstitials) requestInterstitial(engine());
    // Both counters go up before the reload: with a stored count of 4, the log line below reads
    // "levelsuan5".
    addOne(prefs(), family().indexKey);
    addOne(prefs(), family().countKey);
    engine().reloadActiveScene();
    if (rules_.logsLevel) log().info("levelsuan" + std::to_string(prefs().getInt(family().countKey)));
}

void CompletionScreen::retry() {
    resumePlay(engine());
    if (rules_.interstitials) requestInterstitial(engine());
    if (rules_.loadingTextOnRetry && loadingText) loadingText->text = "Loading...";
    engine().reloadActiveScene();
}

void CompletionScreen::toMenu() {
    resumePlay(engine());
    if (rules_.interstitials) requestInterstitial(engine());
    engine().loadScene("giris");
}

void Success::continueHarbour() {
    resumePlay(engine());
    requestInterstitial(engine());
    addOne(prefs(), kForkliftFamily.countKey);
    addOne(prefs(), kForkliftFamily.indexKey);
    engine().reloadActiveScene();
}

// Advances without reloading. Calling this and continueToNext for one win would move both counters
// two levels.
void CompletionScreen::recordLevel() {
    addOne(prefs(), family().indexKey);
    addOne(prefs(), family().countKey);
}

void Success::recordHarbourLevel() {
    addOne(prefs(), kForkliftFamily.countKey);
    addOne(prefs(), kForkliftFamily.indexKey);
}

void Success::pauseGame() { pausePlay(engine()); }
void Success::resumeGame() { resumePlay(engine()); }

void Success::lowQuality() { chooseQuality(engine(), Engine::kLowQuality); }
void Success::mediumQuality() { chooseQuality(engine(), Engine::kMediumQuality); }
void Success::highQuality() { chooseQuality(engine(), Engine::kHighQuality); }

void registerCompletionTypes() {
    auto& r = TypeRegistry::global();
    r.add<Success>("Success");
    r.add<SuccessForklift>("successforklift");
    r.add<SuccessCrane>("successvinc");
    r.add<SuccessTractor>("SuccessTraktor");
}

}  // namespace cy

// Level completion screens: continue to the next level, retry, or go back to
// the menu. One component per family; `Success` (truck) also pauses, resumes,
// sets the quality and has a second set of operations on the forklift keys.
#pragma once

#include "platform/core/reflect.h"
#include "platform/ui/ui.h"
#include "shell/parking.h"
#include "shell/progress.h"

namespace cy {

class Timer;

// Asks the ad manager for an interstitial, if there is one; never waits for it.
void requestInterstitial(Engine& e);

class CompletionScreen : public Component {
public:
    TextLabel* loadingText = nullptr;
    ParkingManager* manager = nullptr;
    Timer* clock = nullptr;  // the level's clock: a win keeps its fastest time

    void start() override;
    void toggleHint();
    void continueToNext();
    void retry();
    void toMenu();
    void recordLevel();  // the family's index and count +1, no scene change

    template <class B> static void describe(B& t) {
        t.field("LoadingTXT", &CompletionScreen::loadingText).field("manager", &CompletionScreen::manager);
        t.op("ActiveHelper", &CompletionScreen::toggleHint)
            .op("Continue", &CompletionScreen::continueToNext)
            .op("Retry", &CompletionScreen::retry)
            .op("Exit", &CompletionScreen::toMenu);
    }

protected:
    // How the families differ.
    struct Rules {
        LevelFamily family;
        bool interstitials = false;     // truck: an interstitial before each operation
        bool findsManager = true;       // looks the level manager up; the truck's is set on the scene
        bool loadingTextOnRetry = false;
        bool logsLevel = false;         // truck: "levelsuan" + the new count
        bool recordsWin = true;         // the parking manager records the truck's wins itself
    };
    explicit CompletionScreen(Rules r) : rules_(r) {}
    virtual const LevelFamily& family() const { return rules_.family; }

private:
    Routine setup();
    Rules rules_;
};

class Success : public CompletionScreen {
public:
    Success() : CompletionScreen({kTruckFamily, true, false, false, true, false}) {}

    bool harbourKeys = false;  // on the bought harbour map: continue and levelkayit on its own keys

    const LevelFamily& family() const override { return harbourKeys ? kHarbourFamily : kTruckFamily; }

    void continueHarbour();
    void recordHarbourLevel();
    void pauseGame();   // pause: time and sound stop
    void resumeGame(); // resume
    void lowQuality();
    void mediumQuality();
    void highQuality();

    template <class B> static void describe(B& t) {
        CompletionScreen::describe(t);
        t.field("harbourKeys", &Success::harbourKeys);
        t.op("levelkayit", &Success::recordLevel)
            .op("contunieoyun2", &Success::continueHarbour)
            .op("levelkayit2", &Success::recordHarbourLevel)
            .op("dur", &Success::pauseGame)
            .op("devam", &Success::resumeGame)
            .op("low", &Success::lowQuality)
            .op("med", &Success::mediumQuality)
            .op("high", &Success::highQuality);
    }
};

class SuccessForklift : public CompletionScreen {
public:
    SuccessForklift() : CompletionScreen({kForkliftFamily, false, true, true, false}) {}
};

// The crane and tractor screens also keep a won level when the player leaves by Menu,
// and the level's fastest time for the level grid.
class SuccessCrane : public CompletionScreen {
public:
    SuccessCrane() : CompletionScreen({kCraneFamily, false, true, false, false}) {}
    template <class B> static void describe(B& t) {
        CompletionScreen::describe(t);
        t.field("clock", &SuccessCrane::clock);
        t.op("levelkayit", &SuccessCrane::recordLevel);
    }
};

class SuccessTractor : public CompletionScreen {
public:
    SuccessTractor() : CompletionScreen({kTractorFamily, false, true, true, false}) {}
    template <class B> static void describe(B& t) {
        CompletionScreen::describe(t);
        t.field("clock", &SuccessTractor::clock);
        t.op("levelkayit", &SuccessTractor::recordLevel);
    }
};

void registerCompletionTypes();

}  // namespace cy

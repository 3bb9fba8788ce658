// Level clocks: Timer counts the time spent in a level up; CountdownClock is the level
// countdown that rewards extend and the completion bonus stops.
#pragma once

#include "platform/core/object.h"
#include "platform/services/level_hooks.h"

namespace cy {

class TextLabel;

// Count-up clock shown as "mm : ss : hh"; no limit, saves nothing.
class Timer : public Component {
public:
    TextLabel* timerLabel = nullptr;
    float startTime = 0;  // s, game time when the clock started
    float elapsed = 0;  // s, elapsed at the last frame
    int minutes = 0, seconds = 0, fraction = 0;  // fraction: hundredths within the second

    void start() override;
    void update() override;

    template <class B> static void describe(B& t) {
        t.field("timerLabel", &Timer::timerLabel)
            .field("starttime", &Timer::startTime, {.unit = "s"})
            .field("timecount", &Timer::elapsed, {.unit = "s"})
            .field("minutes", &Timer::minutes)
            .field("seconds", &Timer::seconds)
            .field("fraction", &Timer::fraction);
    }
};

// The level countdown: minutes and seconds left, a warning in the last 20 s, the
// fail panel at 0:00. One class-wide instance: the countdown of the current scene.
class CountdownClock : public ExtendableCountdown {
public:
    TextLabel* clockLabel = nullptr;
    TextLabel* warningLabel = nullptr;
    SceneObject* failed = nullptr;   // fail panel
    SceneObject* warning = nullptr;  // warning panel
    float minutes = 0;   // whole minutes left beyond `seconds`
    float seconds = 59;  // s left within the current minute

    static constexpr float kWarnSeconds = 20;
    static constexpr float kAddedMinutes = 2;

    void start() override;
    void update() override;
    void warn();     // the warning check of every frame
    void hideWarning();  // button: hides the warning once time is out
    void addTime() override;
    bool timedOut() const { return minutes <= 0 && seconds <= 0; }

    // The countdown of the current scene, or null when it has none.
    static CountdownClock* instance(Engine& e);
    // Adds two minutes to the current countdown; nothing when there is none.
    static bool addTimeTo(Engine& e);

    template <class B> static void describe(B& t) {
        t.field("_text", &CountdownClock::clockLabel)
            .field("_warn", &CountdownClock::warningLabel)
            .field("failed", &CountdownClock::failed)
            .field("warning", &CountdownClock::warning)
            .field("minutes", &CountdownClock::minutes, {.unit = "min"})
            .field("seconds", &CountdownClock::seconds, {.unit = "s"});
        t.op("warnfal", &CountdownClock::hideWarning).op("addTime", &CountdownClock::addTime);
    }

private:
    bool frozen_ = false;  // the player's machine was stopped at the time-out
    bool warningDismissed_ = false;  // put away at the end; back with added time
};

void registerTimerTypes();

}  // namespace cy

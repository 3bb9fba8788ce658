#include "shell/timer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/text.h"
#include "platform/ui/ui.h"
#include "shell/parking.h"

namespace cy {

void Timer::start() { startTime = clock().time; }

void Timer::update() {
    elapsed = clock().time - startTime;
    minutes = static_cast<int>(std::floor(elapsed / 60));
    seconds = static_cast<int>(std::floor(std::fmod(elapsed, 60.0f)));
    fraction = static_cast<int>(std::floor(std::fmod(elapsed * 100, 100.0f)));
    if (!timerLabel) return;
    timerLabel->text = twoDigits(static_cast<float>(minutes)) + " : " + twoDigits(static_cast<float>(seconds)) +
                       " : " + twoDigits(static_cast<float>(fraction));
}

void CountdownClock::start() {
    engine().setInstance<CountdownClock>(this);
    engine().setInstance<ExtendableCountdown>(this);
}

void CountdownClock::warn() {
    bool due = minutes <= 0 && seconds <= kWarnSeconds;
    if (due && !warningDismissed_ && warning) warning->setActive(true);
    if (warningLabel) warningLabel->text = noDecimals(seconds);
}

void CountdownClock::hideWarning() {
    if (minutes > 0 || seconds > 1 || !warning) return;
    warning->setActive(false);
    warningDismissed_ = true;  // else the next frame's check raises it again at once
}

void CountdownClock::update() {
    warn();
    if (seconds > 0) {
        seconds -= clock().deltaTime;
        // The last frame of a minute may overshoot below zero; the display never reads "-1".
        // Two digits of seconds: 2:05 left never reads as "2:5".
        int whole = static_cast<int>(std::floor(std::max(seconds, 0.0f)));
        if (clockLabel) clockLabel->text = floatText(minutes) + (whole < 10 ? ":0" : ":") + std::to_string(whole);
    } else {
        seconds = 59;
        if (minutes >= 1) {
            minutes -= 1;  // shown from the next frame
        } else {
            seconds = 0;
            minutes = 0;
            if (clockLabel) clockLabel->text = noDecimals(minutes) + ":0" + noDecimals(seconds);
        }
    }
    if (!timedOut()) {
        frozen_ = false;
        return;
    }
    if (failed) failed->setActive(true);
    // Time is up: the machine stops where it is (extra time lets it go again).
    if (!frozen_) setPlayerFrozen(engine(), true);
    frozen_ = true;
}

void CountdownClock::addTime() {
    minutes += kAddedMinutes;
    warningDismissed_ = false;
    if (frozen_) setPlayerFrozen(engine(), false);
    frozen_ = false;
}

CountdownClock* CountdownClock::instance(Engine& e) { return e.instance<CountdownClock>(); }

bool CountdownClock::addTimeTo(Engine& e) {
    CountdownClock* t = instance(e);
    if (!t) return false;
    t->addTime();
    return true;
}

void registerTimerTypes() {
    auto& r = TypeRegistry::global();
    r.add<Timer>("Timer");
    r.add<CountdownClock>("TimeDown");
}

}  // namespace cy

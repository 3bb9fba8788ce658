// A level countdown for the ad tests: it runs down minute by minute and takes the
// two minutes a time reward adds, as a level's countdown does, with nothing else of the level.
#pragma once

#include "platform/core/engine.h"
#include "platform/services/level_hooks.h"

namespace cy::test {

class LevelCountdown : public ExtendableCountdown {
public:
    float minutes = 0;   // whole minutes left beyond `seconds`
    float seconds = 59;  // s left within the current minute

    void start() override { engine().setInstance<ExtendableCountdown>(this); }
    void update() override {
        if (seconds > 0) {
            seconds -= clock().deltaTime;
        } else if (minutes >= 1) {
            minutes -= 1;
            seconds = 59;
        } else {
            seconds = 0;
        }
    }
    void addTime() override { minutes += 2; }

    template <class B> static void describe(B& t) {
        t.field("minutes", &LevelCountdown::minutes, {.unit = "min"}).field("seconds", &LevelCountdown::seconds, {.unit = "s"});
    }
};

}  // namespace cy::test

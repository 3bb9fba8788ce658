// Where ads and the level flow meet: each side registers a class-wide instance in
// the engine and the other asks for it, so the level screens carry no ad code and
// the ads no level code. Either may be missing; the ask then does nothing.
#pragma once

#include "platform/core/engine.h"

namespace cy {

// Shows an interstitial between levels; the ad manager is one.
class InterstitialSource : public Component {
public:
    virtual void showInterstitial() = 0;
    // Never waits for the ad.
    static void request(Engine& e) {
        if (auto* s = e.instance<InterstitialSource>()) s->showInterstitial();
    }
};

// A level countdown a time reward extends; the level's countdown is one.
class ExtendableCountdown : public Component {
public:
    virtual void addTime() = 0;
    // False when the scene has no countdown.
    static bool extend(Engine& e) {
        auto* c = e.instance<ExtendableCountdown>();
        if (!c) return false;
        c->addTime();
        return true;
    }
};

}  // namespace cy

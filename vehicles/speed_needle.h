// UISpeedTractor: the needle of the on-screen speedometer. The needle that
// started last is the scene's; anyone shows a speed through ShowSpeed.
#pragma once

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace cy {

class UISpeedTractor : public Component {
public:
    // Class-wide: needle angles at the two ends of the range, degrees about z.
    static constexpr float minSpeed = 117.7f;
    static constexpr float maxSpeed = -83.3f;
    // The registered needle (thisSpeed), kept per engine.
    static UISpeedTractor* thisSpeed(Engine& e) { return e.instance<UISpeedTractor>(); }

    // Turns the registered needle to `speed` within [min, max]; nothing when none is registered.
    static void ShowSpeed(Engine& e, float speed, float min, float max);
    static float angleFor(float speed, float min, float max);

    void start() override { engine().setInstance<UISpeedTractor>(this); }
};

}  // namespace cy

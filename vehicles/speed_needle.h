// SpeedNeedle: the needle of the on-screen speedometer. The needle that
// started last is the scene's; anyone shows a speed through showSpeed.
#pragma once

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace cy {

class SpeedNeedle : public Component {
public:
    // Class-wide: needle angles at the two ends of the range, degrees about z.
    static constexpr float kSlowAngle = 117.7f;
    static constexpr float kFastAngle = -83.3f;
    // The registered needle, kept per engine.
    static SpeedNeedle* current(Engine& e) { return e.instance<SpeedNeedle>(); }

    // Turns the registered needle to `speed` within [min, max]; nothing when none is registered.
    static void showSpeed(Engine& e, float speed, float min, float max);
    static float angleFor(float speed, float min, float max);

    void start() override { engine().setInstance<SpeedNeedle>(this); }
};

}  // namespace cy

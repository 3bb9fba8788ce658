/*
 * Maps a speed onto a needle angle and turns the registered needle to it.
 */
#include "vehicles/speed_needle.h"

#include <cmath>

namespace cy {

float SpeedNeedle::angleFor(float speed, float min, float max) {
    // An empty range or a non-finite speed gives the slow end.
    float f = max == min || !std::isfinite(speed) ? 0.0f : clamp01((speed - min) / (max - min));
    return kSlowAngle + (kFastAngle - kSlowAngle) * f;
}

void SpeedNeedle::showSpeed(Engine& e, float speed, float min, float max) {
    SpeedNeedle* n = current(e);
    if (!n) return;
    n->node().setEulerAngles({0, 0, angleFor(speed, min, max)});
}

}  // namespace cy

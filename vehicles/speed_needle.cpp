#include "vehicles/speed_needle.h"

#include <cmath>

namespace cy {

float UISpeedTractor::angleFor(float speed, float min, float max) {
    float f = max == min || !std::isfinite(speed) ? 0.0f : clamp01((speed - min) / (max - min));
    return minSpeed + (maxSpeed - minSpeed) * f;
}

void UISpeedTractor::ShowSpeed(Engine& e, float speed, float min, float max) {
    UISpeedTractor* n = thisSpeed(e);
    if (!n) return;
    n->node().setEulerAngles({0, 0, angleFor(speed, min, max)});
}

}  // namespace cy

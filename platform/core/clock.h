// FrameClock: game time and the frame's delta. Motions are speed x delta.
#pragma once

#include <cstdint>

namespace cy {

struct FrameClock {
    float time = 0;                      // scaled game time, seconds
    float deltaTime = 0;                 // this frame's scaled delta (the fixed step inside physics steps)
    float unscaledDeltaTime = 0;         // seconds
    float realtime = 0;                  // unscaled seconds since start
    float fixedDeltaTime = 0.02f;        // seconds of scaled time per physics step
    float maximumDeltaTime = 1.0f / 3;   // a long frame is cut to this
    float timeScale = 1;                 // 0 pauses: no physics step, waits stand still
    std::int64_t frameCount = 0;
    bool inFixedStep = false;
    float fixedTime = 0;                 // game time of the last physics step
    float fixedStepShare = 0;            // how far the frame is into the next physics step, 0 to 1
};

}  // namespace cy

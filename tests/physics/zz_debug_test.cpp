/*
 * Prints forward speed and each wheel's rpm, brake torque and forward slip every half second for 7
 * s after the w key is let go; it asserts nothing.
 */
#include "tests/physics/machines.h"
namespace cy::test {
TEST_F(Machines, ZZDebug) {
    float dt = getenv("DT") ? atof(getenv("DT")) : 0.02f;
    int i = 0;
    run(0.6f, dt);
    selector().select(0);
    run(1.02f, dt);
    key('w', true); run(4.02f, dt); key('w', false);
    for (int k = 0; k < 14; ++k) {
        run(0.5f, dt);
        std::printf("t %.1f v %.4f |", 0.5f * (k + 1), forwardSpeed(i));
        for (auto& w : controller(i).wheels) std::printf(" %.1f/b%.0f/s%.3f", w.wheel->rpm(), w.wheel->brakeTorque, w.wheel->groundHit().forwardSlip);
        std::printf("\n");
    }
}
}

// Driven wheels roll with the ground: a little slip pulling away at full
// throttle, next to none at a steady speed, and a wheel lifted in a tight turn
// at top speed spins no faster than the motor turns it (it once wound up to
// thousands of rpm and landed spinning).
#include "tests/physics/machines.h"

namespace cy::test {
namespace {

class Traction : public Machines {
protected:
    // Largest forward slip of a driven wheel on the ground, over `seconds`.
    float peakSlip(int i, float seconds) {
        float peak = 0;
        for (float t = 0; t < seconds; t += 0.02f) {
            run(0.02f);
            for (PhysicsWheel* w : controller(i).drivenWheels)
                if (w->isGrounded()) peak = std::max(peak, std::fabs(w->groundHit().forwardSlip));
        }
        return peak;
    }
    // Fastest tread speed of a driven wheel, on the ground or not, as a share of the top speed.
    float peakSpin(int i, float seconds, float top) {
        float peak = 0;
        for (float t = 0; t < seconds; t += 0.02f) {
            run(0.02f);
            for (PhysicsWheel* w : controller(i).drivenWheels)
                peak = std::max(peak, std::fabs(w->rpm()) * 2 * kPi / 60 * w->radius / top);
        }
        return peak;
    }
};

TEST_F(Traction, DrivenWheelsRollWithTheGround) {
    ASSERT_TRUE(started);
    for (int i = 0; i < 6; ++i) {
        float top = controller(i).maxSpeed / 3.6f;
        ASSERT_GT(top, 0) << kNames[i];
        driveOnOpenGround(i);
        run(1);
        key('w', true);
        float pulling = peakSlip(i, 4);
        key('w', false);
        driveOnOpenGround(i, 0.9f * top);
        key('w', true);
        run(6);
        float steady = peakSlip(i, 2);
        key('d', true);
        float lifted = peakSpin(i, 3, top);
        key('d', false);
        key('w', false);
        run(3);
        std::printf("%-13s driven-wheel slip: %.3f pulling away, %.4f at %.0f km/h; full lock at top speed: spin up to "
                    "%.2f x the top speed\n",
                    kNames[i], pulling, steady, 0.9f * top * 3.6f, lifted);
        EXPECT_LT(pulling, 0.25f) << kNames[i] << " spins its wheels pulling away";
        EXPECT_LT(steady, 0.03f) << kNames[i] << " slips at a steady speed";
        EXPECT_LT(lifted, 1.5f) << kNames[i] << " winds up a lifted wheel";
    }
}

}  // namespace
}  // namespace cy::test

// Every wheeled machine of the test yard: its governor, its brakes on a steep
// ramp, and the service brake against letting go.
#include "tests/physics/machines.h"

namespace cy::test {
namespace {

struct Rated {
    int machine;
    float topKmh;
};
constexpr Rated kRated[] = {{0, 70}, {1, 90}, {2, 20}, {3, 30}, {4, 40}, {5, 70}};
constexpr float kReverseKmh = 15;

TEST_F(Machines, GovernorHoldsTopSpeedInAStraightLine) {
    ASSERT_TRUE(started);
    for (Rated r : kRated) {
        int i = r.machine;
        float top = r.topKmh / 3.6f;
        driveOnOpenGround(i, 0.85f * top);
        float heading = machine(i).node().eulerAngles().y, x = machine(i).node().position().x;
        key('w', true);
        float peak = 0, end = 0;
        for (int k = 0; k < 40; ++k) {
            run(0.25f);
            peak = std::max(peak, forwardSpeed(i));
        }
        end = forwardSpeed(i);
        key('w', false);
        float turned = std::fabs(deltaAngle(heading, machine(i).node().eulerAngles().y));
        float drift = std::fabs(machine(i).node().position().x - x);
        // Reverse from rest, from the far end.
        driveOnOpenGround(i, 0, 150);
        run(1);
        key('s', true);
        float back = 0;
        for (int k = 0; k < 40; ++k) {
            run(0.25f);
            back = std::max(back, -forwardSpeed(i));
        }
        key('s', false);
        std::printf("%-13s top %.1f km/h (set %.0f), held %.1f, heading %.2f deg, drift %.2f m; reverse %.1f km/h\n",
                    kNames[i], peak * 3.6f, r.topKmh, end * 3.6f, turned, drift, back * 3.6f);
        EXPECT_LE(peak, 1.02f * top) << kNames[i];
        EXPECT_GE(end, 0.93f * top) << kNames[i];
        EXPECT_LT(turned, 2) << kNames[i] << " wanders";
        EXPECT_LT(drift, 0.5f) << kNames[i] << " wanders";
        EXPECT_LE(back, 1.15f * kReverseKmh / 3.6f) << kNames[i];  // light machines overrun a little on wheel spin
    }
}

// From 40 km/h: S (throttle against the motion) brakes, letting go coasts on
// the coasting brake; S must stop sooner and then reverse.
TEST_F(Machines, ServiceBrakeStopsSoonerThanLettingGo) {
    ASSERT_TRUE(started);
    auto stop = [&](int i, bool brake) {
        driveOnOpenGround(i, 40 / 3.6f);
        run(0.2f);
        Vec3 from = machine(i).node().position();
        if (brake) key('s', true);
        float t = 0;
        while (forwardSpeed(i) > 0.05f && t < 30) {
            run(0.02f);
            t += 0.02f;
        }
        float d = distance(machine(i).node().position(), from);
        run(2);
        float after = forwardSpeed(i);
        key('s', false);
        return std::pair{d, after};
    };
    for (Rated r : kRated) {
        auto [braked, reversing] = stop(r.machine, true);
        auto [coasted, still] = stop(r.machine, false);
        std::printf("%-13s from 40 km/h: S stops in %.1f m, letting go in %.1f m\n", kNames[r.machine], braked, coasted);
        EXPECT_LT(braked, 20) << kNames[r.machine];
        EXPECT_LT(braked, coasted) << kNames[r.machine];
        EXPECT_LT(reversing, -0.2f) << kNames[r.machine] << " reverses once stopped";
        EXPECT_NEAR(still, 0, 0.05f) << kNames[r.machine];
    }
}

// A 12 % ramp (the steepest in the levels), facing up and down it: the hand
// brake and the coasting brake each hold.
TEST_F(Machines, BrakesHoldOnTheSteepestRamp) {
    ASSERT_TRUE(started);
    for (Rated r : kRated) {
        int i = r.machine;
        for (float grade : {0.12f, -0.12f}) {
            driveOnOpenGround(i);
            run(2);
            tilt(grade);
            float creep[2];
            for (int hand = 1; hand >= 0; --hand) {
                if (hand) in().keyDown(controller(i).handBrakeCode());
                else in().keyUp(controller(i).handBrakeCode());
                run(3);
                Vec3 from = machine(i).node().position();
                run(30);
                creep[hand] = 2 * distance(machine(i).node().position(), from);  // per minute
            }
            tilt(0);
            std::printf("%-13s on %+.0f %%: creep %.4f m/min on the hand brake, %.4f m/min coasting\n", kNames[i],
                        grade * 100, creep[1], creep[0]);
            EXPECT_LT(creep[1], 0.01f) << kNames[i] << " hand brake, grade " << grade;
            EXPECT_LT(creep[0], 0.01f) << kNames[i] << " coasting, grade " << grade;
        }
    }
}

}  // namespace
}  // namespace cy::test

// Letting go of the pedal and braking, every machine, at every frame rate: each
// wheel rolls with the road while the machine slows, so the brakes' torque
// reaches the road whole (a locked wheel slides on about half its grip).
#include "tests/physics/machines.h"

namespace cy::test {
namespace {

constexpr float kRollingResistance = 0.015f;  // of the load, the tyres' own

class Slowing : public Machines {
protected:
    struct Figures {
        float worstSlip = 0;  // slip ratio of the wheel furthest from the road's speed
        float decel = 0;      // g
        float expected = 0;   // g, from the brake torques at the treads, rolling resistance and drag
    };
    // From `kmh` on the pedal, the pedal put to `to`: the figures over 0.3 to 1 s after.
    Figures slow(int i, float kmh, float to, float dt) {
        driveOnOpenGround(i, kmh / 3.6f, -90.0f + 48 * i);
        machine(i).node().setPosition({100, 0.05f, -90.0f + 48 * i});
        pedal = 0.3f;
        cruise(i, kmh, 2, dt);
        in().setAnalog("Vertical", to);
        Figures f;
        float v0 = 0, v1 = 0, expected = 0;
        double t0 = 0, t1 = 0;
        int samples = 0;
        for (float t = 0; t < 1; t += dt) {
            run(dt, dt);
            float v = forwardSpeed(i);
            if (t < 0.3f || v < 1) continue;
            if (samples++ == 0) {
                v0 = v;
                t0 = e().clock().fixedTime;
            }
            v1 = v;
            t1 = e().clock().fixedTime;
            float force = 0;
            for (auto& w : controller(i).wheels) {
                float tread = w.wheel->rpm() * 2 * kPi / 60 * w.wheel->radius;
                float slip = (tread - v) / v;
                if (std::fabs(slip) > std::fabs(f.worstSlip)) f.worstSlip = slip;
                force += w.wheel->brakeTorque / w.wheel->radius;
            }
            expected += force / body(i).mass / 9.81f + kRollingResistance + body(i).drag * v / 9.81f;
        }
        if (t1 > t0) {
            f.decel = (v0 - v1) / float(t1 - t0) / 9.81f;
            f.expected = expected / samples;
        }
        in().setAnalog("Vertical", 0);
        run(3, dt);
        return f;
    }
};

// From 30 km/h (the forklift from 19 of its 20), pedal up and then S.
TEST_F(Slowing, WheelsRollWhileTheMachineSlows) {
    ASSERT_TRUE(started);
    for (float dt : {0.0333f, 0.02f, 0.0167f, 0.0069f})
        for (int i = 0; i < 6; ++i)
            for (float to : {0.0f, -1.0f}) {
                const char* how = to == 0 ? "letting go" : "braking";
                Figures f = slow(i, std::min(30.0f, 0.95f * controller(i).maxSpeed), to, dt);
                std::printf("dt %.4f %-13s %-10s: %.3f g (%.2f of what its brakes, tyres and drag make), "
                            "worst wheel slip %+.3f\n",
                            dt, kNames[i], how, f.decel, f.decel / f.expected, f.worstSlip);
                EXPECT_LT(std::fabs(f.worstSlip), 0.05f) << kNames[i] << " " << how << ", dt " << dt;
                EXPECT_GT(f.decel, 0.93f * f.expected) << kNames[i] << " " << how << ", dt " << dt;
                EXPECT_LT(f.decel, 1.05f * f.expected) << kNames[i] << " " << how << ", dt " << dt;
            }
}

}  // namespace
}  // namespace cy::test

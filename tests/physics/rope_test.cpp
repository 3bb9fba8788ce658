// The hook on its rope: stable at every length, a damped pendulum under the
// hook's drag, and a swing that follows the boom head rather than the world.
#include <cmath>
#include <cstdio>

#include "tests/crane/crane_rig.h"

namespace cy::test {
namespace {

constexpr float kG = 9.81f;

class Rope : public CraneRig {
protected:
    Rope() {
        hookBody->mass = 150;  // the crane levels' hook
        hookBody->angularDrag = 1;
    }
    // Releases the hook on a rope of `length` and lets it settle.
    void hang(float length, float reach = 6) {
        crane->boomPivot->setLocalEulerAngles({0, 0, 0});
        headBody->node().setLocalPosition({0, 20, reach});
        crane->stowHookPressed();
        frame();
        craneMode();
        crane->keyMovesAllowed = true;  // as the key path leaves it on release
        crane->releaseHookPressed();
        crane->ropeLength = length;
        hookScript->applyRopeLength();
        frame();
    }
    Vec3 suspension() {
        auto* j = hook->getComponent<PhysicsJoint>();
        return headBody->node().transformPoint(j->connectedAnchor());
    }
    Vec3 hookCentre() { return hookBody->worldCenterOfMass(); }
    // Above the lowest point the rope allows, kinetic plus potential.
    float energy(float rest) {
        return 0.5f * hookBody->mass * hookBody->velocity().sqrMagnitude() +
               hookBody->mass * kG * (hookCentre().y - rest);
    }
    float swingDegrees() {
        Vec3 d = hookCentre() - suspension();
        return std::acos(clamp(-d.y / std::max(d.magnitude(), 1e-6f), -1, 1)) * kRad2Deg;
    }
};

// Dropped onto its limit the hook stops there; swung, its energy only falls.
TEST_F(Rope, HookNeverBouncesAndItsEnergyNeverRises) {
    for (float length : {1.f, 5.f, 10.f, 15.f, 20.f}) {
        hang(length);
        float rest = suspension().y - length - 0.62f;  // the joint's own offsets
        // From the moment the falling hook first turns back up, how high it goes.
        float bounce = 0;
        bool stopped = false;
        for (int i = 0; i < 400; ++i) {  // 8 s: the fall and the stop
            frame();
            stopped |= hookBody->velocity().y >= 0 && hookCentre().y < rest + 0.5f;
            if (stopped) bounce = std::max(bounce, hookCentre().y - rest);
        }
        hookBody->setVelocity({2, 0, 1});
        frame();
        float e0 = energy(rest), low = e0, rise = 0;
        for (int i = 0; i < 3000; ++i) {  // 60 s
            frame();
            float e = energy(rest);
            rise = std::max(rise, e - low);
            low = std::min(low, e);
        }
        std::printf("rope %4.1f m: rest %.3f m off, bounce %.3f m, energy rise %.2f %% of %.0f J\n", length,
                    hookCentre().y - rest, bounce, 100 * rise / e0, e0);
        EXPECT_NEAR(hookCentre().y, rest, 0.05f) << length;
        EXPECT_LT(bounce, 0.05f) << length;
        EXPECT_LE(rise, 0.01f * e0) << length;
        EXPECT_TRUE(hookCentre().isFinite());
    }
}

// Paid out past the ground the rope goes slack and the hook lies where it lands.
TEST_F(Rope, SlackRopeLeavesTheHookLyingOnTheGround) {
    SceneObject& ground = w.engine->createObject("Ground");
    ground.node().setPosition({0, 14, 6});
    ground.addComponent<BoxCollider>().size = {40, 1, 40};
    for (float length : {8.f, 12.f, 20.f}) {
        hang(length);
        w.run(6);
        float floor = 14.5f + 0.35f, peak = 0;  // the hook's sphere resting on the top face
        for (int i = 0; i < 1500; ++i) {
            frame();
            peak = std::max(peak, hookCentre().y - floor);
        }
        std::printf("rope %.0f m, ground 6 m below: highest %.3f m above resting\n", length, peak);
        EXPECT_LT(peak, 0.05f) << length;
        EXPECT_LT(hookBody->velocity().magnitude(), 0.05f) << length;
    }
}

// The drag of 2 makes a damped pendulum: period 2π / √(g/l − 1).
TEST_F(Rope, SwingPeriodIsTheDampedPendulums) {
    for (float length : {2.f, 5.f}) {
        hang(length);
        frames(400);
        float l = distance(hookCentre(), suspension());
        hookBody->setVelocity({3, 0, 0});
        float t = 0, last = -1, period = 0, prev = hookCentre().x - suspension().x;
        int crossings = 0;
        while (t < 20 && crossings < 3) {
            frame();
            t += kDt;
            float x = hookCentre().x - suspension().x;
            if (prev > 0 && x <= 0) {  // the same way each time
                float at = t - kDt * x / (x - prev);
                if (last >= 0) period = at - last;
                last = at;
                ++crossings;
            }
            prev = x;
        }
        float expected = 2 * kPi / std::sqrt(kG / l - 1);
        std::printf("rope %.0f m (pendulum %.2f m): period %.2f s, damped pendulum %.2f s\n", length, l, period,
                    expected);
        EXPECT_NEAR(period, expected, 0.1f * expected) << length;
    }
}

// Slewing at full speed, started at once, at the longest reach (17 m), at
// 30, 50 and 144 frames a second: the hook sways out and rides at the angle the
// turn's centripetal pull gives (about 12 degrees), not dragged out behind.
TEST_F(Rope, SlewingSwaysTheHookWithoutDraggingItOut) {
    for (float dt : {0.0333f, 0.02f, 0.0069f})
        for (float length : {2.f, 5.f}) {
            hang(length, 17);
            w.run(8, dt);
            down(keys->slewPositive);
            float peak = 0, riding = 0;
            for (float t = 0; t < 18; t += dt) {  // a full turn
                w.frames(1, dt);
                peak = std::max(peak, swingDegrees());
                if (t >= 12) riding = std::max(riding, swingDegrees());
            }
            up(keys->slewPositive);
            w.frames(1, dt);
            std::printf("dt %.4f, rope %.0f m, slewing 20 deg/s: peak swing %.1f deg, riding %.1f deg\n", dt, length,
                        peak, riding);
            EXPECT_LT(peak, 50) << length << " m at dt " << dt;
            EXPECT_LT(riding, 20) << length << " m at dt " << dt;
        }
}

}  // namespace
}  // namespace cy::test

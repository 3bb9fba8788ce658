// Weight transfer: machines lean out of a turn and dip under braking, the load
// moving to the outer and front wheels as their height, track and wheelbase
// make it; a rig tips in a sharp fast turn only past what it can take.
#include "tests/physics/machines.h"

namespace cy::test {
namespace {

struct Geometry {
    float comHeight = 0;  // m above the contact patches
    float halfTrack = 0;  // m, widest axle
    float wheelbase = 0;  // m, first to last axle
    // m: the pitching moment (N·m) that moves a newton onto the wheels ahead of
    // the centre of mass, for a rigid body on equal springs: the wheelbase on two
    // axles, less on more (the middle axles take a share).
    float lever = 0;
    Vec3 com;  // in the machine's space
};

class Leaning : public Machines {
protected:
    Node& node(int i) { return machine(i).node(); }
    Geometry geometry(int i) {
        Geometry g;
        g.com = node(i).inverseTransformPoint(body(i).worldCenterOfMass());
        float ground = 0, zmin = 1e9f, zmax = -1e9f;
        std::vector<float> along;
        for (auto& w : controller(i).wheels) {
            WheelHit hit;
            if (!w.wheel->getGroundHit(hit)) continue;
            Vec3 p = node(i).inverseTransformPoint(hit.point);
            ground += p.y;
            along.push_back(p.z);
            g.halfTrack = std::max(g.halfTrack, std::fabs(p.x));
            zmin = std::min(zmin, p.z);
            zmax = std::max(zmax, p.z);
        }
        if (along.empty()) return g;
        g.comHeight = g.com.y - ground / along.size();
        g.wheelbase = zmax - zmin;
        // The body pitches about the springs' middle; each spring takes the moment
        // by its distance from there.
        float mid = 0, squares = 0, ahead = 0;
        for (float z : along) mid += z / along.size();
        for (float z : along) {
            squares += (z - mid) * (z - mid);
            if (z > g.com.z) ahead += z - mid;
        }
        g.lever = ahead > 0 ? squares / ahead : 0;
        return g;
    }
    // Share of the load on the wheels the test picks, by where they touch.
    template <class Pick> float share(int i, Pick pick) {
        float some = 0, all = 0;
        for (auto& w : controller(i).wheels) {
            WheelHit hit;
            if (!w.wheel->getGroundHit(hit)) continue;
            all += hit.force;
            if (pick(node(i).inverseTransformPoint(hit.point))) some += hit.force;
        }
        return all > 0 ? some / all : 0;
    }
    // The first two swings of the body's roll after a kick about its length, in
    // degrees either way from where it stood.
    struct RollSwings {
        float first = 0, second = 0;
        float damping() const {  // of critical, from the decrement over half a period
            if (second <= 0) return 1;
            float d = std::log(first / second);
            return d / std::sqrt(kPi * kPi + d * d);
        }
    };
    RollSwings kickRoll(int i, float dt) {
        float rest = roll(i);
        body(i).setAngularVelocity(node(i).forward() * 0.15f);
        std::vector<float> swings;
        float last = 0, before = 0;
        double stepped = e().clock().fixedTime;
        for (float t = 0; t < 3 && swings.size() < 2; t += dt) {
            run(dt, dt);
            if (e().clock().fixedTime == stepped) continue;  // no physics step in this frame
            stepped = e().clock().fixedTime;
            float x = roll(i) - rest;
            bool turned = std::fabs(last) > std::fabs(before) && std::fabs(last) >= std::fabs(x) && last * x > 0;
            if (turned && std::fabs(last) > 1e-3f) swings.push_back(std::fabs(last));
            before = last;
            last = x;
        }
        RollSwings s;
        if (swings.size() > 0) s.first = swings[0];
        if (swings.size() > 1) s.second = swings[1];
        return s;
    }
    float roll(int i) { return std::asin(clamp(dot(node(i).right(), Vec3::up()), -1, 1)) * kRad2Deg; }
    float pitch(int i) { return std::asin(clamp(dot(node(i).forward(), Vec3::up()), -1, 1)) * kRad2Deg; }
    // Each machine on a spot of its own, clear of the others' circles.
    void place(int i, float kmh) {
        driveOnOpenGround(i, kmh / 3.6f, -90.0f + 48 * i);
        node(i).setPosition({100, 0.05f, -90.0f + 48 * i});
        pedal = 0.3f;  // a first guess at what holds a speed
    }
};

// Half steering at up to 29 km/h, held until the turn is steady: the body leans
// out by a few degrees per g, and the inner wheels lose the load a rigid
// machine of that height and track would lose (the lean adds a little).
TEST_F(Leaning, SteadyTurnLeansOutAndMovesTheLoadOutwards) {
    ASSERT_TRUE(started);
    for (int i = 0; i < 6; ++i) {
        place(i, 0);
        run(1);
        Geometry g = geometry(i);
        float target = std::min(8.0f, controller(i).maxSpeed / 3.6f * 0.9f);
        in().setAnalog("Horizontal", 0.5f);
        float lean = 0, lateral = 0, inner = 0;
        cruise(i, target * 3.6f, 8);
        lean = roll(i);
        lateral = forwardSpeed(i) * body(i).angularVelocity().y / 9.81f;  // g, to the left of a right turn
        inner = share(i, [](Vec3 p) { return p.x > 0; });
        in().setAnalog("Horizontal", 0);
        in().setAnalog("Vertical", 0);
        float moved = 1 - 2 * inner, rigid = lateral * g.comHeight / g.halfTrack;
        std::printf("%-13s h %.2f m, half track %.2f m: at %.2f g leans out %.2f deg (%.1f deg/g), "
                    "load moved %.3f of the weight (rigid %.3f)\n",
                    kNames[i], g.comHeight, g.halfTrack, lateral, lean, lean / lateral, moved, rigid);
        EXPECT_GT(lateral, 0.15f) << kNames[i];
        EXPECT_GE(lean / lateral, 1.5f) << kNames[i] << " corners flat";
        EXPECT_LE(lean / lateral, 10) << kNames[i] << " wallows";
        EXPECT_GE(moved, 0.85f * rigid) << kNames[i];
        EXPECT_LE(moved, 1.35f * rigid) << kNames[i];
    }
}

// Full service brake from 30 km/h (the forklift from its top 20), the pedal
// held there till then: the nose dips and the front wheels take load. Once the
// dive has settled, they carry what a rigid body of that height on those springs
// would; on the way down they carry more, as springs and dampers do under a
// sudden load, but at most the 1.45 times the settled load that a suspension
// damped to 0.3 of critical passes (less damped, the nose bounces).
TEST_F(Leaning, BrakingDipsTheNoseAndLoadsTheFrontWheels) {
    ASSERT_TRUE(started);
    for (int i = 0; i < 6; ++i) {
        float kmh = std::min(30.0f, controller(i).maxSpeed);
        place(i, kmh);
        cruise(i, kmh, 1.5f);
        Geometry g = geometry(i);
        auto front = [&] { return share(i, [&](Vec3 p) { return p.z > g.com.z; }); };
        float level = pitch(i), before = front(), v0 = forwardSpeed(i);
        in().setAnalog("Vertical", -1);
        float dip = 0, gained = 0, v = v0;
        // 0.7 s, or until it has all but stopped; its last tenth is the settled dive.
        constexpr int kSettled = 5;
        std::vector<float> speeds{v0}, gains{0};
        std::vector<float> times{e().clock().fixedTime};
        for (int k = 0; k < 35 && v > 0.5f; ++k) {
            run(0.02f);
            v = forwardSpeed(i);
            speeds.push_back(v);
            gains.push_back(front() - before);
            times.push_back(e().clock().fixedTime);
            if (k < 5) continue;  // the brake builds up
            dip = std::max(dip, level - pitch(i));
            gained = std::max(gained, gains.back());
        }
        ASSERT_GT(gains.size(), 5u + kSettled) << kNames[i];
        float settled = 0;
        for (std::size_t k = gains.size() - kSettled; k < gains.size(); ++k) settled += gains[k] / kSettled;
        auto decelSince = [&](std::size_t k) {
            return (speeds[k] - v) / (times.back() - times[k]) / 9.81f;
        };
        float decel = decelSince(0), late = decelSince(speeds.size() - 1 - kSettled);
        in().setAnalog("Vertical", 0);
        float rigid = decel * g.comHeight / g.lever, rigidLate = late * g.comHeight / g.lever;
        std::printf("%-13s from %.1f km/h braking at %.2f g: nose down %.2f deg, front wheels +%.3f of the weight "
                    "at most (rigid %.3f), settled +%.3f at %.2f g (rigid %.3f)\n",
                    kNames[i], v0 * 3.6f, decel, dip, gained, rigid, settled, late, rigidLate);
        EXPECT_GT(v0 * 3.6f, 0.95f * kmh) << kNames[i] << " is not at the speed it brakes from";
        EXPECT_GT(decel, 0.25f) << kNames[i];
        EXPECT_GT(dip, 0.05f) << kNames[i] << " brakes flat";
        EXPECT_GE(gained, 0.5f * rigid) << kNames[i];
        EXPECT_GE(settled, 0.85f * rigidLate) << kNames[i];
        EXPECT_LE(settled, 1.15f * rigidLate) << kNames[i];
        EXPECT_LE(gained, 1.45f * settled) << kNames[i] << " bounces on its nose";
    }
}

// Yanked to full lock, the pedal held where it kept the speed. At yard pace
// every machine stays on its wheels. The 36 t crane's track and height give way
// at about 0.66 g, and full lock pulls that from about 47 km/h (it stays up from
// 46, rolls over from 48; its top speed is 68): so it rolls over from 50 and 60
// but not from 45. The truck (0.86 g) stays up even from 70: its front tyres
// slide first.
TEST_F(Leaning, SharpFastTurnTipsOnlyARigPastWhatItCanTake) {
    ASSERT_TRUE(started);
    struct Case {
        int machine;
        float kmh;
        bool tips;
    };
    std::vector<Case> cases;
    for (int i = 0; i < 6; ++i) cases.push_back({i, 15, false});
    cases.push_back({0, 45, false});
    cases.push_back({0, 50, true});
    cases.push_back({0, 60, true});
    cases.push_back({1, 70, false});
    float stability[6];
    run(1);
    for (int i = 0; i < 6; ++i) {
        Geometry g = geometry(i);
        stability[i] = g.halfTrack / g.comHeight;
    }
    for (Case c : cases) {
        int i = c.machine;
        place(i, c.kmh);
        cruise(i, c.kmh, 1);
        float start = forwardSpeed(i) * 3.6f;
        in().setAnalog("Horizontal", 1);
        float least = 1, peak = 0;
        for (float t = 0; t < 4; t += 0.02f) {
            run(0.02f);
            least = std::min(least, node(i).up().y);
            peak = std::max(peak, std::fabs(forwardSpeed(i) * body(i).angularVelocity().y) / 9.81f);
        }
        in().setAnalog("Horizontal", 0);
        in().setAnalog("Vertical", 0);
        float tilt = std::acos(clamp(least, -1, 1)) * kRad2Deg;
        std::printf("%-13s (gives way at %.2f g) full lock at %.0f km/h (%.1f): up to %.2f g, tilted up to %.1f deg\n",
                    kNames[i], stability[i], c.kmh, start, peak, tilt);
        EXPECT_GT(start, 0.95f * c.kmh) << kNames[i] << " is not at the speed it turns from";
        if (c.tips) EXPECT_GT(tilt, 45) << kNames[i] << " at " << c.kmh;
        else EXPECT_LT(tilt, 6) << kNames[i] << " at " << c.kmh;
        run(2);
    }
}

// Kicked into a roll at rest, every machine's body swings back and settles,
// each swing the other way at most 0.37 of the one before: damped to at least
// 0.3 of critical. (Less damped, a machine wallows out of every turn and its
// load swings past the lean a sharp turn gives it.)
TEST_F(Leaning, RollKickedAtRestDiesAway) {
    ASSERT_TRUE(started);
    for (float dt : {0.0333f, 0.02f, 0.0167f, 0.0069f})
        for (int i = 0; i < 6; ++i) {
            place(i, 0);
            run(2, dt);
            RollSwings s = kickRoll(i, dt);
            std::printf("dt %.4f %-13s rolled %.3f deg, back %.3f deg: %.3f of critical\n", dt, kNames[i], s.first,
                        s.second, s.damping());
            EXPECT_GT(s.first, 0.1f) << kNames[i] << " at dt " << dt << " was not kicked";
            EXPECT_GE(s.damping(), 0.3f) << kNames[i] << " at dt " << dt << " wallows";
        }
}

}  // namespace
}  // namespace cy::test

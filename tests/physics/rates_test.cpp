// The same drive at 30, 50, 60 and 144 frames a second ends in the same place:
// physics runs at its fixed step and sees the input of its own time.
#include <algorithm>
#include <cmath>

#include "app/script.h"
#include "crane/crane_controller.h"
#include "crane/info_panel.h"
#include "tests/physics/machines.h"
#include "vehicles/axis_pedal.h"

namespace cy::test {
namespace {

// Of the distance travelled. Each key goes down at its own moment inside a frame and
// the steps read the pedal and the steering as they stood at each step's start, so
// every machine stays within 0.1 % (the dump truck 0.08 % at 30 Hz, worst drive 0.22 %).
constexpr float kWithin = 0.02f;
// Where the light forklift coasted to once hung on the very step the throttle went
// (the drive torque of the pedal's last step was left pulling): a release 20 ms later
// moved its end by 4 % at any rate. Each rate is judged on the median of a few drives
// let go a little apart, each against the 50 Hz drive let go at the same moment.
constexpr float kReleaseLater[] = {0, 0.01f, 0.02f, 0.03f, 0.04f};
constexpr int kDrives = sizeof(kReleaseLater) / sizeof(kReleaseLater[0]);

struct Ends {
    Vec3 end[6];
    float travelled[6];
};

// Each machine from its place in the yard: full throttle, a right turn, let go.
Ends drive(float dt, float later) {
    Machines::Yard yard;
    Ends r{};
    for (int i = 0; i < 6; ++i) {
        yard.selector().select(i);
        yard.run(1, dt);
        Vec3 from = yard.machine(i).node().position();
        yard.key('w', true);
        yard.run(3, dt);
        yard.key('d', true);
        yard.run(1.5f, dt);
        yard.key('d', false);
        yard.run(1 + later, dt);
        yard.key('w', false);
        yard.run(3 - later, dt);
        r.end[i] = yard.machine(i).node().position();
        r.travelled[i] = distance(r.end[i], from);
    }
    return r;
}

TEST(FrameRates, EveryMachineEndsWhereTheFiftyHertzRunEnds) {
    Ends ref[kDrives];
    for (int k = 0; k < kDrives; ++k) ref[k] = drive(0.02f, kReleaseLater[k]);
    for (float dt : {0.0333f, 0.0167f, 0.0069f}) {
        Ends r[kDrives];
        for (int k = 0; k < kDrives; ++k) r[k] = drive(dt, kReleaseLater[k]);
        for (int i = 0; i < 6; ++i) {
            float share[kDrives];  // of the distance travelled, per drive
            for (int k = 0; k < kDrives; ++k) share[k] = distance(r[k].end[i], ref[k].end[i]) / ref[k].travelled[i];
            std::sort(share, share + kDrives);
            float median = share[kDrives / 2];
            std::printf("%-13s at %3.0f Hz: %.2f %% from the 50 Hz end (median; worst %.2f %%) of %.1f m\n",
                        Machines::kNames[i], 1 / dt, 100 * median, 100 * share[kDrives - 1], ref[0].travelled[i]);
            EXPECT_LE(median, kWithin) << Machines::kNames[i] << " at dt " << dt;
        }
    }
}

// Full throttle, then W let go: the pedal eases back to zero and the machine
// coasts on its coasting brake. Once the pedal reads zero no wheel is driven,
// so the coast is the same at every rate, whichever frame the pedal reached zero in.
struct Coast {
    float distance[6];
    float drivenAfter = 0;  // most motor torque on a driven wheel once the pedal read zero, N·m
};

Coast coastDown(float dt) {
    Machines::Yard yard;
    Coast r{};
    for (int i = 0; i < 6; ++i) {
        yard.driveOnOpenGround(i);
        yard.run(1, dt);
        yard.key('w', true);
        yard.run(2.5f, dt);
        yard.key('w', false);
        Vec3 from = yard.positionNow(i);
        for (float t = 0; t < 8; t += 0.1f) {
            yard.run(0.1f, dt);
            if (yard.e().input().axis("Vertical") != 0) continue;
            for (PhysicsWheel* w : yard.controller(i).drivenWheels)
                r.drivenAfter = std::max(r.drivenAfter, std::fabs(w->motorTorque));
        }
        r.distance[i] = distance(yard.machine(i).node().position(), from);
    }
    return r;
}

TEST(FrameRates, ZeroPedalCoastsAlikeAtEveryRate) {
    Coast ref = coastDown(0.02f);
    for (float dt : {0.0333f, 0.0167f, 0.0069f}) {
        Coast r = coastDown(dt);
        for (int i = 0; i < 6; ++i) {
            float off = std::fabs(r.distance[i] - ref.distance[i]) / ref.distance[i];
            std::printf("%-13s at %3.0f Hz: coasts %.2f m, %.2f %% from the 50 Hz coast of %.2f m\n",
                        Machines::kNames[i], 1 / dt, r.distance[i], 100 * off, ref.distance[i]);
            EXPECT_LE(off, kWithin) << Machines::kNames[i] << " at dt " << dt;
        }
        std::printf("at %3.0f Hz: up to %.3f N·m of drive once the pedal read zero\n", 1 / dt, r.drivenAfter);
        EXPECT_EQ(r.drivenAfter, 0) << "dt " << dt;
    }
    EXPECT_EQ(ref.drivenAfter, 0);
}

// The keys' throttle eases in at 3 a second from the moment W goes down (here half-way through
// a frame); each physics step drives with it as it stood at
// the step's start, at any frame rate (the frames cut the ramp elsewhere at each rate).
TEST(FrameRates, EachStepReadsThePedalAtItsOwnStart) {
    for (float dt : {0.02f, 0.0333f, 0.0167f, 0.0069f}) {
        Machines::Yard yard;
        yard.selector().select(1);
        yard.run(1, dt);
        const float pressed = yard.e().clock().time + 0.5f * dt;  // half-way through the next frame
        yard.e().input().keyDown(key::letter('w'), pressed);
        float worst = 0;
        int steps = 0;
        for (float last = -1; yard.e().clock().time < pressed + 0.5f;) {
            yard.e().frame(dt);
            const float step = yard.e().clock().fixedTime;
            if (step == last) continue;  // no step this frame
            last = step;
            float want = clamp01(3 * (step - 0.02f - pressed));
            worst = std::max(worst, std::fabs(yard.controller(1).throttle - want));
            ++steps;
        }
        std::printf("throttle ramp at %3.0f Hz: %d steps, at most %.4f off the ramp at the step's start\n", 1 / dt,
                    steps, worst);
        EXPECT_GT(steps, 10);
        EXPECT_LE(worst, 0.002f) << "dt " << dt;
    }
}

// A player's drive by touch or by script lines: throttle, a right turn, let go, coast. Every
// change falls between frames at each rate (none of the moments is a whole number of frames).
enum class By { TouchStick, TouchKey, Script };
constexpr float kGasAt = 1.013f, kTurnAt = 3.52f, kStraightAt = 5.029f, kLetGoAt = 6.032f, kEndAt = 9.04f;
// The same moments, each line counting from the one before it.
constexpr const char* kScriptDrive = R"(@1.013s press W
+2.507s press D
+1.509s release D
+1.003s release W
)";

struct Travel {
    Vec3 end;
    float travelled;
};

Travel travelBy(By by, int machine, float dt) {
    Machines::Yard yard;
    yard.selector().select(machine);
    yard.run(1, dt);
    const Vec3 from = yard.machine(machine).node().position();
    if (by == By::Script) {
        // The script's clock starts where the settling ended, not on the frame that ended it.
        ScriptPlayer script(parseScript(kScriptDrive, "drive"), "drive");
        const double start = yard.until_;
        for (long frame = 0; yard.e().clock().time + dt < start + kEndAt + 1e-5; ++frame) {
            script.beforeFrame(yard.e(), frame, yard.e().clock().time - start, dt);
            yard.e().frame(dt);
        }
    } else {
        // The yard's pedals set the stick; the shipped drive controls' throttle holds a key.
        if (by == By::TouchKey) yard.e().find("Gas")->getComponent<AxisPedal>()->key = key::UpArrow;
        const float at[] = {kGasAt, kTurnAt, kStraightAt, kLetGoAt, kEndAt};
        float last = 0;
        for (int step = 0; step < 5; ++step) {
            yard.run(at[step] - last, dt);
            last = at[step];
            if (step == 0 || step == 3) yard.finger(1, "Gas", step == 0);
            if (step == 1 || step == 2) yard.finger(2, "Right", step == 1);
        }
    }
    return {yard.machine(machine).node().position(), distance(yard.machine(machine).node().position(), from)};
}

// Fingers on the on-screen pedals and script key lines land at their own moment inside a
// frame, as window keys do: the drive ends where the 50 Hz drive ends at 30, 60 and 144 Hz.
TEST(FrameRates, TouchAndScriptedDrivesEndWhereTheFiftyHertzRunEnds) {
    struct Drive {
        const char* what;
        By by;
    } drives[] = {
        {"touch pedal (stick)", By::TouchStick}, {"touch pedal (key)", By::TouchKey}, {"script keys", By::Script}};
    constexpr float kTight = 0.003f;  // of the distance travelled; landing at frame starts gave 0.2 to 14.5 %
    for (const Drive& d : drives)
        for (int machine : {1, 3}) {
            Travel ref = travelBy(d.by, machine, 0.02f);
            ASSERT_GT(ref.travelled, 5) << d.what;
            for (float dt : {0.0333f, 0.0167f, 0.0069f}) {
                Travel r = travelBy(d.by, machine, dt);
                float share = distance(r.end, ref.end) / ref.travelled;
                std::printf("%-20s %-7s at %3.0f Hz: %.3f %% from the 50 Hz end of %.1f m\n", d.what,
                            Machines::kNames[machine], 1 / dt, 100 * share, ref.travelled);
                EXPECT_LE(share, kTight) << d.what << " " << Machines::kNames[machine] << " at dt " << dt;
            }
        }
}


// The crane worked by fingers on its hold buttons, or by its keys, each press and release
// falling between frames at every rate: slew, luff, telescope and rope move by the seconds
// they were held, so they end where the 50 Hz run ends.
struct CraneEnds {
    float dial, boom, section, rope;  // degrees, degrees, units, units
};

struct CraneHold {
    const char* button;           // the on-screen button, under Levels/Level1/UI
    int key, modifier;            // or its key and modifier (0: none)
    float from, to;               // s after the crane started
};
constexpr CraneHold kCraneHolds[] = {
    {"SlewRight", key::letter('q'), 0, 1.013f, 1.533f},
    {"BoomUp", key::letter('r'), 0, 1.731f, 2.243f},
    {"Extend", key::letter('t'), key::LeftShift, 2.409f, 2.935f},
    {"RopeOut", key::letter('y'), key::LeftControl, 3.117f, 3.629f},
};

struct CraneSite : Machines {
    CraneSite() : Machines("vinc") {}
    using Machines::e;
    using Machines::finger;
    using Machines::run;
    using Machines::until_;
};

CraneEnds craneBy(bool keys, float dt) {
    CraneSite yard;
    Engine& e = yard.e();
    yard.run(2, dt);
    yard.finger(1, "Levels/Level1/UI/StartCrane", true);
    yard.finger(1, "Levels/Level1/UI/StartCrane", false);
    yard.run(0.5f, dt);
    auto* crane = e.find("Levels/Level1/CraneTruck")->getComponent<CraneController>();
    if (keys) {  // crane mode on, the hook out: the keys' gates
        yard.finger(1, "Levels/Level1/UI/CraneOn", true);
        yard.finger(1, "Levels/Level1/UI/CraneOn", false);
        yard.run(0.1f, dt);
        e.input().keyDown(key::letter('o'), static_cast<float>(yard.until_));
        yard.run(0.1f, dt);
        e.input().keyUp(key::letter('o'), static_cast<float>(yard.until_));
        yard.run(0.5f, dt);
    }
    const Vec3 sectionFrom = crane->boomSections[3]->localPosition();
    const CraneEnds from{crane->panel->dialAngle, crane->boomAngles.x, 0, crane->ropeLength};
    // Each hold's press and release in time order, the modifier a little outside its key.
    struct Change {
        float at;
        const CraneHold* hold;
        bool down;
    };
    std::vector<Change> changes;
    for (const CraneHold& h : kCraneHolds) changes.insert(changes.end(), {{h.from, &h, true}, {h.to, &h, false}});
    std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) { return a.at < b.at; });
    float last = 0;
    for (const Change& c : changes) {
        yard.run(c.at - last, dt);
        last = c.at;
        const float at = static_cast<float>(yard.until_);
        if (!keys) {
            yard.finger(2, std::string("Levels/Level1/UI/") + c.hold->button, c.down);
        } else if (c.down) {
            if (c.hold->modifier) e.input().keyDown(c.hold->modifier, at - 0.0071f);
            e.input().keyDown(c.hold->key, at);
        } else {
            e.input().keyUp(c.hold->key, at);
            if (c.hold->modifier) e.input().keyUp(c.hold->modifier, at + 0.0093f);
        }
    }
    yard.run(0.5f, dt);
    if (dt == 0.02f) {  // each motion ran for the seconds it was held, at its speed
        const float held[] = {0.52f, 0.512f, 0.526f, 0.512f};
        EXPECT_NEAR(crane->panel->dialAngle - from.dial, -crane->panel->dialSpeed * held[0], 0.01f);
        EXPECT_NEAR(crane->boomAngles.x - from.boom, crane->luffSpeed * held[1], 0.01f);
        EXPECT_NEAR(distance(crane->boomSections[3]->localPosition(), sectionFrom), crane->telescopeSpeed * held[2], 0.001f);
        EXPECT_NEAR(crane->ropeLength - from.rope, crane->ropeSpeed * held[3], 0.001f);
    }
    return {crane->panel->dialAngle - from.dial, crane->boomAngles.x - from.boom,
            distance(crane->boomSections[3]->localPosition(), sectionFrom), crane->ropeLength - from.rope};
}

TEST(FrameRates, CraneHoldsEndWhereTheFiftyHertzRunEnds) {
    // Of each motion; counted in whole frames the ends were 0.4 to 3.9 % apart.
    constexpr float kTight = 0.002f;
    for (bool keys : {false, true}) {
        const CraneEnds ref = craneBy(keys, 0.02f);
        const char* by = keys ? "keys" : "buttons";
        ASSERT_GT(std::fabs(ref.dial), 5) << by;
        ASSERT_GT(ref.boom, 2) << by;
        ASSERT_GT(ref.section, 0.1f) << by;
        ASSERT_GT(ref.rope, 0.5f) << by;
        for (float dt : {0.0333f, 0.0167f, 0.0069f}) {
            const CraneEnds r = craneBy(keys, dt);
            const float apart[] = {std::fabs(r.dial / ref.dial - 1), std::fabs(r.boom / ref.boom - 1),
                                   std::fabs(r.section / ref.section - 1), std::fabs(r.rope / ref.rope - 1)};
            std::printf("crane by %-7s at %3.0f Hz: dial %.3f (%.3f %%), boom %.3f (%.3f %%), section %.4f (%.3f %%), "
                        "rope %.4f (%.3f %%) against 50 Hz %.3f, %.3f, %.4f, %.4f\n",
                        by, 1 / dt, r.dial, 100 * apart[0], r.boom, 100 * apart[1], r.section, 100 * apart[2], r.rope,
                        100 * apart[3], ref.dial, ref.boom, ref.section, ref.rope);
            for (float a : apart) EXPECT_LE(a, kTight) << by << " at dt " << dt;
        }
    }
}

}  // namespace
}  // namespace cy::test

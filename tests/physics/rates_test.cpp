// The same drive at 30, 50, 60 and 144 frames a second ends in the same place:
// physics runs at its fixed step and sees the input of its own time.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "app/script.h"
#include "crane/crane_controller.h"
#include "crane/info_panel.h"
#include "dumptruck/dumptruck.h"
#include "vehicles/backhoe.h"
#include "vehicles/forklift.h"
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


// A machine worked by fingers on its hold buttons, or by its keys, each press and release
// falling between frames at every rate: its joints move by the seconds they were held, so
// they end where the 50 Hz run ends.
struct Hold {
    const char* button;  // the on-screen button
    int key, modifier;   // or its key and modifier (0: none)
    float from, to;      // s after the machine was ready
};

struct Site : Machines {
    explicit Site(const char* scene) : Machines(scene) {}
    using Machines::e;
    using Machines::finger;
    using Machines::run;
    using Machines::until_;
    using Machines::controller;
    using Machines::selector;
    void tap(const std::string& button) {
        finger(1, button, true);
        finger(1, button, false);
    }
    void tapKey(int code) {
        e().input().keyDown(code, static_cast<float>(until_));
        run(0.1f, dt_);
        e().input().keyUp(code, static_cast<float>(until_));
    }
    // Each hold's press and release in time order; a modifier goes down a little before its
    // key and up a little after it. Then half a second more.
    void play(std::span<const Hold> holds, bool keys) {
        struct Change {
            float at;
            const Hold* hold;
            bool down;
        };
        std::vector<Change> changes;
        for (const Hold& h : holds) changes.insert(changes.end(), {{h.from, &h, true}, {h.to, &h, false}});
        std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) { return a.at < b.at; });
        float last = 0;
        InputState& in = e().input();
        for (const Change& c : changes) {
            run(c.at - last, dt_);
            last = c.at;
            const float at = static_cast<float>(until_);
            if (!keys) {
                finger(2, c.hold->button, c.down);
            } else if (c.down) {
                if (c.hold->modifier) in.keyDown(c.hold->modifier, at - 0.0071f);
                in.keyDown(c.hold->key, at);
            } else {
                in.keyUp(c.hold->key, at);
                if (c.hold->modifier) in.keyUp(c.hold->modifier, at + 0.0093f);
            }
        }
        run(0.5f, dt_);
    }
    float dt_ = 0.02f;
};

// What each motion did, and what its speed times the seconds it was held makes.
struct Moved {
    std::vector<float> by, expected;
};

constexpr Hold kCraneHolds[] = {
    {"Levels/Level1/UI/SlewRight", key::letter('q'), 0, 1.013f, 1.533f},
    {"Levels/Level1/UI/BoomUp", key::letter('r'), 0, 1.731f, 2.243f},
    {"Levels/Level1/UI/Extend", key::letter('t'), key::LeftShift, 2.409f, 2.935f},
    {"Levels/Level1/UI/RopeOut", key::letter('y'), key::LeftControl, 3.117f, 3.629f},
};

// The crane's dial (slewing), boom angle, last section's travel and rope length.
Moved craneBy(bool keys, float dt) {
    Site site("vinc");
    site.dt_ = dt;
    site.run(2, dt);
    site.tap("Levels/Level1/UI/StartCrane");
    site.run(0.5f, dt);
    auto* crane = site.e().find("Levels/Level1/CraneTruck")->getComponent<CraneController>();
    if (keys) {  // crane mode on, the hook out: the keys' gates
        site.tap("Levels/Level1/UI/CraneOn");
        site.run(0.1f, dt);
        site.tapKey(key::letter('o'));
        site.run(0.5f, dt);
    }
    const Vec3 section = crane->boomSections[3]->localPosition();
    const float dial = crane->panel->dialAngle, boom = crane->boomAngles.x, rope = crane->ropeLength;
    site.play(kCraneHolds, keys);
    auto held = [](const Hold& h) { return h.to - h.from; };
    return {{crane->panel->dialAngle - dial, crane->boomAngles.x - boom,
             distance(crane->boomSections[3]->localPosition(), section), crane->ropeLength - rope},
            {-crane->panel->dialSpeed * held(kCraneHolds[0]), crane->luffSpeed * held(kCraneHolds[1]),
             crane->telescopeSpeed * held(kCraneHolds[2]), crane->ropeSpeed * held(kCraneHolds[3])}};
}

// The backhoe loader's front arm and its rear boom; the keys are the rig's own.
Moved backhoeBy(bool keys, float dt) {
    Site site("yard");
    site.dt_ = dt;
    site.run(1, dt);
    auto* front = site.e().find("Backhoe/Rig/Front")->getComponent<FrontLoaderArm>();
    auto* rear = site.e().find("Backhoe/Rig")->getComponent<RearArm>();
    const Hold holds[] = {
        {"Canvas/BackhoeControls/ArmUp", front->armRaiseKey, front->armModifierKey, 0.513f, 1.041f},
        {"Canvas/BackhoeControls/BoomUp", rear->joint2.upKey, rear->joint2.modifierKey, 1.237f, 1.749f},
    };
    const float arm = front->armAngles.x, boom = rear->joint2.angles.x;
    site.play(holds, keys);
    return {{front->armAngles.x - arm, rear->joint2.angles.x - boom},
            {front->armSpeed * (holds[0].to - holds[0].from), rear->joint2.speed * (holds[1].to - holds[1].from)}};
}

// The dump truck's body, next after the backhoe: its raise button, or its kit's raise key.
Moved dumpTruckBy(bool keys, float dt) {
    Site site("yard");
    site.dt_ = dt;
    site.run(1, dt);
    site.tap("Canvas/Next");
    site.run(0.5f, dt);
    auto* body = site.e().find("DumpTruck/Rig")->getComponent<DumpTruckController>();
    auto* kit = site.e().find("DumpTruck/Rig")->getComponent<DumpTruckKeyboardInput>();
    const Hold holds[] = {{"Canvas/DumpControls/Raise", kit->raiseKey, 0, 0.513f, 1.041f}};
    const float from = body->tiltShare;
    site.play(holds, keys);
    return {{body->tiltShare - from}, {body->dumpBedSpeed * (holds[0].to - holds[0].from)}};
}

// The forklift's forks, raised by their button or key.
Moved forkliftBy(bool keys, float dt) {
    Site site("oyun2");
    site.dt_ = dt;
    site.run(1, dt);
    auto* forks = site.e().find("Levels/Level1/Forklift")->getComponent<ForkCarriage>();
    const Hold holds[] = {{"Levels/Level1/Raise", forks->raiseKey, 0, 0.513f, 1.041f}};
    const Vec3 from = forks->target->localPosition();
    site.play(holds, keys);
    return {{distance(forks->target->localPosition(), from)}, {forks->speed * (holds[0].to - holds[0].from)}};
}

// The truck's body lift, raised by its key (it has no button): its wheel centres go down.
Moved truckLiftBy(bool, float dt) {
    Site site("yard_test");
    site.dt_ = dt;
    auto* truck = dynamic_cast<TruckDrive*>(&site.controller(1));
    site.selector().select(1);
    site.run(1, dt);
    const Hold holds[] = {{"", truck->keys->raiseLift, 0, 0.513f, 1.041f}};
    const float from = truck->steeredWheels[0]->center.y;
    site.play(holds, true);
    return {{from - truck->steeredWheels[0]->center.y}, {truck->liftSpeed * (holds[0].to - holds[0].from)}};
}

TEST(FrameRates, HeldJointsEndWhereTheFiftyHertzRunEnds) {
    // Of each motion; counted in whole frames the crane's ends were 0.4 to 3.9 % apart.
    constexpr float kTight = 0.002f;
    struct Machine {
        const char* name;
        Moved (*by)(bool keys, float dt);
        bool buttons = true;
    } machines[] = {{"crane", craneBy}, {"backhoe", backhoeBy}, {"dump truck", dumpTruckBy},
                    {"forklift", forkliftBy}, {"truck lift", truckLiftBy, false}};
    for (const Machine& m : machines)
        for (bool keys : {false, true}) {
            if (!keys && !m.buttons) continue;
            const char* how = keys ? "keys" : "buttons";
            const Moved ref = m.by(keys, 0.02f);
            for (std::size_t i = 0; i < ref.by.size(); ++i) {
                ASSERT_GT(std::fabs(ref.expected[i]), 0.05f) << m.name << " motion " << i;
                EXPECT_NEAR(ref.by[i] / ref.expected[i], 1, 1e-3f) << m.name << " by " << how << ", motion " << i;
            }
            for (float dt : {0.0333f, 0.0167f, 0.0069f}) {
                const Moved r = m.by(keys, dt);
                std::printf("%-10s by %-7s at %3.0f Hz:", m.name, how, 1 / dt);
                for (std::size_t i = 0; i < ref.by.size(); ++i) {
                    const float apart = std::fabs(r.by[i] / ref.by[i] - 1);
                    std::printf(" %.4f (%.3f %%)", r.by[i], 100 * apart);
                    EXPECT_LE(apart, kTight) << m.name << " by " << how << ", motion " << i << " at dt " << dt;
                }
                std::printf("; at 50 Hz");
                for (float v : ref.by) std::printf(" %.4f", v);
                std::printf("\n");
            }
        }
}

}  // namespace
}  // namespace cy::test

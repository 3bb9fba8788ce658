// The same drive at 30, 50, 60 and 144 frames a second ends in the same place:
// physics runs at its fixed step and sees the input of its own time.
#include "tests/physics/machines.h"

namespace cy::test {
namespace {

// Of the distance travelled. Most machines stay within 1.5 %; the light forklift,
// whose launch spins its wheels, comes to 2.5 % at 60 Hz.
constexpr float kWithin = 0.03f;

struct Ends {
    Vec3 end[6];
    float travelled[6];
};

// Each machine from its place in the yard: full throttle, a right turn, let go.
Ends drive(float dt) {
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
        yard.run(1, dt);
        yard.key('w', false);
        yard.run(3, dt);
        r.end[i] = yard.machine(i).node().position();
        r.travelled[i] = distance(r.end[i], from);
    }
    return r;
}

TEST(FrameRates, EveryMachineEndsWhereTheFiftyHertzRunEnds) {
    Ends ref = drive(0.02f);
    for (float dt : {0.0333f, 0.0167f, 0.0069f}) {
        Ends r = drive(dt);
        for (int i = 0; i < 6; ++i) {
            float off = distance(r.end[i], ref.end[i]);
            std::printf("%-13s at %3.0f Hz: %.3f m from the 50 Hz end, %.2f %% of %.1f m\n", Machines::kNames[i], 1 / dt,
                        off, 100 * off / ref.travelled[i], ref.travelled[i]);
            EXPECT_LE(off, kWithin * ref.travelled[i]) << Machines::kNames[i] << " at dt " << dt;
        }
    }
}

}  // namespace
}  // namespace cy::test

// Parked machines stand still: no rocking on their wheels, so they and what rests
// on them fall asleep and the idle yard costs nothing.
#include "tests/physics/machines.h"

namespace cy::test {
namespace {

struct Stillness {
    float peakSpin = 0, peakSpeed = 0;
    bool asleep = false;
};

// Peak angular and linear speed of a body over `seconds`, and whether it sleeps at the end.
template <class Frame>
Stillness watch(PhysicsBody& body, float seconds, float dt, Frame frame) {
    Stillness s;
    for (double t = 0; t < seconds - 1e-4; t += dt) {
        frame(dt);
        s.peakSpin = std::max(s.peakSpin, body.angularVelocity().magnitude());
        s.peakSpeed = std::max(s.peakSpeed, body.velocity().magnitude());
    }
    s.asleep = body.isSleeping();
    return s;
}

// The machine yard left alone: the dump truck (with its six loads in the body)
// and the backhoe stand parked.
TEST(ParkedMachines, StandStillAndFallAsleepWithTheirLoads) {
    for (float dt : {0.0333f, 0.02f, 0.0069f}) {
        Game game(test::shippedGame("yard"));
        ASSERT_TRUE(game.start());
        Engine& e = game.engine();
        auto frame = [&](float step) { e.frame(step); };
        SceneObject* truck = e.find("DumpTruck/Rig");
        SceneObject* backhoe = e.find("Backhoe/Rig");
        ASSERT_TRUE(truck && backhoe);
        auto* truckBody = truck->getComponent<PhysicsBody>();
        auto* backhoeBody = backhoe->getComponent<PhysicsBody>();
        ASSERT_TRUE(truckBody && backhoeBody);
        for (double t = 0; t < 3; t += dt) frame(dt);  // the loads drop into the body
        float peakHoe = 0, peakHoeSpin = 0;
        Stillness dump = watch(*truckBody, 10, dt, [&](float step) {
            frame(step);
            peakHoe = std::max(peakHoe, backhoeBody->velocity().magnitude());
            peakHoeSpin = std::max(peakHoeSpin, backhoeBody->angularVelocity().magnitude());
        });
        std::vector<SceneObject*> loads;
        int loadsAsleep = 0;
        for (int i = 1; i <= 6; ++i) {
            SceneObject* l = e.find("TruckLoad/Load" + std::to_string(i));
            ASSERT_TRUE(l && l->getComponent<PhysicsBody>());
            loads.push_back(l);
            loadsAsleep += l->getComponent<PhysicsBody>()->isSleeping();
        }
        std::printf("parked at dt %.4f: dump truck peak %.5f rad/s %.5f m/s%s, %d of 6 loads asleep; "
                    "backhoe peak %.5f rad/s %.5f m/s%s\n",
                    dt, dump.peakSpin, dump.peakSpeed, dump.asleep ? " asleep" : "", loadsAsleep, peakHoeSpin,
                    peakHoe, backhoeBody->isSleeping() ? " asleep" : "");
        EXPECT_LT(dump.peakSpin, 0.005f) << "dump truck rocks at dt " << dt;
        EXPECT_LT(dump.peakSpeed, 0.01f) << "dump truck rocks at dt " << dt;
        EXPECT_TRUE(dump.asleep) << "dump truck awake at dt " << dt;
        EXPECT_EQ(loadsAsleep, 6) << "at dt " << dt;
        EXPECT_LT(peakHoe, 0.01f) << "backhoe vibrates at dt " << dt;
        EXPECT_LT(peakHoeSpin, 0.005f) << "backhoe rocks at dt " << dt;

        // Woken again: driven off, the truck carries its loads with it.
        e.input().keyDown(key::Tab);
        frame(dt);
        e.input().keyUp(key::Tab);
        Vec3 from = truck->node().position();
        e.input().keyDown(key::letter('w'));
        for (double t = 0; t < 4; t += dt) frame(dt);
        e.input().keyUp(key::letter('w'));
        float driven = distance(truck->node().position(), from);
        int kept = 0;
        for (SceneObject* l : loads) {
            Vec3 local = truck->node().inverseTransformPoint(l->node().position());
            kept += std::fabs(local.x) < 1.5f && local.y > 1.0f && std::fabs(local.z) < 4;
        }
        std::printf("  then driven %.1f m, %d of 6 loads still in the body\n", driven, kept);
        EXPECT_GT(driven, 3) << "at dt " << dt;
        EXPECT_EQ(kept, 6) << "at dt " << dt;
    }
}

}  // namespace
}  // namespace cy::test

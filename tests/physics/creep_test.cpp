// Machines standing partly on their own parts (outriggers, legs, a bucket, forks
// on the ground) and partly on their wheels stay where they were set down: the
// two kinds of contact must not fight each other into a slow slide.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "crane/crane_controller.h"
#include "tests/physics/machines.h"

namespace cy::test {
namespace {

struct Site : Machines {
    explicit Site(const char* scene) : Machines(scene) {}
    using Machines::e;
    using Machines::finger;
    using Machines::run;
    using Machines::started;
    // A button held for `seconds`, through the touch router.
    void hold(const std::string& button, float seconds, float dt) {
        finger(3, button, true);
        run(seconds, dt);
        finger(3, button, false);
    }
};

// Each machine: its scene, its body and how a player sets it down on its parts.
struct Stand {
    const char* name;
    const char* scene;
    const char* body;
    void (*setDown)(Site&, float dt);
};

void outriggers(Site& s, float dt) {
    CraneController& c = *s.e().find("Levels/Level1/CraneTruck")->getComponent<CraneController>();
    c.holdRacksUp = c.holdSupportsOut = true;
    s.run(2.5f, dt);
    c.holdRacksUp = c.holdSupportsOut = false;
}

void bucketAndLegs(Site& s, float dt) {
    s.hold("Canvas/BackhoeControls/ArmDown", 3, dt);
    s.hold("Canvas/BackhoeControls/LegsDown", 3, dt);
}

void forks(Site& s, float dt) {
    s.hold("Levels/Level1/Lower", 4, dt);
}

TEST(StandingMachines, DoNotCreepOnTheirPartsAndWheels) {
    const Stand stands[] = {{"truck crane on outriggers", "vinc", "Levels/Level1/CraneTruck", outriggers},
                            {"backhoe on bucket and legs", "yard", "Backhoe/Rig", bucketAndLegs},
                            {"forklift on its forks", "oyun2", "Levels/Level1/Forklift", forks}};
    for (const Stand& k : stands)
        for (float dt : {0.0333f, 0.02f, 0.0069f}) {
            SCOPED_TRACE(testing::Message() << k.name << " at dt " << dt);
            Site s(k.scene);
            ASSERT_TRUE(s.started);
            SceneObject* o = s.e().find(k.body);
            ASSERT_TRUE(o && o->getComponent<PhysicsBody>());
            s.run(2, dt);  // settles on its wheels
            Vec3 placed = o->node().position();
            Vec3 placedUp = o->node().up();
            k.setDown(s, dt);
            s.run(3, dt);  // settles on its parts
            Vec3 from = o->node().position();
            float peak = 0;
            for (int i = 0; i < 100; ++i) {
                s.run(0.1f, dt);
                Vec3 d = o->node().position() - from;
                peak = std::max(peak, std::hypot(d.x, d.z));
            }
            Vec3 d = o->node().position() - from;
            std::printf("[%s, tilt %.2f deg] ", o->getComponent<PhysicsBody>()->isSleeping() ? "asleep" : "awake",
                        std::acos(std::clamp(dot(o->node().up(), placedUp), -1.0f, 1.0f)) * kRad2Deg);
            std::printf("%-28s at dt %.4f: crept %.2f mm in 10 s (peak %.2f mm), rose %.3f m on its parts\n", k.name,
                        dt, 1000 * std::hypot(d.x, d.z), 1000 * peak, from.y - placed.y);
            EXPECT_LT(peak, 0.005f);
        }
}

}  // namespace
}  // namespace cy::test

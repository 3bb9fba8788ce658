// Machines standing partly on their own parts (outriggers, legs) and partly on
// their wheels stay where they were set down, and fall asleep: the two kinds of
// contact must not fight each other into a slow slide, at any frame rate.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "crane/crane_controller.h"
#include "vehicles/backhoe.h"
#include "tests/physics/machines.h"

namespace cy::test {
namespace {

struct Site : Machines {
    explicit Site(const char* scene) : Machines(scene) {}
    using Machines::e;
    using Machines::finger;
    using Machines::run;
    using Machines::started;
    void key(int code, bool down) {
        float at = static_cast<float>(until_);
        down ? in().keyDown(code, at) : in().keyUp(code, at);
    }
    // A button held for `seconds`, through the touch router.
    void hold(const std::string& button, float seconds, float dt) {
        finger(3, button, true);
        run(seconds, dt);
        finger(3, button, false);
    }
};

// Each machine: its scene, its body, how a player sets it down on its parts, and
// how far those parts must then have lifted or tipped the body off its wheels (so
// it really stands on them).
struct Stand {
    const char* name;
    const char* scene;
    const char* body;
    void (*setDown)(Site&, float dt);
    float rise;  // m, at least
    float tilt;  // degrees, at least
};

void outriggers(Site& s, float dt) {
    CraneController& c = *s.e().find("Levels/Level1/CraneTruck")->getComponent<CraneController>();
    c.holdRacksUp = c.holdSupportsOut = true;
    s.run(2.5f, dt);
    c.holdRacksUp = c.holdSupportsOut = false;
}

void rearLegs(Site& s, float dt) { s.hold("Canvas/BackhoeControls/LegsDown", 3, dt); }

// The rear legs by their button, the front ones (which have none) by their keys.
void fourLegs(Site& s, float dt) {
    const SlideJoint& front = s.e().find("Backhoe/Rig/Front")->getComponent<FrontLegs>()->leftLeg;
    s.finger(3, "Canvas/BackhoeControls/LegsDown", true);
    s.key(front.modifierKey, true);
    s.key(front.inKey, true);
    s.run(3, dt);
    s.key(front.inKey, false);
    s.key(front.modifierKey, false);
    s.finger(3, "Canvas/BackhoeControls/LegsDown", false);
}

TEST(StandingMachines, DoNotCreepOnTheirPartsAndWheels) {
    const Stand stands[] = {
        {"truck crane on outriggers", "vinc", "Levels/Level1/CraneTruck", outriggers, 0.1f, 0},
        {"backhoe on its rear legs", "yard", "Backhoe/Rig", rearLegs, 0.01f, 0.5f},
        {"backhoe on its four legs", "yard", "Backhoe/Rig", fourLegs, 0.05f, 0},
    };
    for (const Stand& k : stands)
        for (float dt : {0.0333f, 0.02f, 0.0167f, 0.0069f}) {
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
            float tilt = std::acos(std::clamp(dot(o->node().up(), placedUp), -1.0f, 1.0f)) * kRad2Deg;
            float peak = 0;
            for (int i = 0; i < 100; ++i) {
                s.run(0.1f, dt);
                Vec3 d = o->node().position() - from;
                peak = std::max(peak, std::hypot(d.x, d.z));
            }
            Vec3 d = o->node().position() - from;
            bool asleep = o->getComponent<PhysicsBody>()->isSleeping();
            std::printf("%-26s at dt %.4f: rose %.3f m, tilted %.2f deg on its parts; crept %.2f mm in 10 s "
                        "(peak %.2f mm), %s\n",
                        k.name, dt, from.y - placed.y, tilt, 1000 * std::hypot(d.x, d.z), 1000 * peak,
                        asleep ? "asleep" : "awake");
            EXPECT_GE(from.y - placed.y, k.rise);
            EXPECT_GE(tilt, k.tilt);
            EXPECT_LT(peak, 0.005f);
            EXPECT_TRUE(asleep);
        }
}

}  // namespace
}  // namespace cy::test

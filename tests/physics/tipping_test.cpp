// The truck crane against its chart, in the crane scene: a lift far past the
// chart on the wheels tips the truck over, the same lift on outriggers keeps
// it level, and a lift at the chart's figure does not tip it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "crane/crane_controller.h"
#include "crane/load_moment.h"
#include "tests/physics/machines.h"

namespace cy::test {
namespace {

class Tipping : public Machines {
protected:
    Tipping() : Machines("vinc") {}
    SceneObject& truck() { return *e().find("Levels/Level1/CraneTruck"); }
    CraneController& crane() { return *truck().getComponent<CraneController>(); }
    LoadMoment& moment() { return *truck().getComponent<LoadMoment>(); }
    TipWatch& watch() { return *truck().getComponent<TipWatch>(); }
    PhysicsBody& hookBody() { return *crane().hookObject->getComponent<PhysicsBody>(); }
    float lean() {
        float c = dot(truck().node().up(), Vec3::up());
        return std::acos(std::clamp(c, -1.0f, 1.0f)) * kRad2Deg;
    }
    // Outriggers down and out if asked, hook out on a short rope, then the boom
    // slewed over the right side, telescoped out and luffed up to about 40 degrees.
    void rig(bool outriggers) {
        run(2);
        CraneController& c = crane();
        if (outriggers) {
            c.holdRacksUp = c.holdSupportsOut = true;
            run(2.5f);
            c.holdRacksUp = c.holdSupportsOut = false;
        }
        c.releaseHookPressed();
        c.ropeLength = 1;
        c.hookRope->applyRopeLength();
        c.holdSlewRight = c.holdLuffUp = c.holdExtend = true;
        run(2);
        c.holdExtend = false;
        run(1.2f);
        c.holdLuffUp = false;
        run(1.3f);
        c.holdSlewRight = false;
        run(4);
    }
    // A load of `kg` fixed under the hook, as an attached crate hangs.
    void hang(float kg) {
        SceneObject& o = e().createObject("TestLoad");
        o.node().setPosition(hookBody().worldCenterOfMass() - Vec3{0, 1.0f, 0});
        auto& body = o.addComponent<PhysicsBody>();
        body.mass = kg;
        o.addComponent<BoxCollider>().size = {1, 1, 1};
        auto j = std::make_unique<FixedJoint>();
        bindType(*j, typeid(FixedJoint));
        j->connectedBody = &hookBody();
        o.addComponent(std::move(j));
        moment().loads.push_back(&body);
    }
};

// Each case: outriggers, the lift as a share of the chart there, and what the
// truck must do within 10 s.
struct Case {
    bool outriggers;
    float ofChart;
    bool tips;
};

TEST_F(Tipping, PastTheChartOnWheelsTheTruckTipsOnOutriggersItStands) {
    ASSERT_TRUE(started);
    const Case cases[] = {{false, 2.5f, true}, {true, 2.5f, false}, {false, 1.0f, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << (k.outriggers ? "outriggers" : "wheels") << " at " << k.ofChart);
        game.reset();
        game = std::make_unique<Game>(test::shippedGame("vinc"));
        ASSERT_TRUE(game->start());
        until_ = e().clock().time;
        rig(k.outriggers);
        ASSERT_EQ(moment().outriggersSet, k.outriggers);
        float reach = moment().reach, rated = moment().rated;
        float before = lean();
        hang(k.ofChart * rated - hookBody().mass);
        float percent = 0, peak = 0, at = -1;  // the readout's highest in the first second
        for (float t = 0; t < 10; t += 0.1f) {
            run(0.1f);
            if (t < 1) percent = std::max(percent, moment().percent);
            peak = std::max(peak, lean());
            if (at < 0 && lean() > 25) at = t + 0.1f;
        }
        std::printf("%s, reach %.1f m, chart %.0f kg, lift %.0f %% of it: lean %.2f deg before, peak %.1f deg%s\n",
                    k.outriggers ? "on outriggers" : "on wheels", reach, rated, percent, before, peak,
                    at >= 0 ? (" (past 25 deg after " + std::to_string(at).substr(0, 4) + " s)").c_str() : "");
        EXPECT_NEAR(percent, 100 * k.ofChart, 10 * k.ofChart);  // within a tenth: the reach moves as it leans
        EXPECT_GT(reach, 10);
        EXPECT_LT(before, 1);
        if (k.tips) {
            EXPECT_GT(peak, 25);
            EXPECT_GE(at, 0);
            EXPECT_TRUE(watch().tipped());
        } else {
            EXPECT_LT(peak, k.outriggers ? 1.0f : 5.0f);
            EXPECT_FALSE(watch().tipped());
        }
    }
}

}  // namespace
}  // namespace cy::test
